#pragma once
// MainWindow: the main window, a thin view over the session. It shows the
// race the session holds (top panel, grid, status bar), turns its commands,
// tool buttons and grid clicks into session commands, tells the user what
// they return, and owns the secondary windows and the command groups
// (outputs, online).

#include "app/commands.h"
#include "session/session.h"
#include "widgets/frame_size.h"
#include "widgets/markup_grid.h"
#include "widgets/prompts.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>

class QTextBrowser;

namespace velmar::views {
class DetailWindow;
class BetDetailWindow;
} // namespace velmar::views

namespace velmar::app {

class DayRunPresenter;
class MainStatusBar;
class RaceGrid;
class TopPanel;

struct MainWindowOptions {
    std::filesystem::path home; // the Velmar home (race-day files, Gap/, UserOdds/, Data/)
    QString archive;            // imported when the window is first shown
    QString developerIni;       // the developer switch file
    bool connectHistory = true; // open Data/QV.FDB once the first race is on screen
    session::Clock clock = session::localNow;
};

class MainWindow : public QMainWindow, private session::SessionObserver {
    Q_OBJECT
  public:
    // Every message, question and dialog goes through `prompts`, which must
    // outlive the window.
    MainWindow(MainWindowOptions options, widgets::Prompts& prompts, QWidget* parent = nullptr);
    ~MainWindow() override;

    session::Session& session() { return session_; }
    const session::Session& session() const { return session_; }
    widgets::Prompts& prompts() const { return prompts_; }
    DayRunPresenter& dayRuns() const { return *dayRuns_; }
    // A command's action (its first menu item); every item of it triggers this one.
    QAction* action(Command command) const { return commands_.action(command); }
    // The item of a command in one menu; null when it has none there.
    QAction* action(Command command, Menu menu) const { return commands_.action(command, menu); }
    QMenu* menu(Menu menu) const { return commands_.menu(menu); }
    // The grid as shown (the printed sheet reads it).
    widgets::MarkupGrid* grid() const;

    // Commands that other windows reach too.
    void predictRace(int k);
    // Imports an archive; a failure keeps the day shown.
    void importArchive(const QString& path);
    // An import is under way (its gauge lets events through).
    bool importing() const { return importing_; }
    void showDetail(int horse, bool bringForward);
    void showBetDetails();
    // Tells the user what a session command returned.
    void tell(const session::Feedback& feedback);
    // Connects the history unless done already (the start does it once the
    // first race is shown; an import or the review needs it sooner).
    void attachHistory();
    // What a command did, in the status bar until the next one.
    void showStatus(const QString& text);

  signals:
    void racePredicted(int k);     // after every prediction (pace map, gap map)
    void dayImported();            // after an import that reloaded the day
    void userRanksStored(int k);   // the typed ranks were stored and written
    void activatedBySecondStart(); // a second start asked this one forward
    void aboutToClose();           // settings written; secondary windows may save theirs
    void startupFinished();        // the first show's import, load and first race are done
    void historyAttached();        // after the start, the history connected (or failed to, or none)

  public slots:
    void bringToFront();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // What the session changed.
    void dayLoaded() override;
    void raceShown(int race) override;
    void raceCleared() override;
    void rowsSorted() override;
    void betsChanged() override;
    void userOddsStored(int race) override;

    void connectCommands();
    void readSettings();
    void writeSettings();
    void rebuildRaceMenu();
    void showBets();
    void refreshBetText();
    void autoResizeWindow();
    void applyUserOddsMode();
    void fitWindowOnScreen();
    void openRowDetail(int row);
    void editRowRank(int row, const QString& typed);

    void openArchiveCommand();
    void selectRaceCommand();
    void toggleUserOddsMode();
    void setShowThreeRaces(bool on);
    void showHelp();

    MainWindowOptions options_;
    widgets::Prompts& prompts_;
    session::Session session_;
    CommandSet commands_;
    TopPanel* topPanel_ = nullptr;
    RaceGrid* grid_ = nullptr;
    MainStatusBar* statusBar_ = nullptr;
    widgets::FrameSize* frame_ = nullptr;
    views::DetailWindow* detailWindow_ = nullptr;
    views::BetDetailWindow* betDetailWindow_ = nullptr;
    DayRunPresenter* dayRuns_ = nullptr;
    std::unique_ptr<QTextBrowser> help_;
    bool detailWindowShown_ = false;
    bool betDetailWindowShown_ = false;
    int height2_ = 700;
    bool firstShowDone_ = false;
    bool importing_ = false;
    bool historyAttachDone_ = false;
};

} // namespace velmar::app
