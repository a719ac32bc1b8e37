#include "app/stop_requests.h"

#include "app/day_run_presenter.h"
#include "app/main_window.h"
#include "data/platform.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

namespace velmar::app {

namespace {

// How often a close waiting for a run or a dialog to go looks again.
constexpr int kRetryMs = 20;

} // namespace

void StopRequests::install() {
    // A second request is noted like the first: the close under way ends the
    // program in an orderly way anyway.
    data::platform::installStopHandlers(data::platform::SecondStop::Wait);
}

StopRequests::StopRequests(MainWindow& window) : QObject(&window), window_(window) {
    setObjectName(QStringLiteral("stopRequests"));
    const std::intptr_t fd = data::platform::stopNotifier();
    if (fd < 0) {
        return;
    }
    notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopRequests::onRequest);
    // A request that came before the window existed.
    if (data::platform::stopRequested()) {
        QTimer::singleShot(0, this, &StopRequests::onRequest);
    }
}

void StopRequests::onRequest() {
    data::platform::takeStopRequests();
    if (closing_) {
        return;
    }
    closing_ = true;
    closeWhenIdle();
}

void StopRequests::closeWhenIdle() {
    // Nothing may be closed under a run, an import or a dialog that is still
    // on the call stack: cancel them, and come back once they have returned.
    bool waiting = false;
    if (window_.dayRuns().running()) {
        window_.dayRuns().abort();
        waiting = true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        waiting = true;
    }
    if (waiting || window_.importing() || QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(kRetryMs, this, &StopRequests::closeWhenIdle);
        return;
    }
    window_.close();
    // Whatever other window is open, the program ends.
    QCoreApplication::quit();
}

} // namespace velmar::app
