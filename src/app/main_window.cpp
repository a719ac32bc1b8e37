/*
 * Builds the main window from a top panel, a race grid that stays hidden until a race is shown,
 * and a status bar, and ties the command table's actions, the grid's signals and the two secondary
 * windows to the session. The window is the session's observer and redraws in dayLoaded,
 * raceShown, raceCleared, rowsSorted and betsChanged. Commands and grid events call into the
 * session and pass its Feedback to tell for beeps and messages. Start-up keeps an order: settings
 * are read in the constructor, and the first showEvent imports any archive given, opens the home
 * day and only then attaches the history. Geometry and view options go back to the settings on
 * close.
 */
#include "app/main_window.h"

#include "app/day_run_presenter.h"
#include "app/online_commands.h"
#include "app/race_grid.h"
#include "app/status_bar.h"
#include "app/top_panel.h"
#include "app/window_geometry.h"
#include "bets/bet_text.h"
#include "engine/user_odds.h"
#include "online/password_cipher.h"
#include "present/bet_panel.h"
#include "present/race_grid.h"
#include "session/archive_files.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"
#include "widgets/qt_text.h"
#include "widgets/screen.h"
#include "widgets/settings.h"
#include "widgets/window_keys.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The help page and pictures live in the static library's resources.
static void initResources() {
    // Called at global scope, outside the namespace, as the macro needs; the constructor calls it
    // before any help page is loaded.
    Q_INIT_RESOURCE(velmar);
}

namespace velmar::app {

using widgets::qs;
using widgets::utf8;

namespace {

// The product's web pages: its home, purchase and support, and the CNX data service.
const char* const kProductUrl = "https://velmar.example.com/";
const char* const kSupportUrl = "https://velmar.example.com/support/";
const char* const kDataServiceUrl = "https://cnx.example.com/";

// The grid column of the marks, which change with the bets.
constexpr int kMarkColumn = int(engine::Column::Mark);

// The primary screen's full size: the fallback when no screen reports an area, and the size stored
// places are read against.
QSize screenSize() {
    return widgets::primaryScreenGeometry().size();
}

// The available area of the screen `frame` belongs to (the nearest one when
// it lies outside every screen).
QRect availableAreaFor(const QRect& frame) {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas << screen->availableGeometry();
    }
    // With no screens reported, the primary screen's size taken from the origin is used instead.
    if (areas.isEmpty()) {
        return QRect(QPoint(0, 0), screenSize());
    }
    return screenAreaFor(frame, areas);
}

// A secondary window's stored place, brought back onto a screen.
QPoint placeOnScreen(const widgets::StoredPlace& stored, const QSize& size) {
    // The frame is set at the place placeOrCentred gives for this size, then fitted into the
    // available area of the screen it falls on, so a window stored on a removed screen comes back
    // into view.
    const QRect frame(placeOrCentred(stored, size, screenSize()), size);
    return fitOnScreen(frame, availableAreaFor(frame)).topLeft();
}

} // namespace

