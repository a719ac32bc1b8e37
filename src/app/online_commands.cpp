/*
 * Wires the window's Download and Options actions to an online session that holds the home path
 * and proxy settings, and hands every downloaded archive back to the window's importArchive.
 */
#include "app/online_commands.h"

#include "app/main_window.h"
#include "views/options_dialog.h"
#include "views/sign_in_dialog.h"
#include "widgets/qt_text.h"

namespace velmar::app {

OnlineCommands::OnlineCommands(MainWindow& window)
    : QObject(&window), window_(window), online_(window.prompts()) {
    setObjectName(QStringLiteral("onlineCommands"));
    online_.home = window.session().home();
    // A downloaded archive takes the same import path, so a failed import keeps the day shown.
    online_.importArchive = [this](const std::filesystem::path& archive) {
        window_.importArchive(widgets::pathText(archive));
    };
    connect(window.action(Command::Download), &QAction::triggered, this,
            &OnlineCommands::downloadCommand);
    connect(window.action(Command::Options), &QAction::triggered, this,
            &OnlineCommands::optionsCommand);
}

void OnlineCommands::downloadCommand() {
    // Declining the notice stops before any sign-in dialog opens.
    if (!window_.prompts().question(&window_, QString::fromUtf8(kDownloadNotice),
                                    QMessageBox::Yes | QMessageBox::Abort, QMessageBox::Yes)) {
        return;
    }
    views::showSignIn(online_, &window_);
}

void OnlineCommands::optionsCommand() {
    views::OptionsDialog dialog(online_.proxy, online_.home, window_.prompts(), &window_);
    window_.prompts().runModal(dialog, [&dialog] { dialog.exec(); });
}

} // namespace velmar::app
