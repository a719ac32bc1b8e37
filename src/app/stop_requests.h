#pragma once
// Stop requests from outside the program (SIGINT, SIGTERM, SIGHUP: Ctrl+C in
// the terminal, kill, logging out) close it as closing the main window does:
// a running day-wide run is cancelled first, as with its 中止する button; open
// modal dialogs are answered as by a user who cancels; then the main window
// closes (settings written, history disconnected) without a question and the
// program ends.

#include <QObject>

class QSocketNotifier;

namespace velmar::app {

class MainWindow;

class StopRequests final : public QObject {
    Q_OBJECT
  public:
    // Puts the handlers in place; call before the history is connected (the
    // database client's own handlers are put aside whenever it attaches).
    static void install();

    // Watches for requests; owned by the window.
    explicit StopRequests(MainWindow& window);

  private:
    void onRequest();
    // Closes once no run, import or modal dialog is under way; until then
    // cancels them and looks again shortly.
    void closeWhenIdle();

    MainWindow& window_;
    QSocketNotifier* notifier_ = nullptr;
    bool closing_ = false;
};

} // namespace velmar::app
