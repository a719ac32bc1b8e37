#include "widgets/window_keys.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace velmar::widgets {

// Gives a window an Esc shortcut that closes it.
void closeOnEscape(QWidget* window) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    // With WindowShortcut, Esc works while focus is on any child of the window.
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, &QWidget::close);
}

} // namespace velmar::widgets
