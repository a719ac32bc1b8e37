#include "app/day_run_presenter.h"

#include "app/main_window.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"

#include <QApplication>

#include <algorithm>

namespace velmar::app {

DayRunPresenter::DayRunPresenter(MainWindow& main, views::DetailWindow& detail,
                                 views::BetDetailWindow& bet)
    : QObject(&main), main_(main), detail_(detail), bet_(bet) {
    setObjectName(QStringLiteral("dayRunPresenter"));
}

void DayRunPresenter::addCompanion(QWidget* window) {
    std::erase_if(companions_, [](const QPointer<QWidget>& w) { return w.isNull(); });
    companions_.emplace_back(window);
}

session::DayRunHost DayRunPresenter::host() {
    session::DayRunHost host;
    host.begin = [this] { return begin(); };
    host.end = [this] { end(); };
    return host;
}

void DayRunPresenter::abort() {
    if (progress_ && !progress_->abortRequested()) {
        progress_->abortButton()->click();
    }
}

bets::DayRunCallbacks DayRunPresenter::begin() {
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
    hidden_.detailEntry = detail_.runnerList()->currentIndex();
    detail_.hide();
    bet_.hide();
    main_.hide();

    progress_ = new views::ProgressDialog(nullptr);
    progress_->setAttribute(Qt::WA_DeleteOnClose, false);
    // Closed by hand, the dialog no longer shows the progress.
    connect(progress_, &views::ProgressDialog::closing, this,
            [this] { main_.session().setProgressShown(false); });
    progress_->setPosition(0);
    progress_->show();
    emit progressOpened(progress_);

    bets::DayRunCallbacks callbacks;
    callbacks.processEvents = [] { QApplication::processEvents(); };
    callbacks.abortRequested = [this] { return progress_ && progress_->abortRequested(); };
    callbacks.progress = [this](int percent) {
        if (progress_) {
            progress_->setPosition(percent);
        }
    };
    return callbacks;
}

void DayRunPresenter::end() {
    if (progress_) {
        progress_->close();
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
