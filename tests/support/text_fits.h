#pragma once
// Whether the user can read every label of a window whole: a one-line label
// needs the width and height of its text (font metrics) inside its contents
// rectangle, a wrapped one the height its text takes at its width.

#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace velmar::testing {

// One line per visible label of `root` whose text does not fit; empty when
// every one is whole.
inline QStringList cutLabels(const QWidget& root) {
    QStringList cut;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() ||
            label->textFormat() == Qt::RichText) {
            continue;
        }
        const QRect inside = label->contentsRect();
        const QFontMetrics metrics(label->font());
        bool fits;
        if (label->wordWrap()) {
            fits = label->height() >= label->heightForWidth(label->width());
        } else {
            const QRect needed = metrics.boundingRect(QRect(0, 0, 100000, 100000),
                                                      Qt::AlignLeft | Qt::AlignTop, label->text());
            fits = needed.width() <= inside.width() && needed.height() <= inside.height();
        }
        if (!fits) {
            cut << QStringLiteral("%1 \"%2\" (%3x%4)")
                       .arg(label->objectName(), label->text())
                       .arg(inside.width())
                       .arg(inside.height());
        }
    }
    return cut;
}

} // namespace velmar::testing