// TopPanel, connectCommands and the settings all use session_ and commands_, which the initializer
// has built before the body runs.
MainWindow::MainWindow(MainWindowOptions options, widgets::Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), prompts_(prompts),
      session_(options_.home, options_.clock), commands_(*this) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Velmar"));
    initResources();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    topPanel_ = new TopPanel(commands_, central);
    layout->addWidget(topPanel_);
    // The grid's place stays reserved while the grid is hidden (no race yet).
    auto* gridArea = new QWidget(central);
    auto* gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    // The grid reads its rows from the session directly; raceShown is what makes it visible.
    grid_ = new RaceGrid(session_, gridArea);
    grid_->hide();
    gridLayout->addWidget(grid_);
    layout->addWidget(gridArea, 1);
    setCentralWidget(central);
    statusBar_ = new MainStatusBar(this);
    setStatusBar(statusBar_);

    setAcceptDrops(true);
    // The size rules (start size, auto-resize, width limits) are those of
    // the window's frame.
    frame_ = new widgets::FrameSize(this);
    // Set before readSettings, so the stored start size is applied under these limits.
    frame_->setWidthLimits(kMinWindowWidth, kMaxWindowWidth);

    // The developer ini sits next to the executable; the flag goes both to the session and to the
    // command set, which shows or hides its developer items.
    const bool developer = widgets::readDeveloperMode(options_.developerIni);
    session_.setDeveloperMode(developer);
    commands_.setDeveloperMode(developer);

    // Read before the secondary windows exist: readSettings touches only this window's frame and
    // the session's view options.
    readSettings();

    // The two secondary windows live as long as the main window.
    detailWindow_ = new views::DetailWindow(this);
    betDetailWindow_ = new views::BetDetailWindow(prompts_, this);
    {
        // placeOnScreen needs each window's frame size, so the windows are created before they are
        // moved.
        const widgets::Settings settings;
        detailWindow_->move(placeOnScreen(settings.place(widgets::PlacedWindow::Detail),
                                          detailWindow_->frameGeometry().size()));
        betDetailWindow_->move(placeOnScreen(settings.place(widgets::PlacedWindow::BetDetail),
                                             betDetailWindow_->frameGeometry().size()));
    }
    // The shown flags follow the secondary windows' own reports; raceShown, raceCleared and
    // refreshBetText update these windows only while the flags are set.
    connect(detailWindow_, &views::DetailWindow::shownChanged, this,
            [this](bool shown) { detailWindowShown_ = shown; });
    connect(betDetailWindow_, &views::BetDetailWindow::shownChanged, this,
            [this](bool shown) { betDetailWindowShown_ = shown; });
    // During day-wide runs the presenter hides this window, the detail window and the bet window,
    // and shows them again afterwards.
    dayRuns_ = new DayRunPresenter(*this, *detailWindow_, *betDetailWindow_);

    connectCommands();
    new OnlineCommands(*this);
    // Registered last, so no session callback reaches a half-built window.
    session_.addObserver(this);

    // The history attaches once the first race is on screen (see showEvent).
}

MainWindow::~MainWindow() {
    // The observer is removed while the window is still whole, before its members are destroyed.
    session_.removeObserver(this);
}

widgets::MarkupGrid* MainWindow::grid() const {
    return grid_;
}

void MainWindow::connectCommands() {
    // Each handler is connected to the command's first item, which every other item of that
    // command triggers, so one connection covers all of its menus.
    auto on = [this](Command command, auto&& handler) {
        connect(action(command), &QAction::triggered, this,
                std::forward<decltype(handler)>(handler));
    };
    on(Command::OpenArchive, [this] { openArchiveCommand(); });
    on(Command::SelectRace, [this] { selectRaceCommand(); });
    // The session's answer, a beep and or messages, goes through tell.
    on(Command::PreviousRace, [this] { tell(session_.previousRace()); });
    on(Command::NextRace, [this] { tell(session_.nextRace()); });
    on(Command::UserOddsMode, [this] { toggleUserOddsMode(); });
    on(Command::BetDetails, [this] { showBetDetails(); });
    on(Command::Help, [this] { showHelp(); });
    on(Command::SupportPage, [this] { prompts_.openUrl(QString::fromLatin1(kSupportUrl)); });
    on(Command::DataServicePage,
       [this] { prompts_.openUrl(QString::fromLatin1(kDataServiceUrl)); });
    on(Command::ProductPage, [this] { prompts_.openUrl(QString::fromLatin1(kProductUrl)); });

    // Two or three past races, one of them checked; and the automatic window size.
    QAction* two = action(Command::TwoPastRaces);
    QAction* three = action(Command::ThreePastRaces);
    QAction* resize = action(Command::AutoResize);
    // The group keeps the two display modes exclusive; their check marks are set from the session
    // each time the grid menu opens rather than kept in step continuously.
    auto* group = new QActionGroup(this);
    group->addAction(two);
    group->addAction(three);
    connect(menu(Menu::Grid), &QMenu::aboutToShow, this, [this, two, three, resize] {
        two->setChecked(!session_.showThreeRaces());
        three->setChecked(session_.showThreeRaces());
        resize->setChecked(session_.autoResize());
    });
    // A changed mode resizes the window, so it follows the session's size rule for that mode.
    on(Command::TwoPastRaces, [this] { setShowThreeRaces(false); });
    on(Command::ThreePastRaces, [this] { setShowThreeRaces(true); });
    on(Command::AutoResize, [this] { session_.setAutoResize(!session_.autoResize()); });

    // Header clicks sort through the session; the grid never sorts itself.
    connect(grid_, &widgets::MarkupGrid::headerClicked, this, [this](int col) {
        // Only header indices inside the grid's columns reach the session; any other index is
        // ignored.
        if (col >= 0 && col < present::kGridColumns) {
            session_.headerClick(engine::Column(col));
        }
    });
    connect(grid_, &widgets::MarkupGrid::anchorClicked, this,
            [this](int, int, const QString& value) { showDetail(value.toInt(), true); });
    connect(grid_, &widgets::MarkupGrid::comboChanged, this,
            [this](int row, int col, int, const QString& text) {
                // Only the rank column's combo changes data; combos in other columns are ignored.
                if (col != int(engine::Column::RIndex)) {
                    return;
                }
                const widgets::CommandTitle title(this, QStringLiteral("人気手入力"));
                const session::Feedback feedback = session_.changeUserOdds(
                    grid_->horseAt(row), present::userOddsRankOfItem(utf8(text)));
                // The cell is drawn again after the session has taken the rank, whatever the
                // feedback says.
                grid_->showCell(row, col);
                tell(feedback);
            });
    connect(grid_, &widgets::MarkupGrid::contextMenuRequestedAt, this,
            [this](const QPoint& at) { menu(Menu::Grid)->popup(at); });
    // The window's automatic height counts the panel's.
    connect(topPanel_, &TopPanel::heightChanged, this, [this] {
        // Without a prediction, there is nothing on screen to size for.
        if (session_.prediction()) {
            autoResizeWindow();
        }
    });
    connect(grid_, &widgets::MarkupGrid::rowActivated, this,
            [this](int row) { openRowDetail(row); });
    connect(grid_, &widgets::MarkupGrid::rowEditRequested, this,
            [this](int row, const QString& typed) { editRowRank(row, typed); });
}

