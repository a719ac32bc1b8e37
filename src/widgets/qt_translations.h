#pragma once
// Qt's own texts (message box buttons, file and print dialogs) in Japanese,
// so that nothing around the program's Japanese messages speaks English.

class QCoreApplication;

namespace velmar::widgets {

// Loads Qt's Japanese catalogue into `app`, and the program's supplement for
// the texts it leaves in English; false when the catalogue is not installed
// (Qt's texts then stay English). Call before any dialog is created.
bool installQtTranslations(QCoreApplication& app);

} // namespace velmar::widgets
