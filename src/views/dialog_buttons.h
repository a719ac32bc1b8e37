#pragma once
// The OK and Cancel buttons of the online dialogs, side by side at the right
// under the dialog's content.

class QBoxLayout;
class QPushButton;
class QWidget;

namespace velmar::views {

struct DialogButtons {
    QPushButton* ok;
    QPushButton* cancel;
};

DialogButtons addOkCancelButtons(QWidget* dialog, QBoxLayout* layout);

} // namespace velmar::views
