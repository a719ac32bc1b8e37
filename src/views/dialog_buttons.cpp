/*
 * Builds a right-aligned row holding OK and Cancel, both parented to the dialog. Appends the row
 * to the given layout and returns the two buttons for the caller to connect.
 */
#include "views/dialog_buttons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmar::views {

DialogButtons addOkCancelButtons(QWidget* dialog, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("&OK"), dialog);
    ok->setObjectName(QStringLiteral("okButton"));
    auto* cancel = new QPushButton(QStringLiteral("キャンセル(&C)"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return {ok, cancel};
}

} // namespace velmar::views
