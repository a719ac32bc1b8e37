#pragma once
// The main window's online commands: the download (its notice, then the
// provider sign-in and the download window, whose archive is imported) and
// the proxy settings, kept in memory while the window lives.

#include "views/online_session.h"

#include <QObject>

namespace velmar::app {

class MainWindow;

inline constexpr const char* kDownloadNotice =
    "【ご注意】\r\n\r\n自動ダウンロード機能は定額パック(Aコース、Bコース、Cコース)に\r\n"
    "対応しておりませんので、定額パックをご契約の方は、ブラウザを\r\n"
    "利用してダウンロードしてください。\r\n\r\n自動ダウンロードを継続しますか？";

class OnlineCommands final : public QObject {
    Q_OBJECT
  public:
    // Attaches itself to the window's commands; owned by the window.
    explicit OnlineCommands(MainWindow& window);

    void downloadCommand();
    void optionsCommand();

  private:
    MainWindow& window_;
    views::OnlineSession online_;
};

} // namespace velmar::app
