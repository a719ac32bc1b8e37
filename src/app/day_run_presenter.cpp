/*
 * Hides the program's windows while a session's day-wide run goes on, shows a progress dialog
 * whose abort button and gauge talk to the run across threads, and brings the windows back
 * afterwards. host() hands the session begin, end and an off-thread runner. begin records in
 * hidden_ what was visible, opens the dialog and returns callbacks that read an atomic abort flag
 * and push percentages onto this object's thread. end closes and deletes the dialog and shows
 * again what begin hid, so each begin must be followed by one end. runOffThread and callOnThreadOf
 * are the helpers that cross between the GUI thread and the worker.
 */
#include "app/day_run_presenter.h"

#include "app/main_window.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <memory>

namespace velmar::app {

DayRunPresenter::DayRunPresenter(MainWindow& main, views::DetailWindow& detail,
                                 views::BetDetailWindow& bet)
    : QObject(&main), main_(main), detail_(detail), bet_(bet) {
    setObjectName(QStringLiteral("dayRunPresenter"));
}

void DayRunPresenter::addCompanion(QWidget* window) {
    // Windows already destroyed are dropped first, so the list does not keep growing with dead
    // entries.
    std::erase_if(companions_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    companions_.emplace_back(window);
}

session::DayRunHost DayRunPresenter::host() {
    session::DayRunHost host;
    host.begin = [this] { return begin(); };
    host.end = [this] { end(); };
    // The runner keeps the caller blocked until the work is over while this thread goes on serving
    // events.
    host.runner = [](const std::function<void()>& work) { runOffThread(work); };
    return host;
}

void DayRunPresenter::abort() {
    // The click takes the same path as the user's press; while an abort is already pending,
    // nothing more happens.
    if (progress_ && !progress_->abortRequested()) {
        progress_->abortButton()->click();
    }
}

bets::DayRunCallbacks DayRunPresenter::begin() {
    // Cleared first, so a window that an earlier run hid is not shown again by this one.
    hidden_ = Hidden{};
    for (const QPointer<QWidget>& w : companions_) {
        if (w && w->isVisible()) {
            hidden_.companions.push_back(w);
            w->hide();
        }
    }
    hidden_.main = main_.isVisible();
    hidden_.detail = detail_.isVisible();
    hidden_.bet = bet_.isVisible();
    // end passes this row plus one: row 0 reopens the detail window on runner 1.
    hidden_.detailEntry = detail_.runnerList()->currentIndex();
    detail_.hide();
    bet_.hide();
    main_.hide();

    // Without a parent, the dialog stays in sight while every program window is hidden;
    // delete-on-close is off because end deletes it itself.
    progress_ = new views::ProgressDialog(nullptr);
    progress_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Closed by hand, the dialog no longer shows the progress.
    connect(progress_, &views::ProgressDialog::closing, this,
            [this] { main_.session().setProgressShown(false); });
    progress_->setPosition(0);
    progress_->show();
    emit progressOpened(progress_);

    // The run reads the abort flag on its own thread; the button sets it here.
    auto aborted = std::make_shared<std::atomic<bool>>(false);
    connect(progress_, &views::ProgressDialog::abortPressed, this, [aborted] { *aborted = true; });
    bets::DayRunCallbacks callbacks;
    callbacks.abortRequested = [aborted] { return aborted->load(); };
    callbacks.progress = [this](int percent) {
        // The run waits until the gauge shows the step, so an abort pressed
        // on seeing it stops the run before the next race.
        callOnThreadOf(this, [this, percent] {
            if (progress_) {
                progress_->setPosition(percent);
            }
        });
    };
    return callbacks;
}

void runOffThread(const std::function<void()>& work, QEventLoop::ProcessEventsFlags flags) {
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QFuture<void> future = QtConcurrent::run(work);
    watcher.setFuture(future);
    // The loop is entered only while the work is unfinished, and the watcher's finished signal
    // quits it.
    if (!future.isFinished()) {
        loop.exec(flags);
    }
    // An exception of the work goes on here, on the thread that asked for it.
    future.waitForFinished();
}

void callOnThreadOf(QObject* context, const std::function<void()>& call) {
    if (QThread::currentThread() == context->thread()) {
        call();
    } else {
        // A blocking queued call makes the worker wait until the call has run; on the context's
        // own thread it would wait for itself forever, hence the direct call above.
        QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
    }
}

void DayRunPresenter::end() {
    if (progress_) {
        progress_->close();
        // close alone does not delete the dialog; deleting it nulls progress_, so running() turns
        // false.
        delete progress_.data();
    }
    if (hidden_.main) {
        main_.show();
    }
    if (hidden_.detail) {
        detail_.showDetail(hidden_.detailEntry + 1, true);
    }
    if (hidden_.bet) {
        main_.showBetDetails();
    }
    for (const QPointer<QWidget>& w : hidden_.companions) {
        if (w) {
            w->show();
        }
    }
    hidden_ = Hidden{};
}

} // namespace velmar::app
