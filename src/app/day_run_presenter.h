#pragma once
// A day-wide run as the user sees it: the program's windows go out of sight
// and the progress dialog (with its abort button) shows while the session
// walks through the day; afterwards the dialog closes and every window comes
// back as it was (the detail window on its runner).

#include "bets/day_export.h"
#include "session/session.h"
#include "views/progress_dialog.h"

#include <QEventLoop>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace velmar::views {
class DetailWindow;
class BetDetailWindow;
} // namespace velmar::views

namespace velmar::app {

class MainWindow;

// Runs `work` on a worker thread and returns once it is over; meanwhile this
// thread serves the events `flags` let through (during a day-wide run only
// the progress dialog is in sight: its abort button and gauge).
void runOffThread(const std::function<void()>& work,
                  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Calls `call` on the thread of `context` and waits for it; right away when
// already there. A worker's progress reaches the widgets this way.
void callOnThreadOf(QObject* context, const std::function<void()>& call);

class DayRunPresenter final : public QObject {
    Q_OBJECT
  public:
    DayRunPresenter(MainWindow& main, views::DetailWindow& detail, views::BetDetailWindow& bet);

    // Another window that goes out of sight during runs and comes back after
    // them while it lives (the pace map, the gap map).
    void addCompanion(QWidget* window);

    // What the session's runs call.
    session::DayRunHost host();

    // A run is under way (its progress dialog open).
    bool running() const { return !progress_.isNull(); }
    // Cancels the run under way as its 中止する button does.
    void abort();

  signals:
    // A run opened its progress dialog (tests press its abort button).
    void progressOpened(views::ProgressDialog* dialog);

  private:
    bets::DayRunCallbacks begin();
    void end();

    MainWindow& main_;
    views::DetailWindow& detail_;
    views::BetDetailWindow& bet_;
    std::vector<QPointer<QWidget>> companions_;
    QPointer<views::ProgressDialog> progress_;

    // What was visible when the run began.
    struct Hidden {
        bool main = false;
        bool detail = false;
        bool bet = false;
        int detailEntry = 0;
        std::vector<QPointer<QWidget>> companions;
    } hidden_;
};

} // namespace velmar::app