// ---------------------------------------------------------------- settings

void MainWindow::readSettings() {
    const widgets::MainWindowState start =
        mainWindowStart(widgets::Settings().mainWindow(), screenSize());
    // A place stored on a screen that is gone comes back onto the nearest one.
    QRect placed = start.geometry;
    if (const QRect area = availableAreaFor(placed); !area.intersects(placed)) {
        placed = fitOnScreen(placed, area);
    }
    frame_->resize(placed.size());
    move(placed.topLeft());
    // height2_ starts from the settings and then follows every resize.
    height2_ = start.height2;
    session_.setShowThreeRaces(start.showThreeRaces);
    session_.setAutoResize(start.autoResize);
    session_.setUserOddsMode(start.userOddsMode);
}

void MainWindow::writeSettings() {
    widgets::Settings settings;
    // The frame's size, not the client area's, is stored, matching the frame rules readSettings
    // applies.
    settings.setMainWindow({QRect(pos(), frameSize()), height2_, session_.showThreeRaces(),
                            session_.autoResize(), session_.userOddsMode()});
    settings.setPlace(widgets::PlacedWindow::Detail, detailWindow_->pos());
    settings.setPlace(widgets::PlacedWindow::BetDetail, betDetailWindow_->pos());
    settings.sync();
}

// ---------------------------------------------------------------- events

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Later shows, such as the one after a day-wide run hid the window, change nothing.
    if (firstShowDone_) {
        return;
    }
    firstShowDone_ = true;
    // The user-odds mode read from the settings reaches the grid, the action's check mark and the
    // status bar once, on the first show.
    applyUserOddsMode();
    // The rest runs once the window is on screen. The history (a database
    // attach) waits until the first race is shown, unless an import at start
    // needs it; the race shown is predicted again with it.
    QTimer::singleShot(0, this, [this] {
        if (!options_.archive.isEmpty()) {
            importArchive(options_.archive);
        }
        // The home day opens after any start-up import, and its feedback is told like a command's.
        tell(session_.openHomeDay());
        emit startupFinished();
        // A second zero timer lets the first race paint before the history attach blocks.
        QTimer::singleShot(0, this, [this] {
            // A close queued on startupFinished, as with exit-after-first-race, ends the start-up
            // here.
            if (!isVisible()) {
                return; // closed already
            }
            const bool before = session_.historyConnected();
            attachHistory();
            // Only a history connected by this attach predicts the race again; if an import had
            // already attached it, before is true and nothing is repeated.
            if (!before && session_.historyConnected() && session_.currentRace() &&
                session_.prediction()) {
                predictRace(*session_.currentRace());
            }
            emit historyAttached();
        });
    });
}

