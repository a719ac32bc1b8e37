#pragma once
// MainWindow: the main window. It owns the state of the running program (the race
// day, the prediction shown, the display settings) and turns menu, toolbar and
// grid actions into calls of the core; everything it shows comes from the core.

#include "bets/day_export.h"
#include "data/race_day.h"
#include "engine/prediction.h"
#include "widgets/markup_grid.h"
#include "widgets/prompts.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QToolButton>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QTextBrowser;

namespace velmar::history {
class HistoryStore;
}

namespace velmar::views {
class DetailWindow;
class BetDetailWindow;
} // namespace velmar::views

namespace velmar::app {

struct MainWindowOptions {
    std::filesystem::path home; // the Velmar home (race-day files, Gap/, UserOdds/, Data/)
    QString archive;            // imported when the window is first shown
    QString developerIni;       // the developer switch file
    bool connectHistory = true; // open Data/QV.FDB at creation
};

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Every message, question and dialog goes through `prompts`, which
    // must outlive the window.
    MainWindow(MainWindowOptions options, widgets::Prompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- state read by the other windows and commands ---
    const std::filesystem::path& home() const { return home_; }
    std::filesystem::path gapFolder() const { return data::gapFolder(home_); }
    const data::RaceDay& raceDay() const { return day_; }
    // The race shown, or none before the first prediction.
    const engine::Prediction* prediction() const { return prediction_ ? &*prediction_ : nullptr; }
    int currentRace() const { return currentRace_; }
    int sortCode() const { return sortCode_; }
    bool showThreeRaces() const { return showThreeRaces_; }
    bool autoResize() const { return autoResize_; }
    bool userOddsMode() const { return userOddsMode_; }
    bool developerMode() const { return developerMode_; }
    bool historyConnected() const { return static_cast<bool>(history_); }
    history::HistoryStore* historyStore() const { return historyStore_.get(); }
    bool detailWindowShown() const { return detailWindowShown_; }
    bool betDetailWindowShown() const { return betDetailWindowShown_; }
    int height2() const { return height2_; }
    widgets::MarkupGrid* grid() const { return grid_; }
    QLabel* titleLabel(int i) const { return i == 0 ? title1Label_ : title2Label_; }
    QLabel* betLabel(int i) const { return betLabels_.at(size_t(i)); }
    QProgressBar* gauge() const { return progressGauge_; }
    QLabel* sortStatus() const { return sortStatus_; }
    views::DetailWindow* detailWindow() const { return detailWindow_; }
    views::BetDetailWindow* betDetailWindow() const { return betDetailWindow_; }
    // An action or a popup menu by its object name (D1, popPrint, popGrid ...).
    QAction* action(const QString& name) const;
    QMenu* menu(const QString& name) const;
    QToolButton* toolButton(int i) const { return toolButtons_.at(size_t(i)); }

    widgets::Prompts& prompts() const { return prompts_; }

    // Day-wide runs hide the windows and restore them afterwards.
    struct HiddenWindows {
        bool main = false, detail = false, bet = false;
        int detailEntry = 0;
    };
    HiddenWindows hideWindowsForRun();
    void restoreWindowsAfterRun(const HiddenWindows& hidden);

    // The history lookup given to each prediction; empty when not connected.
    void setHistorySupplier(engine::HistorySupplier supplier) { history_ = std::move(supplier); }

    // --- commands (also reached through the menus) ---
    void predictRace(int k);
    void importArchive(const QString& path);
    bool loadDayFromHome(); // loadRaceDay over the home; true when a day was loaded
    void selectRace();      // S1, tool button 2
    void previousRace();    // P1, tool button 3
    void nextRace();        // N5, tool button 4
    void openArchiveCommand();
    void downloadCommand();
    void showBetDetails(); // S2
    void showDetail(int horse, bool bringForward);
    void setShowThreeRaces(bool on); // pop2Sou / pop3Sou
    void setAutoResize(bool on);     // popResize
    void toggleUserOddsMode();       // N10
    void applyUserOddsMode();
    void headerClick(int col);
    void autoResizeWindow();
    void showHelp();
    void openUrl(const QString& url);
    void refreshBetText();

    // Developer HTML mode and day-wide runs change what a prediction does.
    void setHtmlMode(bool on) { htmlMode_ = on; }
    void setProgressShown(bool on) { progressShown_ = on; }
    bool progressShown() const { return progressShown_; }
    engine::PredictOptions predictOptions() const;

    // The provider sign-in dialog of the download command (set by its owner).
    std::function<void()> signInHook;
    // Runs the gap map command again when its window is open (set by its owner).
    std::function<void()> refreshGapMapHook;

    // Day-wide runs: beginDayRun hides the windows, marks the progress as
    // shown (no history lookups) and returns the callbacks of the progress
    // dialog (dayRunUi.begin, when its owner installed one; else the status
    // gauge); endDayRun closes it and restores the windows.
    struct DayRunUi {
        std::function<bets::DayRunCallbacks()> begin;
        std::function<void()> end;
    };
    DayRunUi dayRunUi;
    bets::DayRunCallbacks beginDayRun();
    void endDayRun();
    void showMessage(const QString& text);
    // True when the user answers with `yes`.
    bool confirm(const QString& text, QMessageBox::StandardButtons buttons,
                 QMessageBox::StandardButton yes);

  signals:
    void racePredicted(int k);     // after every prediction (pace map, gap map)
    void dayImported();            // after an import that reloaded the day
    void userOddsStored(int k);    // the typed ranks were stored and written
    void activatedBySecondStart(); // a second start asked this one forward
    void aboutToClose();           // settings written; secondary windows may save theirs
    void startupFinished();        // the first show's import, load and first race are done

  public slots:
    void bringToFront();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildActions();
    void buildTopPanel(QWidget* panel);
    void buildStatusBar();
    void buildGrid();
    void readSettings();
    void writeSettings();
    void rebuildRaceMenu();
    void showPrediction();
    void fillGrid();
    void afterBetsChanged();
    void showPattern(int pattern);
    void showBetPanel(const engine::Prediction& p);
    void onComboChanged(int row, int col, int index, const QString& text);
    int horseOfRow(int row) const;
    const engine::GridCell* predictedCell(int row, int col) const;
    void beep();
    QAction* addCommand(QMenu* menu, const QString& name, const QString& caption,
                        const QString& shortcut, bool windowWide);

    MainWindowOptions options_;
    std::filesystem::path home_;
    data::RaceDay day_;
    std::optional<engine::Prediction> prediction_;
    int currentRace_ = -1;
    int sortCode_ = 1;
    bool showThreeRaces_ = false;
    bool autoResize_ = false; // read from the settings after the display mode
    bool userOddsMode_ = false;
    bool developerMode_ = false;
    bool detailWindowShown_ = false;
    bool betDetailWindowShown_ = false;
    int height2_ = 700;
    bool firstShowDone_ = false;
    bool htmlMode_ = false;
    HiddenWindows hiddenForRun_;
    bool progressShown_ = false;
    std::unique_ptr<QTextBrowser> help_;
    std::unique_ptr<history::HistoryStore> historyStore_;
    engine::HistorySupplier history_;
    widgets::Prompts& prompts_;

    widgets::MarkupGrid* grid_ = nullptr;
    QLabel* title1Label_ = nullptr;
    QLabel* title2Label_ = nullptr;
    std::array<QLabel*, 4> patternLights_{};
    std::array<QLabel*, 19> betLabels_{};
    std::array<QWidget*, 4> betFrames_{};
    std::array<QToolButton*, 10> toolButtons_{};
    QProgressBar* progressGauge_ = nullptr;
    QLabel* captionStatus_ = nullptr;
    QLabel* sortStatus_ = nullptr;
    QMenuBar* mainMenu_ = nullptr;
    views::DetailWindow* detailWindow_ = nullptr;
    views::BetDetailWindow* betDetailWindow_ = nullptr;
};

} // namespace velmar::app
