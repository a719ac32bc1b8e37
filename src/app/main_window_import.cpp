/*
 * Imports an archive for the main window and brackets the long day runs that follow it.
 * importArchive extracts the archive into a new day while a gauge repaints. When that succeeds,
 * ensureGapData builds any missing gap data, with beginDayRun and endDayRun hiding the windows and
 * showing progress around the run. The new day replaces the shown one only when both steps
 * succeed.
 */
#include "app/main_window.h"

#include "bets/gap_data.h"
#include "data/import.h"
#include "history/history_store.h"
#include "widgets/qt_text.h"

#include <QApplication>

namespace velmar::app {

using widgets::qs;

bets::DayRunCallbacks MainWindow::beginDayRun() {
    // The hidden windows are kept so endDayRun can restore exactly these, so each begin must be
    // paired with an end.
    hiddenForRun_ = hideWindowsForRun();
    progressShown_ = true;
    if (dayRunUi.begin) {
        return dayRunUi.begin();
    }
    // Without a progress dialog the status-bar gauge shows the run.
    bets::DayRunCallbacks callbacks;
    callbacks.processEvents = [] { QApplication::processEvents(); };
    // This fallback offers no way to cancel, so the run always goes to its end.
    callbacks.abortRequested = [] { return false; };
    callbacks.progress = [this](int percent) { progressGauge_->setValue(percent); };
    return callbacks;
}

void MainWindow::endDayRun() {
    if (dayRunUi.end) {
        dayRunUi.end();
    }
    // The gauge drops back to zero after every run so no stale percent stays in the status bar.
    progressGauge_->setValue(0);
    progressShown_ = false;
    restoreWindowsAfterRun(hiddenForRun_);
}

void MainWindow::importArchive(const QString& path) {
    const auto progress = [this](int percent) {
        progressGauge_->setValue(percent);
        // The gauge repaints while the archive is extracted.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    auto imported = data::importArchive(home_, widgets::pathOf(path), day_, progress);
    Status gapData = okStatus();
    if (imported) {
        // The day's gap data, behind the progress dialog, when they are missing.
        bets::GapDataHost host;
        host.begin = [this] {
            bets::GapDataRun run;
            run.callbacks = beginDayRun();
            run.options = predictOptions();
            run.options.progressShown = true;
            // The history store is passed only while connected; otherwise the run gets null and
            // goes without it.
            run.store = historyStore_ && historyStore_->connected() ? historyStore_.get() : nullptr;
            return run;
        };
        host.end = [this] { endDayRun(); };
        if (auto ensured = bets::ensureGapData(home_, imported->day, host); !ensured) {
            gapData = ensured.error();
        }
    }
    progressGauge_->setValue(0);
    // An import error wins over a gap data error, because gap data only runs once the import
    // succeeded.
    const Error* failure = !imported ? &imported.error() : (!gapData ? &gapData.error() : nullptr);
    if (failure) {
        // The day shown stays as it was.
        showMessage(qs(failure->message));
        return;
    }
    day_ = std::move(imported->day);
    // Predicting race 0 puts the first race of the new day on screen; a day without races skips
    // this.
    if (day_.raceCount > 0) {
        rebuildRaceMenu();
        predictRace(0);
    }
    if (refreshGapMapHook) {
        refreshGapMapHook();
    }
    if (day_.raceCount == 0) {
        // Odds without a race card: nothing to show.
        rebuildRaceMenu();
        // With no races, the old prediction and race index are cleared and the grid hidden so
        // nothing of the previous day stays shown.
        prediction_.reset();
        currentRace_ = -1;
        grid_->hide();
    }
    emit dayImported();
}

void MainWindow::downloadCommand() {
    const QString notice = QStringLiteral(
        "【ご注意】\r\n\r\n自動ダウンロード機能は定額パック(Aコース、Bコース、Cコース)に\r\n"
        "対応しておりませんので、定額パックをご契約の方は、ブラウザを\r\n"
        "利用してダウンロードしてください。\r\n\r\n自動ダウンロードを継続しますか？");
    if (!confirm(notice, QMessageBox::Yes | QMessageBox::Abort, QMessageBox::Yes)) {
        return;
    }
    // A set sign-in hook takes over the download; without one the user only gets a message.
    if (signInHook) {
        signInHook();
        return;
    }
    showMessage(QStringLiteral("このプログラムではプロバイダー認証を利用できません。"));
}

} // namespace velmar::app