void MainWindow::attachHistory() {
    // The flag is set before connecting, so an attach runs at most once per window, even after a
    // failure, and never with --no-history.
    if (historyAttachDone_ || !options_.connectHistory) {
        return;
    }
    historyAttachDone_ = true;
    // Without its history the program still works; the store says why.
    const widgets::Settings settings;
    // A stored password that cannot be read back is no password.
    const std::string stored = utf8(settings.historyPassword());
    // An empty stored value means no password and skips decryption; when decryption fails, an
    // empty string is sent.
    const auto password =
        stored.empty() ? Result<std::string>(std::string()) : online::decryptPassword(stored);
    if (const Status connected =
            session_.connectHistory(utf8(settings.historyServer()), utf8(settings.historyUser()),
                                    password ? *password : "");
        !connected) {
        // A failed connect is only reported; the window goes on without the history.
        const widgets::CommandTitle title(this, QStringLiteral("成績データベース"));
        prompts_.message(this, qs(connected.error().message));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Written first, while the secondary windows' positions are still current.
    writeSettings();
    emit aboutToClose();
    // A failed disconnect is reported but does not stop the close; the event is accepted
    // regardless.
    if (const Status closed = session_.disconnectHistory(); !closed) {
        prompts_.message(this, qs(closed.error().message));
    }
    // Hidden rather than closed: they are children of this window and go with it.
    detailWindow_->hide();
    betDetailWindow_->hide();
    if (help_) {
        // The help browser has no parent, so without this close it would stay open after the main
        // window.
        help_->close();
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // This window is never rolled up to its caption, so every height counts.
    height2_ = frameSize().height();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag that carries URLs is accepted on entering; the file itself is checked only on drop.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const auto urls = event->mimeData()->urls();
    event->acceptProposedAction();
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        return;
    }
    // Only the first file counts.
    const QString path = urls.first().toLocalFile();
    // importsDroppedFile decides from the path whether the file is one to import; other files are
    // ignored without a message.
    if (session::importsDroppedFile(widgets::pathOf(path))) {
        importArchive(path);
    }
}

void MainWindow::bringToFront() {
    // A minimized window is restored first; show, raise and activateWindow then bring it in front
    // of other windows.
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
    emit activatedBySecondStart();
}

void MainWindow::showStatus(const QString& text) {
    statusBar_->setEventText(text);
}

// The beep comes before the messages, and each message gets its own prompt, in order.
void MainWindow::tell(const session::Feedback& feedback) {
    if (feedback.beep) {
        prompts_.beep();
    }
    for (const std::string& message : feedback.messages) {
        prompts_.message(this, qs(message));
    }
}

// ---------------------------------------------------------------- what the session changed

void MainWindow::dayLoaded() {
    rebuildRaceMenu();
}

void MainWindow::raceShown(int race) {
    // The session holds a prediction whenever it reports a shown race.
    const engine::Prediction& p = *session_.prediction();
    topPanel_->showTitles(p.titleText1, p.titleText2);
    grid_->showRows();
    statusBar_->setSortText(qs(present::sortStatusText(p.sort.code)));
    // The selection is cleared and the grid scrolled to its top, so a new race starts at its first
    // row.
    grid_->setCurrentIndex(QModelIndex());
    grid_->scrollToTop();
    grid_->show();
    showBets();
    // Sizing comes after showBets, because the bet panel can change the top panel's height, which
    // the size counts.
    autoResizeWindow();
    refreshBetText();
    // The detail window always takes the new race, but it is redrawn on runner 1 only while open,
    // and without being brought forward.
    detailWindow_->setRace(session_.day(), p);
    if (detailWindowShown_) {
        detailWindow_->showDetail(1, false);
    }
    emit racePredicted(race);
}

void MainWindow::raceCleared() {
    // Odds without a race card: nothing to show.
    grid_->hide();
    detailWindow_->clearRace();
    if (detailWindowShown_) {
        detailWindow_->showDetail(1, false);
    }
}

void MainWindow::rowsSorted() {
    grid_->showRows();
    statusBar_->setSortText(qs(present::sortStatusText(session_.prediction()->sort.code)));
}

void MainWindow::betsChanged() {
    // Only the mark column is redrawn, not the whole grid; then the panel and the bet text follow.
    grid_->showColumn(kMarkColumn);
    showBets();
    refreshBetText();
}

void MainWindow::userOddsStored(int race) {
    emit userRanksStored(race);
}

void MainWindow::showBets() {
    const engine::Prediction& p = *session_.prediction();
    // A race without bets keeps its pattern but the indicator goes dark.
    topPanel_->showPattern(p.betsShown ? p.racePattern : engine::RacePattern::None);
    topPanel_->showBetPanel(present::betPanel(p));
}

void MainWindow::rebuildRaceMenu() {
    QMenu* races = menu(Menu::Races);
    // Rebuilt from scratch on each day load; item i predicts race i, so the third item predicts
    // race 2.
    races->clear();
    const data::RaceDay& day = session_.day();
    for (int i = 0; i < day.raceCount; ++i) {
        QAction* item = races->addAction(qs(day.texts(i).menuCaption));
        // Names like race0 and race1 let each item be found by its race index.
        item->setObjectName(QStringLiteral("race%1").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { predictRace(i); });
    }
}

void MainWindow::autoResizeWindow() {
    const auto size = session_.windowSize();
    if (!size) {
        return;
    }
    // Column 3's width comes from the same size rule as the frame.
    grid_->setColumnWidth(3, size->column3Width);
    // The rule counts on a top panel of 100 pixels; one that grew for its
    // bet lines adds its growth.
    frame_->resize(QSize(size->width, size->height + std::max(0, topPanel_->height() - 100)));
    fitWindowOnScreen();
}

void MainWindow::fitWindowOnScreen() {
    // Never taller or wider than the screen's free area, and moved up or left
    // rather than over its edge; the grid scrolls the rows that do not fit.
    const QRect frame(pos(), frame_->frame());
    const QRect area = availableAreaFor(frame);
    // A screen narrower than the window's least width wins over that width.
    frame_->setWidthLimits(
        std::min(kMinWindowWidth, area.width()),
        std::max(std::min(kMinWindowWidth, area.width()), std::min(kMaxWindowWidth, area.width())));
    // For an area 700 wide and a least width above 700, both limits become 700; the frame is then
    // fitted, and only a changed size or place is applied.
    const QRect fitted = fitOnScreen(frame, area);
    if (fitted.size() != frame.size()) {
        frame_->resize(fitted.size());
    }
    if (fitted.topLeft() != frame.topLeft()) {
        move(fitted.topLeft());
    }
}

// ---------------------------------------------------------------- commands

void MainWindow::predictRace(int k) {
    tell(session_.predictRace(k));
}

void MainWindow::selectRaceCommand() {
    // When selectRace beeps, its feedback is told and the menu stays closed; otherwise the menu
    // built by rebuildRaceMenu pops up at the cursor.
    const session::Feedback feedback = session_.selectRace();
    if (feedback.beep) {
        tell(feedback);
        return;
    }
    menu(Menu::Races)->popup(QCursor::pos());
}

void MainWindow::setShowThreeRaces(bool on) {
    session_.setShowThreeRaces(on);
    autoResizeWindow();
}

void MainWindow::showDetail(int horse, bool bringForward) {
    const engine::Prediction* p = session_.prediction();
    // Without a prediction, there is no race to show a runner of.
    if (!p) {
        return;
    }
    // The race is set again on each call, so the detail window always shows the current
    // prediction.
    detailWindow_->setRace(session_.day(), *p);
    detailWindow_->showDetail(horse, bringForward);
}

void MainWindow::openRowDetail(int row) {
    const int horse = grid_->horseAt(row);
    // Rows where horseAt gives 0 or less open nothing.
    if (horse > 0) {
        showDetail(horse, true);
    }
}

void MainWindow::editRowRank(int row, const QString& typed) {
    // A key typed on a row opens the rank editor only in user-odds mode, and only when the grid
    // can open it on that row.
    if (!session_.userOddsMode() || !grid_->openEditor(row, int(engine::Column::RIndex))) {
        return;
    }
    // A digit typed on the row picks the first rank it begins.
    if (QComboBox* list = grid_->activeEditor(); list && !typed.isEmpty()) {
        // Matching follows list order: with items 1, 10 and 11, a typed 1 picks the item 1.
        const int found = list->findText(typed, Qt::MatchStartsWith);
        if (found >= 0) {
            list->setCurrentIndex(found);
        }
    }
}

void MainWindow::toggleUserOddsMode() {
    // The session flips the mode, and applyUserOddsMode then brings the grid, the check mark and
    // the status bar into line.
    session_.toggleUserOddsMode();
    applyUserOddsMode();
}

void MainWindow::applyUserOddsMode() {
    grid_->setEditingEnabled(session_.userOddsMode());
    // The check mark is set from the session rather than left to the action's own toggle, so the
    // two cannot disagree.
    action(Command::UserOddsMode)->setChecked(session_.userOddsMode());
    statusBar_->setUserOddsMode(session_.userOddsMode());
}

void MainWindow::refreshBetText() {
    const engine::Prediction* p = session_.prediction();
    // The text is built only while the bet window is open; showBetDetails fills it when it opens.
    if (!p || !betDetailWindowShown_) {
        return;
    }
    const bets::BetText text =
        bets::betText(*p, session_.day().texts(session_.currentRace().value_or(0)));
    betDetailWindow_->setBetText(text.title, text.lines);
}

void MainWindow::showBetDetails() {
    // Bet details need a race on screen, and the grid becomes visible only in raceShown.
    if (!grid_->isVisible() || !session_.prediction()) {
        return;
    }
    if (!betDetailWindowShown_) {
        // The flag is set before refreshBetText, which returns early while it is false.
        betDetailWindowShown_ = true;
        refreshBetText();
    }
    betDetailWindow_->show();
    betDetailWindow_->raise();
}

void MainWindow::openArchiveCommand() {
    // The dialog starts from the stored data folder when there is one; when archiveDialogStart
    // gives no start, it opens with an empty directory.
    const std::optional<QString> stored = widgets::Settings().dataFolder();
    const auto start = session::archiveDialogStart(stored ? std::optional(widgets::pathOf(*stored))
                                                          : std::nullopt);
    const QString path = prompts_.openFile(this, QString::fromUtf8(session::kOpenArchiveCaption),
                                           start ? widgets::pathText(*start) : QString(),
                                           QString::fromUtf8(session::kOpenArchiveFilter));
    // A cancelled dialog gives an empty path, and nothing is imported.
    if (!path.isEmpty()) {
        importArchive(path);
    }
}

void MainWindow::importArchive(const QString& path) {
    // An import writes history rows: the history attaches first.
    attachHistory();
    // importing_ stays true for the whole import; the scope guard clears it and ends the gauge on
    // every return, the failure path included.
    importing_ = true;
    const widgets::CommandTitle title(this, QStringLiteral("CNXデータの読み込み"));
    const QString name = QFileInfo(path).fileName();
    statusBar_->beginProgress(QStringLiteral("%1を読み込んでいます…").arg(name));
    const auto done = qScopeGuard([this] {
        importing_ = false;
        statusBar_->endProgress();
    });
    session::ImportHost host;
    host.progress = [this](int percent) {
        // Progress arrives on the worker thread and is applied on the status bar's thread, with
        // the worker waiting for it.
        callOnThreadOf(statusBar_, [this, percent] { statusBar_->setProgress(percent); });
    };
    // The gauge repaints while the archive is extracted; the user's input
    // waits until the import is over.
    host.runner = [](const std::function<void()>& work) {
        runOffThread(work, QEventLoop::ExcludeUserInputEvents);
    };
    // Gap-data work inside the import runs as a day-wide run: windows hidden, progress dialog
    // shown.
    host.gapData = dayRuns_->host();
    const Result<session::Feedback> imported = session_.importArchive(widgets::pathOf(path), host);
    if (!imported) {
        // The day shown stays as it was.
        statusBar_->setEventText(QStringLiteral("%1を読み込めませんでした").arg(name));
        prompts_.message(this, qs(imported.error().message));
        return;
    }
    const data::RaceDay& day = session_.day();
    // A day of 12 races reports its date and 12; a day without races reports the file name.
    statusBar_->setEventText(day.raceCount > 0 ? QStringLiteral("%1 %2レースを読み込みました")
                                                     .arg(qs(day.texts(0).raceDateText))
                                                     .arg(day.raceCount)
                                               : QStringLiteral("%1を読み込みました").arg(name));
    tell(*imported);
    // Emitted only after a successful import.
    emit dayImported();
}

void MainWindow::showHelp() {
    // Created once and reused; it has no parent and is owned by help_.
    if (!help_) {
        help_ = std::make_unique<QTextBrowser>();
        help_->setObjectName(QStringLiteral("helpWindow"));
        help_->setWindowTitle(QStringLiteral("Velmar ヘルプ"));
        help_->setOpenExternalLinks(false);
        help_->resize(640, 560);
        widgets::closeOnEscape(help_.get());
    }
    // The source is set on each call, so the browser returns to the index every time help opens.
    help_->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    help_->show();
    help_->raise();
    help_->activateWindow();
}

} // namespace velmar::app
