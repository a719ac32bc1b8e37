// The main window: start-up settings, the commands on an empty program,
// navigation with its beeps, header sorting, user odds entry, the detail and
// bet-detail windows, and the roads into the import.

#include "app_fixture.h"
#include "support/files.h"
#include "support/text_fits.h"

#include "app/application.h"
#include "app/window_geometry.h"
#include "bets/bet_text.h"
#include "data/horse_line.h"
#include "data/import.h"
#include "data/sjis.h"
#include "engine/detail_texts.h"
#include "engine/user_odds.h"
#include "engine/win_chance.h"
#include "present/bet_panel.h"
#include "present/race_grid.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <fstream>

using namespace velmar;
using namespace velmar::apptest;

namespace {

// Uses the primary screen's whole geometry rather than its available area, so the expected centre
// of a new window is half the full screen size, worked out with integer division as in the start
// rule.
QSize screenSize() {
    return QGuiApplication::primaryScreen()->geometry().size();
}

// Horse numbers of the grid rows, top to bottom.
QList<int> gridHorses(app::MainWindow& w) {
    // Collects one horse number per visual row so a sort can be checked against the prediction's
    // runners; a cell that does not read as a number gives 0 and fails the comparison.
    QList<int> horses;
    for (int r = 0; r < w.grid()->rowCount(); ++r) {
        // Column 1 holds the horse number; only the plain text is read, so any markup in the cell
        // doesn't disturb the number.
        horses << w.grid()->cellPlainText(r, 1).trimmed().toInt();
    }
    return horses;
}

// Clicks the middle of a header section, as a user would. sectionViewportPosition already allows
// for horizontal scrolling, so a section at x 100 with width 40 is clicked at x 120 in the
// header's viewport.
void clickHeader(app::MainWindow& w, int col) {
    QHeaderView* header = w.grid()->horizontalHeader();
    const int x = header->sectionViewportPosition(col) + header->sectionSize(col) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// Centre of the horse-name anchor in a row, in grid viewport coordinates.
QPoint anchorPoint(app::MainWindow& w, int row) {
    widgets::MarkupGrid* g = w.grid();
    const QRect cell = g->cellRect(row, 2);
    const auto runs = g->cellRuns(row, 2, cell);
    for (const auto& r : runs) {
        if (!r.href.isEmpty()) {
            return r.rect.center().toPoint();
        }
    }
    return {};
}

// Activation comes later than the call on some platforms: waits for it.
void activate(QWidget* window) {
    // QTRY_COMPARE polls until the window becomes active or the macro's timeout runs out; a
    // failure returns from this helper only, and the test records it as failed.
    window->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), window);
}

// The mime data lives on this stack frame and must outlive both events, which are sent
// synchronously and have finished by the time the function returns.
void sendDrop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    // A drop reaches the widget that accepted the drag when it entered.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // A widget that does not accept the enter event would never receive the drop in a real drag,
    // so the test requires acceptance before it sends the drop.
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

} // namespace

// Private inheritance hands every test slot the fixture's settings folder, home and prompts; QTest
// calls init before every test function and before each of its data rows.
class MainWindowTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    // Each data row starts from emptied settings, a new temporary home with a Gap folder and
    // prompts with nothing recorded, so no row sees beeps, files or settings left by another.
    void init() { resetFixture(); }

    void startRules_data();
    void startRules();
    void startsFromStoredSettings_data();
    void startsFromStoredSettings();
    void writesSettingsAtClose();
    void developerSwitch_data();
    void developerSwitch();
    void commandsCaptionsAndShortcuts();
    // QTest pairs a _data slot with its test by name, not by where the slot is declared, so this
    // one feeds everyShortcutWorksFromTheKeyboard even though that test is declared further down.
    void everyShortcutWorksFromTheKeyboard_data();
    void captionsStayAsTheWindowsSetThem();
    void betPanelAndTitlesReadWhole_data();
    void betPanelAndTitlesReadWhole();
    void everyShortcutWorksFromTheKeyboard();

    void emptyProgramCommands();
    void navigationAndBeeps();
    void headerClicksSortThroughTheTable();
    void displayModeAndAutoResize();
    void userOddsEntryStoresRanks();
    void anchorOpensDetailWindow();
    void betDetailWindowShowsAndSaves();
    void importRoads();
    void downloadNotice();
    void fitOnScreen_data();
    void fitOnScreen();
    void windowStaysOnTheScreen();
    void gridAndWindowsByKeyboard();
    void statusBarTellsWhatHappened();
    void messageBoxesNamedAfterTheirCommand();
};

// Each row gives the stored values, the screen size and the expected start geometry and Height2. A
// missing width or height defaults to 690 by 700, and the window is centred on the screen by
// integer halves of the screen and of the window.
void MainWindowTest::startRules_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("height2");

    // Nothing stored on a 1920 by 1080 screen: x is 960 - 690/2 = 615, y is 540 - 700/2 = 190, and
    // Height2 falls back to 700.
    QTest::newRow("nothing saved")
        << QVariantMap{} << QSize(1920, 1080) << QRect(960 - 345, 540 - 350, 690, 700) << 700;
    // The stored 691 by 701 is kept as the size, but its halves are 345 and 350 after integer
    // division, so the window sits at 683 - 345 and 384 - 350 on the 1367 by 769 screen.
    QTest::newRow("odd screen: integer division")
        << QVariantMap{{"width", 691}, {"height", 701}} << QSize(1367, 769)
        << QRect(683 - 345, 384 - 350, 691, 701) << 700;
    // A stored height of 60 means a rolled-up window, so the stored Height2 of 640 becomes the
    // height and the centring uses it: y is 400 - 320.
    QTest::newRow("rolled up: Height2 instead")
        << QVariantMap{{"height", 60}, {"height2", 640}} << QSize(1000, 800)
        << QRect(500 - 345, 400 - 320, 690, 640) << 640;
    // The limit is exact: a height of 100 is kept and centred by its own half (y 400 - 50), while
    // Height2 stays at the stored 640.
    QTest::newRow("99 is rolled up, 100 is not")
        << QVariantMap{{"height", 100}, {"height2", 640}} << QSize(1000, 800)
        << QRect(500 - 345, 400 - 50, 690, 100) << 640;
    // Height 99 counts as rolled up, so the window takes 500 from Height2. The stored top and left
    // are used unchanged even when negative, with no centring.
    QTest::newRow("stored place") << QVariantMap{{"height", 99},
                                                 {"height2", 500},
                                                 {"top", -20},
                                                 {"left", 30}}
                                  << QSize(1000, 800) << QRect(30, -20, 690, 500) << 500;
    // On a 601 by 401 screen the centre is 300, 200, which gives x -45 and y -150; the start rule
    // does not pull the window back inside the screen.
    QTest::newRow("small screen, negative centre")
        << QVariantMap{} << QSize(601, 401) << QRect(300 - 345, 200 - 350, 690, 700) << 700;
}

// Builds the stored record from the row's map and checks the pure start rule, without any window
// or QSettings.
void MainWindowTest::startRules() {
    QFETCH(QVariantMap, stored);
    QFETCH(QSize, screen);
    QFETCH(QRect, geometry);
    QFETCH(int, height2);
    widgets::StoredMainWindow s;
    // A key missing from the map becomes nullopt rather than 0, so "never stored" stays distinct
    // from a stored zero, which the start rule would read as a rolled-up height.
    auto opt = [&stored](const char* key) -> std::optional<int> {
        return stored.contains(key) ? std::optional<int>(stored[key].toInt()) : std::nullopt;
    };
    s.width = opt("width");
    s.height = opt("height");
    s.height2 = opt("height2");
    s.top = opt("top");
    s.left = opt("left");
    // Only the five geometry fields of s are set here, so every row expects the three flags at
    // their start values: auto-resize on, two past races, user odds off.
    const widgets::MainWindowState start = app::mainWindowStart(s, screen);
    QCOMPARE(start.geometry, geometry);
    QCOMPARE(start.height2, height2);
    QCOMPARE(start.autoResize, true);
    QCOMPARE(start.showThreeRaces, false);
    QCOMPARE(start.userOddsMode, false);
}

// Keys are written as the program stores them in the frmMain group, with capitalised names, and
// read back through a real window. The flags list is ordered showThreeRaces, autoResize,
// userOddsMode.
void MainWindowTest::startsFromStoredSettings_data() {
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QList<bool>>("flags"); // showThreeRaces, autoResize, userOddsMode

    QTest::newRow("defaults") << QVariantMap{} << QSize(690, 700) << true
                              << QList<bool>{false, true, false};
    // Height 40 marks the window as rolled up, so the frame opens 800 by 640 from Height2 at the
    // stored Left 20 and Top 10, with every stored flag applied.
    QTest::newRow("stored, closed rolled up")
        << QVariantMap{{"Height", 40},        {"Height2", 640},      {"Width", 800},
                       {"Top", 10},           {"Left", 20},          {"Show3Sou", true},
                       {"AutoResize", false}, {"UserOddsMode", true}}
        << QSize(800, 640) << false << QList<bool>{true, false, true};
    // A stored width of 2000 is limited to the maximum frame width of 1191; with no Top or Left
    // stored, the position is not checked.
    QTest::newRow("width kept inside the limits")
        << QVariantMap{{"Width", 2000}, {"Height", 600}} << QSize(1191, 600) << false
        << QList<bool>{false, true, false};
}

// Writes the row's values to the user-scope settings, then checks the size, place and flags of a
// new window before and after it is first shown.
void MainWindowTest::startsFromStoredSettings() {
    QFETCH(QVariantMap, stored);
    QFETCH(QSize, size);
    QFETCH(bool, centred);
    QFETCH(QList<bool>, flags);
    {
        // The settings object sits in its own block, so its destructor writes the values out
        // before the window opens and reads them.
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "qv");
        settings.beginGroup("frmMain");
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            settings.setValue(it.key(), it.value());
        }
        settings.endGroup();
    }
    auto w = makeWindow(home_, prompts_);
    // The frame size is checked before the window has ever been shown, so it has to come from the
    // stored values alone.
    QCOMPARE(w->frameSize(), size);
    if (centred) {
        // The expected centre uses integer halves of the full screen and of the frame, matching
        // the start rule.
        QCOMPARE(w->pos(), QPoint(screenSize().width() / 2 - size.width() / 2,
                                  screenSize().height() / 2 - size.height() / 2));
    } else if (stored.contains("Top")) {
        QCOMPARE(w->pos(), QPoint(stored["Left"].toInt(), stored["Top"].toInt()));
    }
    QCOMPARE(w->session().showThreeRaces(), flags[0]);
    QCOMPARE(w->session().autoResize(), flags[1]);
    QCOMPARE(w->session().userOddsMode(), flags[2]);
    // User odds mode is recorded in the session at construction, but the grid turns editing on
    // only at the first show, so it stays off until then whatever was stored.
    QCOMPARE(w->grid()->editingEnabled(), false); // the mode is applied when first shown
    w->show();
    QCOMPARE(w->grid()->editingEnabled(), flags[2]);
    QCOMPARE(w->action(app::Command::UserOddsMode)->isChecked(), flags[2]);
    QCOMPARE(toolButton(*w, 6)->isChecked(), flags[2]);
    // Sizes and limits are the frame's, once the window is framed.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The frame and inside widths differ only once the window system has added its decoration,
    // which is why the test waits for exposure before measuring.
    const int frameWidth = w->frameSize().width() - w->width();
    QVERIFY(frameWidth > 0);
    QCOMPARE(w->frameSize(), size);
    // The limits are stated for the frame: 503 and 1191 minus the decoration width give the
    // widget's own minimum and maximum widths.
    QCOMPARE(w->minimumWidth() + frameWidth, 503);
    QCOMPARE(w->maximumWidth() + frameWidth, 1191);
    QVERIFY(prompts_.messages.isEmpty());
}

// Changes every stored value away from its default, closes the window and reads the frmMain,
// frmDetail and frmKaime groups back, then opens a second window to see them used.
void MainWindowTest::writesSettingsAtClose() {
    auto w = makeWindow(home_, prompts_);
    w->show();
    // AutoResize starts on, so this single trigger turns it off and the stored AutoResize is
    // expected to be false.
    w->action(app::Command::AutoResize)->trigger(); // on by default
    w->action(app::Command::ThreePastRaces)->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Resizes the inside by the frame size less the decoration, so the frame comes out exactly 900
    // by 555, the numbers stored as Width and Height.
    w->resize(QSize(900, 555) - (w->frameSize() - w->size())); // a 900 x 555 frame
    w->move(33, 44);
    detailWindow(*w)->move(111, 122);
    betDetailWindow(*w)->move(211, 222);
    w->close();
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "qv");
    QCOMPARE(settings.value("frmMain/Width").toInt(), 900);
    QCOMPARE(settings.value("frmMain/Height").toInt(), 555);
    // The window was not rolled up, so Height2 is expected to equal Height at 555.
    QCOMPARE(settings.value("frmMain/Height2").toInt(), 555);
    QCOMPARE(settings.value("frmMain/Left").toInt(), 33);
    QCOMPARE(settings.value("frmMain/Top").toInt(), 44);
    QCOMPARE(settings.value("frmMain/Show3Sou").toBool(), true);
    QCOMPARE(settings.value("frmMain/AutoResize").toBool(), false);
    QCOMPARE(settings.value("frmMain/UserOddsMode").toBool(), false);
    QCOMPARE(settings.value("frmDetail/Left").toInt(), 111);
    QCOMPARE(settings.value("frmDetail/Top").toInt(), 122);
    QCOMPARE(settings.value("frmKaime/Left").toInt(), 211);
    QCOMPARE(settings.value("frmKaime/Top").toInt(), 222);

    // The next start reads them back.
    auto again = makeWindow(home_, prompts_);
    QCOMPARE(again->frameSize(), QSize(900, 555));
    QCOMPARE(again->session().showThreeRaces(), true);
    QCOMPARE(again->session().autoResize(), false);
    QCOMPARE(detailWindow(*again)->pos(), QPoint(111, 122));
    QCOMPARE(betDetailWindow(*again)->pos(), QPoint(211, 222));
}

// The ini switch is on only when DeveloperMode is 1 in the [Option] section; a non-numeric value,
// another section or a missing file all leave it off.
void MainWindowTest::developerSwitch_data() {
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("shown");
    QTest::newRow("on") << "[Option]\nDeveloperMode=1\n" << true;
    QTest::newRow("off") << "[Option]\nDeveloperMode=0\n" << false;
    QTest::newRow("not a number reads as off") << "[Option]\nDeveloperMode=true\n" << false;
    QTest::newRow("other section") << "[Other]\nDeveloperMode=1\n" << false;
    // A null string means no file is written, although the path is still passed to the window.
    QTest::newRow("no file") << QString() << false;
}

void MainWindowTest::developerSwitch() {
    QFETCH(QString, ini);
    QFETCH(bool, shown);
    // The ini lives inside the test's temporary home, so every row starts with no file unless it
    // writes one.
    const QString path = QDir(homeDir_->path()).filePath("velmar.ini");
    if (!ini.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ini.toUtf8());
    }
    auto w = makeWindow(home_, prompts_, path);
    QCOMPARE(w->session().developerMode(), shown);
    // QAction::isVisible reports the action's visible property, not whether a menu is on screen,
    // so this holds even though the menu is never opened.
    QCOMPARE(w->action(app::Command::BulkFile, app::Menu::Output)->isVisible(), shown);
    // The separator above the bulk file item comes and goes with it.
    const QList<QAction*> outputs = w->menu(app::Menu::Output)->actions();
    const qsizetype bulk = outputs.indexOf(w->action(app::Command::BulkFile, app::Menu::Output));
    // bulk > 0 makes sure an item exists before the bulk-file item, so the separator check cannot
    // index past the front of the list.
    QVERIFY(bulk > 0 && outputs[bulk - 1]->isSeparator());
    QCOMPARE(outputs[bulk - 1]->isVisible(), shown);
    // The newsletter items stay hidden in both menus in either mode, while their shortcut is still
    // checked to work in everyShortcutWorksFromTheKeyboard.
    QCOMPARE(w->action(app::Command::Newsletter, app::Menu::Output)->isVisible(), false);
    QCOMPARE(w->action(app::Command::Newsletter, app::Menu::Tools)->isVisible(), false);
}

// Each key pressed on the window reaches its command, whether its menu item
// is shown or hidden (Qt switches off the shortcut of a hidden action), and
// in developer mode the shown bulk-file item takes Ctrl+K without a clash.
void MainWindowTest::everyShortcutWorksFromTheKeyboard_data() {
    // Each of the 16 key and command pairs gives two rows, one without and one with developer
    // mode, 32 rows in all, named after the keys with ", developer mode" added for the second.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("developerMode");
    using C = app::Command;
    const struct {
        const char* keys;
        C command;
    } rows[] = {
        {"Ctrl+D", C::Download},     {"Ctrl+O", C::OpenArchive}, {"Ctrl+S", C::SelectRace},
        {"Ctrl+B", C::PreviousRace}, {"Ctrl+N", C::NextRace},    {"Ctrl+M", C::PaceMap},
        {"Ctrl+R", C::UserOddsMode}, {"Ctrl+P", C::Print},       {"Ctrl+G", C::BetFile},
        {"Ctrl+I", C::IndexFile},    {"Ctrl+K", C::BulkFile},    {"Ctrl+H", C::Newsletter},
        {"Ctrl+T", C::Options},      {"Ctrl+W", C::BetDetails},  {"F1", C::Help},
        {"Ctrl+V", C::CsvFile},
    };
    for (const auto& row : rows) {
        for (const bool developer : {false, true}) {
            QTest::addRow("%s%s", row.keys, developer ? ", developer mode" : "")
                << QString::fromLatin1(row.keys) << int(row.command) << developer;
        }
    }
}

void MainWindowTest::everyShortcutWorksFromTheKeyboard() {
    QFETCH(QString, keys);
    QFETCH(int, command);
    QFETCH(bool, developerMode);
    // The ini file is written only for developer rows; in the other rows the path points at a file
    // that does not exist, which reads as developer mode off.
    const QString ini = QDir(homeDir_->path()).filePath("velmar.ini");
    if (developerMode) {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Option]\nDeveloperMode=1\n");
    }
    auto w = makeWindow(home_, prompts_, ini);
    QCOMPARE(w->session().developerMode(), developerMode);
    w->show();
    w->activateWindow();
    // Key events only reach shortcuts of the active window, so the test waits until the window is
    // active before typing.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QAction* target = w->action(app::Command(command));
    QVERIFY(target);
    // Only the command itself is watched: what it does is tested elsewhere.
    target->disconnect(target, &QAction::triggered, nullptr, nullptr);
    QSignalSpy triggered(target, &QAction::triggered);
    const QKeySequence sequence(keys);
    QTest::keySequence(w.get(), sequence);
    // Exactly one emission: when two enabled actions share a sequence in the same window, Qt
    // reports the shortcut as ambiguous and triggers neither, and Ctrl+P, Ctrl+G, Ctrl+I, Ctrl+K,
    // Ctrl+H, Ctrl+T, Ctrl+W and F1 each belong to items in more than one menu.
    QCOMPARE(triggered.count(), 1);
}

// The window system appends the application's display name to every
// caption once one is set; the program sets none, so the main window's
// caption is "Velmar" and no other window carries it.
void MainWindowTest::captionsStayAsTheWindowsSetThem() {
    // Sets up the shared application object as the program does, so the name it sets can be
    // checked before any window exists.
    app::setUpApplication(*qApp);
    const QString name = QCoreApplication::applicationName();
    QCOMPARE(name, QStringLiteral("Velmar"));
    // Without a display name of its own the application's follows its name.
    QCoreApplication::setApplicationName(QStringLiteral("renamed"));
    const QString displayName = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(name);
    QCOMPARE(displayName, QStringLiteral("renamed"));
    auto w = makeWindow(home_, prompts_);
    QCOMPARE(w->windowTitle(), QStringLiteral("Velmar"));
}

// Every race of a day shows its bet panel and titles whole: no label cut
// (font metrics against the label), no line over another, every line inside
// its group's frame, and title 1 ending in the post time however long the
// race name.
void MainWindowTest::betPanelAndTitlesReadWhole_data() {
    // A row has either a sample archive under the source tree or an empty path, meaning a
    // generated 12-race day with the given runner count and seed. There are four rows: the sample
    // day and seeds 3, 11 and 29.
    QTest::addColumn<QString>("archive"); // empty: a generated day
    QTest::addColumn<int>("runners");
    QTest::addColumn<int>("seed");
    QTest::newRow("sample day") << QStringLiteral("samples/hz261213.lzh") << 0 << 0;
    for (const int seed : {3, 11, 29}) {
        QTest::addRow("18 runners, seed %d", seed) << QString() << 18 << seed;
    }
}

// Walks every race of the day and checks the top panel's layout: no label cut, the post time
// visible at the end of title 1, bet lines inside their frames and not overlapping, and the grid
// below the panel.
void MainWindowTest::betPanelAndTitlesReadWhole() {
    QFETCH(QString, archive);
    QFETCH(int, runners);
    QFETCH(int, seed);
    if (archive.isEmpty()) {
        // Generated days are written into the home before the window starts, so it loads them
        // itself at start-up; the sample archive is imported after the window is shown.
        writeDay(home_, "20261213", 12, runners, std::uint64_t(seed));
    }
    auto w = makeWindow(home_, prompts_);
    w->show();
    if (!archive.isEmpty()) {
        // The sample archive is found relative to VELMAR_SOURCE_DIR, and the test fails at once
        // when the variable is not set.
        const char* source = std::getenv("VELMAR_SOURCE_DIR");
        QVERIFY(source);
        w->importArchive(QDir(QString::fromUtf8(source)).filePath(archive));
    }
    // value_or(-1) turns "no race yet" into -1, so the comparison keeps polling until race 0 is
    // actually on screen.
    QTRY_COMPARE(w->session().currentRace().value_or(-1), 0);
    auto* panel = w->findChild<QWidget*>(QStringLiteral("topPanel"));
    QVERIFY(panel);
    auto* title1 = panel->findChild<QLabel*>(QStringLiteral("title1Label"));
    QVERIFY(title1);
    for (int k = 0; k < w->session().day().raceCount; ++k) {
        // predictRace switches the whole window to race k, so the panel checks below see that
        // race's titles and bets.
        w->predictRace(k);
        const engine::Prediction& p = *w->session().prediction();
        const QString race = QStringLiteral("race %1: ").arg(k);
        QCOMPARE(velmar::testing::cutLabels(*panel), QStringList{});
        const QString full = qs(p.titleText1);
        // Checks only the tail of the full title that starts at the last post-time marker, which
        // has to survive whatever shortening the label applies to a long race name.
        QVERIFY2(title1->text().endsWith(full.mid(full.lastIndexOf(QStringLiteral("  発走")))),
                 qPrintable(race + title1->text()));
        // The label shows the full title exactly when it has no tooltip; once the text is
        // shortened, the tooltip carries the rest.
        QCOMPARE(title1->text() == full, title1->toolTip().isEmpty());
        QList<QLabel*> lines;
        // There are fifteen bet labels, five to a frame, so i / 5 picks the frame: labels 0 to 4
        // use betFrame0, 5 to 9 betFrame1 and 10 to 14 betFrame2.
        for (int i = 0; i < 15; ++i) {
            auto* l = panel->findChild<QLabel*>(QStringLiteral("betLabel%1").arg(i));
            // isVisibleTo(panel) skips lines the panel hides for this race, whether or not the
            // window itself is currently on screen.
            if (l->isVisibleTo(panel)) {
                lines << l;
                auto* frame = panel->findChild<QWidget*>(QStringLiteral("betFrame%1").arg(i / 5));
                QVERIFY2(frame->isVisibleTo(panel) && frame->y() <= l->y() &&
                             l->geometry().bottom() <= frame->geometry().bottom(),
                         qPrintable(race + l->text()));
            }
        }
        // Compares each pair of shown lines once; with all fifteen shown that is 105 pairs.
        for (int a = 0; a < lines.size(); ++a) {
            for (int b = a + 1; b < lines.size(); ++b) {
                QVERIFY2(!lines[a]->geometry().intersects(lines[b]->geometry()),
                         qPrintable(race + lines[a]->text() + " / " + lines[b]->text()));
            }
        }
        // The grid starts under the panel, whatever its height.
        QTRY_VERIFY(w->grid()->mapTo(w.get(), QPoint(0, 0)).y() >=
                    panel->mapTo(w.get(), QPoint(0, panel->height())).y());
    }
}

// Each row names a command, the menu whose item is checked, its exact caption and its shortcut;
// the same command appears under several menus as separate actions, some with different captions.
void MainWindowTest::commandsCaptionsAndShortcuts() {
    auto w = makeWindow(home_, prompts_);
    using C = app::Command;
    using M = app::Menu;
    const struct {
        C command;
        M menu;
        const char* caption;
        const char* keys;
    } items[] = {
        {C::Download, M::File, "CNXデータをダウンロードして読み込む(&D)...", "Ctrl+D"},
        {C::OpenArchive, M::File, "既存のCNXデータを読み込む(&O)...", "Ctrl+O"},
        {C::SelectRace, M::Race, "予想レースの選択(&S)...", "Ctrl+S"},
        {C::PreviousRace, M::Race, "前のレース(&B)", "Ctrl+B"},
        {C::NextRace, M::Race, "次のレース(&N)", "Ctrl+N"},
        {C::PaceMap, M::Tools, "展開マップを表示", "Ctrl+M"},
        {C::UserOddsMode, M::Tools, "人気手入力モード切替", "Ctrl+R"},
        {C::Print, M::Tools, "印刷(&P)", "Ctrl+P"},
        {C::BetFile, M::Tools, "CorvaneVantageシリーズ用買い目ファイルを出力(&G)...", "Ctrl+G"},
        {C::IndexFile, M::Tools, "CorvaneVantage4用外部指数ファイルを出力(&I)...", "Ctrl+I"},
        {C::BulkFile, M::Tools, "(開発者用)Brimfast!用買い目一括ファイル(&K)", "Ctrl+K"},
        {C::Newsletter, M::Tools, "(開発者用)メルマガ用HTMLを出力(&H)...", "Ctrl+H"},
        {C::Options, M::Tools, "オプション(&O)...", "Ctrl+T"},
        {C::BetDetails, M::Tools, "買い目の詳細ウインドウを表示(&S)", "Ctrl+W"},
        {C::Help, M::Help, "ヘルプを表示(&H)", "F1"},
        {C::Print, M::Output, "印刷(&P)", "Ctrl+P"},
        {C::BetFile, M::Output, "CorvaneVantage用買い目ファイルを出力(&G)...", "Ctrl+G"},
        {C::IndexFile, M::Output, "CorvaneVantage用外部指数ファイルを出力(&I)...", "Ctrl+I"},
        {C::CsvFile, M::Output, "CSVファイルの書き出し(&V)...", "Ctrl+V"},
        {C::BulkFile, M::Output, "(開発者用)Brimfast!用買い目一括ファイル(&K)...", "Ctrl+K"},
        {C::Newsletter, M::Output, "(開発者用)メルマガ用HTMLを出力(&H)...", "Ctrl+H"},
        {C::Help, M::HelpPopup, "ヘルプを表示(&H)", "F1"},
        {C::SupportPage, M::HomePage, "ソフトの購入・サポート(&S)", ""},
        {C::DataServicePage, M::HomePage, "CorvaneOnLine(&K)", ""},
        {C::About, M::HelpPopup, "バージョン情報(&A)...", ""},
        {C::TwoPastRaces, M::Grid, "2走前まで表示する(&T)", ""},
        {C::ThreePastRaces, M::Grid, "3走前まで表示する(&H)", ""},
        {C::AutoResize, M::Grid, "予想時にウインドウを自動リサイズ(&R)", ""},
        {C::Options, M::ToolsPopup, "オプション(&O)...", "Ctrl+T"},
        {C::BetDetails, M::ToolsPopup, "買い目の詳細ウインドウを表示(&S)", "Ctrl+W"},
    };
    for (const auto& item : items) {
        QAction* a = w->action(item.command, item.menu);
        QVERIFY2(a, item.caption);
        QCOMPARE(a->text(), QString::fromUtf8(item.caption));
        // An empty keys string builds an empty key sequence, so the items without keys must have
        // no shortcut at all.
        QCOMPARE(a->shortcut(), QKeySequence(QString::fromUtf8(item.keys)));
        QVERIFY(w->menu(item.menu)->actions().contains(a));
    }
    QCOMPARE(w->menu(M::HomePage)->title(), QStringLiteral("ホームページ(&H)..."));
    // The menu bar stays hidden; its menus are reached only through the tool buttons, popups and
    // shortcuts.
    QVERIFY(!w->menuBar()->isVisible());
    // Holds the expected tooltip of each of the eleven tool buttons, indexed by the number in the
    // button's object name.
    const char* const hints[11] = {"CNXデータをダウンロードして読み込む (Ctrl+D)",
                                   "既存のCNXデータを読み込む （Ctrl+O)",
                                   "レースの選択 (Ctrl+S)",
                                   "前のレース (Ctrl+B)",
                                   "次のレース (Ctrl+N)",
                                   "展開マップを表示 (Ctrl+M)",
                                   "人気手入力モードの切り替え (Ctrl+R)",
                                   "出力...",
                                   "単勝GAP馬一覧",
                                   "ヘルプ...",
                                   "成績検証 (Ctrl+E)"};
    w->show();
    w->activateWindow();
    // Visibility of the tool buttons is only meaningful once the window is shown, and the key
    // clicks below need it to be active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(toolButton(*w, i)->toolTip(), QString::fromUtf8(hints[i]));
        QCOMPARE(toolButton(*w, i)->objectName(), QStringLiteral("toolButton%1").arg(i));
        // With no day loaded in this test, buttons 5 and 6 are the only hidden ones.
        QCOMPARE(toolButton(*w, i)->isVisible(), i != 5 && i != 6);
    }
    // The hidden menu bar's shortcuts still reach their commands.
    QTest::keyClick(w.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompts_.beeps, 3);
    // Tool buttons 7 and 9 open their popups.
    for (const auto& [button, popup] :
         {std::pair{7, app::Menu::Output}, {9, app::Menu::HelpPopup}}) {
        toolButton(*w, button)->click();
        QTRY_VERIFY(w->menu(popup)->isVisible());
        w->menu(popup)->hide();
    }
    // The web page commands open the browser, never inside the program.
    w->action(app::Command::SupportPage)->trigger();
    w->action(app::Command::DataServicePage)->trigger();
    QCOMPARE(prompts_.urls.size(), 2);
    QVERIFY(prompts_.urls[0] != prompts_.urls[1]);
}

// Runs every command against a window with no day loaded and checks that only navigation beeps,
// that nothing opens apart from help, and that no prediction is made.
void MainWindowTest::emptyProgramCommands() {
    auto w = makeWindow(home_, prompts_);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The home holds no day, so the short wait only lets start-up events run; no race can arrive.
    QTest::qWait(20);
    QVERIFY(!w->session().currentRace());
    QVERIFY(!w->grid()->isVisible());
    // Race selection, previous and next beep; everything else does nothing.
    using C = app::Command;
    using M = app::Menu;
    // Select, previous and next each beep once when there is nothing to show, which gives the
    // three counted beeps.
    for (C command : {C::SelectRace, C::PreviousRace, C::NextRace}) {
        w->action(command)->trigger();
    }
    QCOMPARE(prompts_.beeps, 3);
    // UserOddsMode appears twice, so whatever a first trigger changes is undone by the second
    // before the checks.
    const struct {
        C command;
        M menu;
    } items[] = {
        {C::BetDetails, M::Tools},    {C::BetDetails, M::ToolsPopup}, {C::UserOddsMode, M::Tools},
        {C::UserOddsMode, M::Tools},  {C::OpenArchive, M::File},      {C::TwoPastRaces, M::Grid},
        {C::ThreePastRaces, M::Grid}, {C::AutoResize, M::Grid},       {C::Print, M::Output},
        {C::CsvFile, M::Output},      {C::PaceMap, M::Tools},         {C::Options, M::Tools}};
    for (const auto& item : items) {
        w->action(item.command, item.menu)->trigger();
    }
    // The grid is hidden, so the header click is sent as the signal itself rather than as a mouse
    // click.
    emit w->grid()->headerClicked(8);
    w->showDetail(1, true);
    // Still three beeps: none of the commands run after the navigation ones beeps on an empty
    // program.
    QCOMPARE(prompts_.beeps, 3);
    QVERIFY(prompts_.messages.isEmpty());
    QVERIFY(!betDetailWindow(*w)->isVisible());
    QVERIFY(!detailWindow(*w)->isVisible());
    QVERIFY(w->session().prediction() == nullptr);
    w->action(app::Command::Help)->trigger();
    QTRY_VERIFY(QApplication::topLevelWidgets().size() > 0);
    bool helpShown = false;
    // The help window is found by its object name among the top-level widgets and must be visible.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        helpShown |= top->objectName() == "helpWindow" && top->isVisible();
    }
    QVERIFY(helpShown);
}

// Walks the races of a three-race day with the navigation commands and the race menu, checking the
// current race, the beeps, the titles and the grid rows after every step.
void MainWindowTest::navigationAndBeeps() {
    writeDay(home_, "20261213", 3);
    auto w = makeWindow(home_, prompts_);
    // The spy is connected before show so it also catches the prediction made for the first race
    // at start-up.
    QSignalSpy predicted(w.get(), &app::MainWindow::racePredicted);
    w->show();
    QTRY_COMPARE(w->session().currentRace().value_or(-1), 0);
    QVERIFY(w->grid()->isVisible());
    QCOMPARE(label(*w, "title1Label")->text(), qs(w->session().day().texts(0).titleText1));
    QCOMPARE(label(*w, "title2Label")->text(), qs(w->session().day().texts(0).titleText2));

    // The race menu has one item per race, captioned with that race's menu text.
    QMenu* races = w->menu(app::Menu::Races);
    QCOMPARE(races->actions().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(races->actions()[i]->text(), qs(w->session().day().texts(i).menuCaption));
    }

    using C = app::Command;
    // Each step gives the command, the race expected after it and the total beeps so far: previous
    // from race 0 beeps (1), next twice reaches race 2, next again beeps (2), previous twice
    // returns to race 0, and a last previous beeps (3).
    const struct {
        C command;
        int race;
        int beeps;
    } steps[] = {{C::PreviousRace, 0, 1}, {C::NextRace, 1, 1},     {C::NextRace, 2, 1},
                 {C::NextRace, 2, 2},     {C::PreviousRace, 1, 2}, {C::PreviousRace, 0, 2},
                 {C::PreviousRace, 0, 3}};
    for (const auto& step : steps) {
        w->action(step.command)->trigger();
        QCOMPARE(w->session().currentRace().value_or(-1), step.race);
        QCOMPARE(prompts_.beeps, step.beeps);
        // The prediction follows the current race, and the grid has one row per runner of that
        // prediction.
        QCOMPARE(w->session().prediction()->raceIndex, step.race);
        QCOMPARE(label(*w, "title1Label")->text(),
                 qs(w->session().day().texts(step.race).titleText1));
        QCOMPARE(w->grid()->rowCount(), int(w->session().prediction()->runners.size()));
    }
    // Choosing the third menu item jumps straight to race 2, and racePredicted carries the new
    // race index as its first argument.
    races->actions()[2]->trigger();
    QCOMPARE(w->session().currentRace().value_or(-1), 2);
    QCOMPARE(predicted.last().at(0).toInt(), 2);
    // The race menu pops up instead of beeping when there are races.
    w->action(app::Command::SelectRace)->trigger();
    QCOMPARE(prompts_.beeps, 3);
    QTRY_VERIFY(races->isVisible());
    races->hide();
}

// Uses a two-race day with 14 runners, and the first race must have both ratings and odds so every
// sort has values to compare.
void MainWindowTest::headerClicksSortThroughTheTable() {
    writeDay(home_, "20261213", 2, 14);
    auto w = startWindow(false);
    QVERIFY(w);
    QVERIFY(w->session().prediction()->hasRatings && w->session().prediction()->hasOdds);
    const int n = w->grid()->rowCount();
    QList<int> horseOrder;
    // The unsorted grid lists horses 1 to n in order; this list is the expected order after the
    // sort returns to horse order.
    for (int h = 1; h <= n; ++h) {
        horseOrder << h;
    }
    QCOMPARE(gridHorses(*w), horseOrder);

    // Runners are stored by horse number, so horse h is entry h - 1.
    auto oIndex = [&w](int h) { return w->session().prediction()->runners[size_t(h - 1)].oIndex; };
    auto qv = [&w](int h) { return w->session().prediction()->runners[size_t(h - 1)].qvIndex; };

    // O: O index descending (ties in horse order), then odds ascending, then horse order.
    clickHeader(*w, 8);
    QCOMPARE(int(w->session().sortCode()), 8);
    QCOMPARE(label(*w, "sortStatus")->text(), QStringLiteral("O指数でソート"));
    QCOMPARE(w->grid()->sortMarkerColumn(), 8);
    QCOMPARE(w->grid()->sortMarkerAscending(), false);
    QList<int> rows = gridHorses(*w);
    // Every neighbouring pair must fall either strictly by O index or, when the O indexes are
    // equal, in rising horse order.
    for (int i = 1; i < n; ++i) {
        QVERIFY(oIndex(rows[i - 1]) > oIndex(rows[i]) ||
                (oIndex(rows[i - 1]) == oIndex(rows[i]) && rows[i - 1] < rows[i]));
    }
    // The QV cell's tooltip is the chance of the runner in its row, after the
    // rows moved; the other cells have none.
    for (int i = 0; i < n; ++i) {
        const engine::RunnerRecord& r = w->session().prediction()->runners[size_t(rows[i] - 1)];
        const QAbstractItemModel* m = w->grid()->model();
        QCOMPARE(m->index(i, int(engine::Column::QvIndex)).data(Qt::ToolTipRole).toString(),
                 qs(engine::winChanceLine(r.winChance, r.expectedReturn,
                                          w->session().prediction()->winModel)));
        QVERIFY(m->index(i, int(engine::Column::QvIndex))
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("勝率 ")));
        QVERIFY(m->index(i, int(engine::Column::OIndex)).data(Qt::ToolTipRole).isNull());
    }
    // A second click on the same column switches to odds ascending, code 88; a third returns to
    // horse order, code 1, with the marker moved to column 1.
    clickHeader(*w, 8);
    QCOMPARE(int(w->session().sortCode()), 88);
    QCOMPARE(label(*w, "sortStatus")->text(), QStringLiteral("オッズでソート"));
    QCOMPARE(w->grid()->sortMarkerAscending(), true);
    clickHeader(*w, 8);
    QCOMPARE(int(w->session().sortCode()), 1);
    QCOMPARE(label(*w, "sortStatus")->text(), QString());
    QCOMPARE(w->grid()->sortMarkerColumn(), 1);
    QCOMPARE(gridHorses(*w), horseOrder);

    // Past-race columns do nothing.
    clickHeader(*w, 10);
    const QList<int> byQv = gridHorses(*w);
    for (int i = 1; i < n; ++i) {
        QVERIFY(qv(byQv[i - 1]) >= qv(byQv[i]));
    }
    // Column 4 is a past-race column: its click leaves code 10 and the rows exactly as they were.
    clickHeader(*w, 4);
    QCOMPARE(int(w->session().sortCode()), 10);
    QCOMPARE(gridHorses(*w), byQv);

    // Every row keeps its own cells and colours when it moves.
    const present::MainGrid shown = present::mainGrid(*w->session().prediction());
    for (int r = 0; r < n; ++r) {
        const auto& row = shown.rows[size_t(r)];
        QCOMPARE(byQv[r], int(row.horse));
        QCOMPARE(w->grid()->cell(r, 2), qs(row.cells[2].text));
        QCOMPARE(w->grid()->cellStyle(r, 0).background, QColor(qs(row.cells[0].background)));
    }

    // The sort stays for the next race, shown descending.
    w->action(app::Command::NextRace)->trigger();
    QCOMPARE(int(w->session().sortCode()), 10);
    QCOMPARE(w->grid()->sortMarkerColumn(), 10);
    QCOMPARE(label(*w, "sortStatus")->text(), QStringLiteral("QV指数でソート"));
}

// Checks the frame size the auto-resize rule gives for a 12-runner race in both past-race modes,
// and that with auto-resize off the window keeps its size.
void MainWindowTest::displayModeAndAutoResize() {
    writeDay(home_, "20261213", 1, 12);
    auto w = startWindow(false);
    QVERIFY(w);
    // Auto-resize on (default): two races shown, 12 rows + header; the rule
    // sizes the frame, not the inside.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->frameSize() != w->size());
    // 12 runners plus the header make 13 rows of 41 px, plus 150 for the rest of the frame: 683 px
    // high, 947 wide with two past races shown.
    QCOMPARE(w->frameSize(), QSize(947, 13 * 41 + 150));
    QCOMPARE(w->grid()->columnWidth(3), 0);
    QMenu* popGrid = w->menu(app::Menu::Grid);
    // The popup sets its check marks when it is about to show, so the signal is emitted by hand
    // before reading them.
    emit popGrid->aboutToShow();
    QVERIFY(w->action(app::Command::TwoPastRaces)->isChecked());
    QVERIFY(!w->action(app::Command::ThreePastRaces)->isChecked());
    QVERIFY(w->action(app::Command::AutoResize)->isChecked());
    w->action(app::Command::ThreePastRaces)->trigger();
    // The third past race widens the frame by the 228 px of column 3, from 947 to 1175, with the
    // height unchanged.
    QCOMPARE(w->frameSize(), QSize(1175, 13 * 41 + 150));
    QCOMPARE(w->grid()->columnWidth(3), 228);
    // Auto-resize off: switching back keeps the window and column 3.
    w->action(app::Command::AutoResize)->trigger();
    QVERIFY(!w->session().autoResize());
    // With auto-resize off, going back to two races changes the session's setting but keeps the
    // frame and column 3 at their three-race sizes.
    w->action(app::Command::TwoPastRaces)->trigger();
    QVERIFY(!w->session().showThreeRaces());
    QCOMPARE(w->frameSize(), QSize(1175, 13 * 41 + 150));
    QCOMPARE(w->grid()->columnWidth(3), 228);
    emit popGrid->aboutToShow();
    QVERIFY(w->action(app::Command::TwoPastRaces)->isChecked());
    QVERIFY(!w->action(app::Command::AutoResize)->isChecked());
}

// Types a rank for every runner of race 0 in user odds mode and checks that the ranks are stored
// once, on the last entry, in the file and in the re-evaluated prediction.
void MainWindowTest::userOddsEntryStoresRanks() {
    writeDay(home_, "20261213", 2, 8);
    auto w = startWindow(false);
    QVERIFY(w);
    QSignalSpy stored(w.get(), &app::MainWindow::userRanksStored);
    w->action(app::Command::UserOddsMode)->trigger();
    QVERIFY(w->session().userOddsMode());
    QVERIFY(w->grid()->editingEnabled());

    const int n = w->grid()->rowCount();
    QCOMPARE(n, 8);
    const data::RaceTexts& texts = w->session().day().texts(0);
    // The file is named for race 0's texts; it must not exist until every runner has a rank.
    const auto odsFile = data::userOddsFile(home_, texts);
    // Horse h gets rank n + 1 - h; the last entry completes the race.
    for (int r = 0; r < n; ++r) {
        QVERIFY(w->grid()->openEditor(r, 6));
        QComboBox* combo = w->grid()->activeEditor();
        QVERIFY(combo);
        // The list holds a blank item and then ranks 1 to n, so item index k is rank k.
        QCOMPARE(combo->count(), n + 1);
        QCOMPARE(combo->itemText(0), QString());
        const int rank = n - r;
        QCOMPARE(combo->itemText(rank), QStringLiteral("%1位").arg(rank));
        // The activated signal is the user's choice in the list, and the grid writes that rank's
        // markup into the cell at once.
        emit combo->activated(rank);
        QCOMPARE(w->grid()->cell(r, 6),
                 QStringLiteral("<BR><P Align=\"center\">%1位</p>").arg(rank));
        if (r < n - 1) {
            QCOMPARE(stored.count(), 0);
            QVERIFY(!std::filesystem::exists(odsFile));
        }
        // The editor closes after each choice, possibly after the event loop runs, so the next row
        // opens a new one.
        QTRY_VERIFY(!w->grid()->activeEditor());
    }
    QCOMPARE(stored.count(), 1);
    // Every cell shows the re-evaluated race, the marks too.
    for (int r = 0; r < n; ++r) {
        const present::MainGrid shown = present::mainGrid(*w->session().prediction());
        for (int c = 0; c < present::kGridColumns; ++c) {
            QCOMPARE(w->grid()->cell(r, c), qs(shown.rows[size_t(r)].cells[size_t(c)].text));
        }
    }
    for (int h = 1; h <= n; ++h) {
        QCOMPARE(w->session().prediction()->runners[size_t(h - 1)].oddsRank, n + 1 - h);
    }
    const QString text = qs(data::sjisToUtf8(testing::readBytes(odsFile)));
    QVERIFY2(text.contains(qs("[" + engine::userOddsSection(texts) + "]")), qPrintable(text));
    // The ranks are written in horse order, so horses 1 to 8 give 8,7,6,5,4,3,2,1.
    QVERIFY2(text.contains("OddsRank=8,7,6,5,4,3,2,1"), qPrintable(text));
    // The bet panel shows the re-evaluated bets.
    QCOMPARE(label(*w, "betLabel0")->text(),
             qs(present::betPanel(*w->session().prediction()).quinella.title));
    QCOMPARE(label(*w, "betLabel0")->isVisibleTo(w.get()),
             present::betPanel(*w->session().prediction()).shown);

    // Clearing one entry stores nothing; the mode off keeps the typed texts.
    QVERIFY(w->grid()->openEditor(0, 6));
    emit w->grid()->activeEditor()->activated(0);
    QCOMPARE(w->grid()->cell(0, 6), QString());
    QCOMPARE(stored.count(), 1);
    w->action(app::Command::UserOddsMode)->trigger();
    QVERIFY(!w->grid()->editingEnabled());
    QVERIFY(!w->action(app::Command::UserOddsMode)->isChecked());
    QVERIFY(!toolButton(*w, 6)->isChecked());
    // Turning the mode off keeps what was typed: row 1 is horse 2 and still shows rank 7, but no
    // editor opens any more.
    QCOMPARE(w->grid()->cell(1, 6), QStringLiteral("<BR><P Align=\"center\">7位</p>"));
    QVERIFY(!w->grid()->openEditor(1, 6));
    QVERIFY(prompts_.messages.isEmpty());
}

// Clicks a horse-name link in the grid and checks that the detail window opens on that horse,
// follows another choice in its runner list, and resets to horse 1 on the next race.
void MainWindowTest::anchorOpensDetailWindow() {
    writeDay(home_, "20261213", 2, 10);
    auto w = startWindow(false);
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const int row = 3;
    // Row 3 holds horse 4 here, since the grid is in horse order, but the horse is read from the
    // presentation rather than assumed.
    const int horse = present::mainGrid(*w->session().prediction()).rows[size_t(row)].horse;
    const QPoint at = anchorPoint(*w, row);
    QVERIFY(!at.isNull());
    QVERIFY(!detailWindow(*w)->isVisible());
    QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, at);
    views::DetailWindow* d = detailWindow(*w);
    QTRY_VERIFY(d->isVisible());
    QVERIFY(detailWindow(*w)->isVisible());
    QCOMPARE(d->runnerList()->count(), 10);
    QCOMPARE(d->runnerList()->currentIndex(), horse - 1);
    const engine::Prediction& p = *w->session().prediction();
    QCOMPARE(d->runnerList()->currentText(),
             qs(engine::runnerEntry(horse, p.runners[size_t(horse - 1)].horseName)));
    const data::HorseLine line{w->session().day().horseLine(p.firstRunner + horse - 1)};
    const engine::DetailTexts t = engine::detailTexts(line, p.runnerHintText[size_t(horse - 1)]);
    QCOMPARE(d->label("sire")->text(), qs(t.sire));
    QCOMPARE(d->label("totalPrize")->text(), qs(t.totalPrize));
    QCOMPARE(d->label("recordAll")->text(), qs(t.records[0]));
    // The detail grid shows 5 past races of 16 cells each, compared cell by cell with the texts
    // built from the same line.
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 16; ++c) {
            QCOMPARE(d->grid()->cell(r, c), qs(t.rows[size_t(r)].cells[size_t(c)]));
        }
    }
    // Choosing another runner in the list fills it.
    d->runnerList()->setCurrentIndex(0);
    const data::HorseLine first{w->session().day().horseLine(p.firstRunner)};
    QCOMPARE(d->label("dam")->text(), qs(first.damNameText()));

    // The next race refreshes the shown window with horse 1 of that race.
    d->runnerList()->setCurrentIndex(5);
    w->action(app::Command::NextRace)->trigger();
    QCOMPARE(d->runnerList()->currentIndex(), 0);
    QCOMPARE(d->runnerList()->count(), int(w->session().prediction()->runners.size()));
    const data::HorseLine next{
        w->session().day().horseLine(w->session().prediction()->firstRunner)};
    QCOMPARE(d->label("sire")->text(), qs(next.sireNameText()));
    d->hide();
    QVERIFY(!detailWindow(*w)->isVisible());
}

// Searches the day for a race with bets, checks the pattern lights on every race, then opens the
// bet-detail window and checks its texts, its save and its refresh.
void MainWindowTest::betDetailWindowShowsAndSaves() {
    writeDay(home_, "20261213", 12, 0, 11);
    auto w = startWindow(false);
    QVERIFY(w);
    // Find a race with bets among the day's twelve.
    int withBets = -1;
    // Counts races whose pattern is set but whose bets are not shown; the number is only logged.
    int dark = 0;
    for (int k = 0; k < 12; ++k) {
        w->predictRace(k);
        const engine::Prediction& p = *w->session().prediction();
        if (present::betPanel(p).shown && withBets < 0) {
            withBets = k;
        }
        // The pattern indicator lights the race's pattern only when it has bets.
        for (int i = 0; i < 4; ++i) {
            const bool lit = w->findChild<QLabel*>(QStringLiteral("patternLight%1").arg(i))
                                 ->property("lit")
                                 .toBool();
            QCOMPARE(lit, p.betsShown && int(p.racePattern) == i + 1);
        }
        dark += !p.betsShown && p.racePattern != engine::RacePattern::None;
        QCOMPARE(label(*w, "betLabel0")->isVisibleTo(w.get()), present::betPanel(p).shown);
    }
    qInfo("races with a pattern but no bets: %d", dark);
    w->predictRace(withBets);
    QVERIFY(withBets >= 0);
    QVERIFY(!betDetailWindow(*w)->isVisible());
    w->action(app::Command::BetDetails)->trigger();
    views::BetDetailWindow* b = betDetailWindow(*w);
    QVERIFY(b->isVisible());
    QVERIFY(betDetailWindow(*w)->isVisible());
    QCOMPARE(b->windowTitle(), QStringLiteral("買い目の詳細"));
    // The bet-detail window opens at a fixed size of 392 by 443.
    QCOMPARE(b->size(), QSize(392, 443));
    auto expected = bets::betText(*w->session().prediction(), w->session().day().texts(withBets));
    QCOMPARE(b->statusText(), qs(expected.title));
    QStringList lines;
    for (const auto& l : expected.lines) {
        lines << qs(l);
    }
    QCOMPARE(b->memoLines(), lines);

    // Save: the proposed name and CP932 text with CR LF.
    const auto target = home_ / "kaime.txt";
    prompts_.saveAnswers << pathText(target);
    b->findChild<QAction*>("saveAction")->trigger();
    QCOMPARE(prompts_.saveRequests.size(), 1);
    QCOMPARE(prompts_.saveRequests[0].start, qs(bets::betTextFileName(expected.title)));
    QCOMPARE(prompts_.saveRequests[0].filter, QStringLiteral("テキストファイル(*.txt)"));
    // The saved bytes must equal the lines as produced by sjisLines, which carries the file's
    // encoding and line ends.
    QCOMPARE(testing::readBytes(target), data::sjisLines(expected.lines));

    // The next race rewrites the shown text.
    w->predictRace((withBets + 1) % 12);
    expected = bets::betText(*w->session().prediction(),
                             w->session().day().texts(*w->session().currentRace()));
    QCOMPARE(b->statusText(), qs(expected.title));
    QCOMPARE(b->memoLines().size(), int(expected.lines.size()));
    b->findChild<QAction*>("closeAction")->trigger();
    QVERIFY(!b->isVisible());
    QVERIFY(!betDetailWindow(*w)->isVisible());
}

// Imports days through the command-line archive, the open command and drops, and checks a bad file
// gives the message and leaves the shown day alone.
void MainWindowTest::importRoads() {
    QTemporaryDir archives;
    const auto day1 = writeArchives(pathOf(archives.path()), "20261213", 2);
    QVERIFY(!day1.empty());
    // Standard data for the imported day's courses.
    writeDay(home_ / "scratch", "20261213", 2, 0, 9);
    for (const auto& e : std::filesystem::directory_iterator(home_ / "scratch" / "Data")) {
        std::filesystem::create_directories(home_ / "Data");
        std::filesystem::copy_file(e.path(), home_ / "Data" / e.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // The command-line archive is imported when the window is first shown.
    auto w = makeWindow(home_, prompts_, QString(), pathText(day1));
    QSignalSpy imported(w.get(), &app::MainWindow::dayImported);
    w->show();
    // The import starts only when the window is first shown, so both waits poll until the day is
    // imported and race 0 is on screen.
    QTRY_COMPARE(imported.count(), 1);
    QTRY_COMPARE(w->session().currentRace().value_or(-1), 0);
    // The import writes the day's Gap file, named from the last six digits of the date, 261213.
    QVERIFY(std::filesystem::exists(home_ / "Gap" / "261213.gap"));
    QVERIFY(prompts_.messages.isEmpty());
    QVERIFY(label(*w, "title2Label")->text().startsWith(QStringLiteral("2026年12月13日")));
    w->action(app::Command::NextRace)->trigger();
    QCOMPARE(w->session().currentRace().value_or(-1), 1);
    const QString title = label(*w, "title2Label")->text();

    // A file that is not CNX data: the message, and the day shown stays.
    const auto junk = home_ / "hz261214.lzh";
    { std::ofstream(junk, std::ios::binary) << "not an archive"; }
    // Queued answers are taken by the open dialog in order; the request itself records the
    // dialog's title and filter.
    prompts_.openAnswers << pathText(junk);
    w->action(app::Command::OpenArchive)->trigger();
    QCOMPARE(prompts_.openRequests.size(), 1);
    QCOMPARE(prompts_.openRequests[0].title,
             QStringLiteral("「出馬表+競走馬」または「予想オッズ」(CNX)データの選択"));
    QCOMPARE(prompts_.openRequests[0].filter,
             QStringLiteral("「出馬表+競走馬」(CNX)データ (*hb*.lzh *hz*.lzh *od*.lzh);;"
                            "「予想オッズ」(CNX)データ (j*.lzh vd3_jb*.lzh)"));
    QCOMPARE(prompts_.messages, QStringList{QString::fromUtf8(data::kNotCnxDataMessage)});
    // The failed import leaves race 1 and its title as they were, and dayImported is not emitted.
    QCOMPARE(w->session().currentRace().value_or(-1), 1);
    QCOMPARE(label(*w, "title2Label")->text(), title);
    QCOMPARE(imported.count(), 1);

    // Drops: only ".lzh" exactly, and only the first file.
    prompts_.messages.clear();
    // The upper-case suffix is not accepted, and because only the first dropped file counts, the
    // plain .lzh junk after it is ignored too, so no message appears.
    const auto upper = home_ / "hz261214.LZH";
    std::filesystem::copy_file(junk, upper);
    sendDrop(w.get(), {QUrl::fromLocalFile(pathText(upper)), QUrl::fromLocalFile(pathText(junk))});
    QVERIFY(prompts_.messages.isEmpty());
    // The same junk dropped alone is tried as an archive and fails, so exactly one message is
    // shown.
    sendDrop(w.get(), {QUrl::fromLocalFile(pathText(junk))});
    QCOMPARE(prompts_.messages.size(), 1);

    // Another day through the open command replaces the day shown.
    prompts_.messages.clear();
    // Another date with three races and another seed, so the new day can be told from the first by
    // its title and menu.
    const auto day2 = writeArchives(pathOf(archives.path()), "20261220", 3, 21);
    prompts_.openAnswers << pathText(day2);
    w->action(app::Command::OpenArchive)->trigger();
    // A successful open replaces the day: a second import, race 0 shown, and the race menu rebuilt
    // with three items instead of two.
    QCOMPARE(imported.count(), 2);
    QCOMPARE(w->session().currentRace().value_or(-1), 0);
    QVERIFY(label(*w, "title2Label")->text().startsWith(QStringLiteral("2026年12月20日")));
    QCOMPARE(w->menu(app::Menu::Races)->actions().size(), 3);

    // The folder of Data/Dir starts the open dialog when it exists.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "qv")
        .setValue("Data/Dir", archives.path());
    w->action(app::Command::OpenArchive)->trigger();
    QCOMPARE(prompts_.openRequests.last().start, archives.path());
}

// The download command first asks a question; here no answer is queued and no modal dialog is run,
// which the last check of the first trigger confirms.
void MainWindowTest::downloadNotice() {
    auto w = makeWindow(home_, prompts_);
    w->action(app::Command::Download)->trigger();
    QCOMPARE(prompts_.questions.size(), 1);
    QVERIFY(prompts_.questions[0].startsWith(
        QStringLiteral("【ご注意】\r\n\r\n自動ダウンロード機能は")));
    QVERIFY(
        prompts_.questions[0].endsWith(QStringLiteral("\r\n\r\n自動ダウンロードを継続しますか？")));
    QVERIFY(prompts_.messages.isEmpty());
    QVERIFY(prompts_.modalWindows.isEmpty());
    // Yes: the provider sign-in follows.
    QStringList shown;
    // Each queued callback receives the dialog the prompts are asked to run modally, and this one
    // records its class name.
    prompts_.modalRuns << [&shown](QWidget& dialog) {
        shown << QString::fromLatin1(dialog.metaObject()->className());
    };
    // The queued true answers the question with yes, and the sign-in dialog is then run modally.
    prompts_.answers << true;
    w->action(app::Command::Download)->trigger();
    QCOMPARE(shown, QStringList{QStringLiteral("velmar::views::SignInDialog")});
}

// A frame on a screen's free area: kept when it lies inside (edges
// included), moved up or left by what crosses the edge, shrunk to the area
// when larger.
void MainWindowTest::fitOnScreen_data() {
    // Each row gives a frame and where it should end up on the 1600 by 960 area; a frame's bottom
    // is y + height - 1, so y 260 with height 700 ends on row 959, the area's last row.
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("fitted");
    const QRect area(0, 0, 1600, 960); // a 1000-px screen less a 40-px panel
    QTest::newRow("inside") << QRect(100, 100, 690, 700) << QRect(100, 100, 690, 700);
    QTest::newRow("bottom on the edge") << QRect(0, 260, 690, 700) << QRect(0, 260, 690, 700);
    // One pixel over the bottom moves the frame up by that pixel, from y 261 to 260.
    QTest::newRow("one pixel below") << QRect(0, 261, 690, 700) << QRect(0, 260, 690, 700);
    // 150 + 929 = 1079 ends 119 below the 960 rows, so the frame moves up to 150 - 119 = 31.
    QTest::newRow("18 runners at y 150") << QRect(455, 150, 947, 929) << QRect(455, 31, 947, 929);
    QTest::newRow("as high as the area") << QRect(10, 500, 690, 960) << QRect(10, 0, 690, 960);
    // A frame taller than the area is cut to 960 and placed at the top.
    QTest::newRow("higher than the area") << QRect(10, 150, 690, 1832) << QRect(10, 0, 690, 960);
    // 1200 + 690 = 1890 crosses the right edge by 290, so x becomes 910.
    QTest::newRow("right edge crossed") << QRect(1200, 0, 690, 700) << QRect(910, 0, 690, 700);
    QTest::newRow("above and left of it") << QRect(-50, -20, 690, 700) << QRect(0, 0, 690, 700);
}

void MainWindowTest::fitOnScreen() {
    QFETCH(QRect, frame);
    QFETCH(QRect, fitted);
    // The row's frame is fitted to the area, then the choice of screen is checked on a fixed
    // layout of two screens side by side.
    QCOMPARE(app::fitOnScreen(frame, QRect(0, 0, 1600, 960)), fitted);
    // A place off every screen belongs to the nearest.
    const QList<QRect> screens{QRect(0, 0, 1600, 960), QRect(1600, 0, 1280, 984)};
    QCOMPARE(app::screenAreaFor(QRect(-3000, 5000, 690, 700), screens), screens[0]);
    QCOMPARE(app::screenAreaFor(QRect(5000, -200, 690, 700), screens), screens[1]);
    // This frame lies 100 px across screen 0 and 590 px across screen 1, and it is expected on
    // screen 1.
    QCOMPARE(app::screenAreaFor(QRect(1500, 10, 690, 700), screens), screens[1]);
}

// The window on the 1000-px screen of the tests: an 18-runner race (and its
// auto-size) stays on it, moving up rather than over the bottom, and the
// grid scrolls to its last row; a place stored off every screen comes back.
void MainWindowTest::windowStaysOnTheScreen() {
    // An 18-runner race auto-sizes the window taller than 900 px, near the height of the test
    // screen's free area.
    writeDay(home_, "20261213", 2, 18, 11);
    auto w = makeWindow(home_, prompts_);
    w->show();
    QTRY_COMPARE(w->session().currentRace().value_or(-1), 0);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QRect area = w->screen()->availableGeometry();
    // The auto-size follows the first prediction, so the test polls until the frame has grown
    // before checking it fits.
    QTRY_VERIFY(w->frameSize().height() > 900);
    QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(w->frameGeometry().x())
                                                               .arg(w->frameGeometry().y())
                                                               .arg(w->frameGeometry().width())
                                                               .arg(w->frameGeometry().height())));
    // The three past races make it wider; shrunk windows scroll.
    w->action(app::Command::ThreePastRaces)->trigger();
    QVERIFY(area.contains(w->frameGeometry()));
    // At 400 px the grid cannot show all rows, so a vertical scroll range must appear and
    // scrolling to the bottom brings the last row inside the viewport.
    w->resize(w->width(), 400);
    QTRY_VERIFY(w->grid()->verticalScrollBar()->maximum() > 0);
    w->grid()->scrollToBottom();
    const int last = w->grid()->rowCount() - 1;
    QVERIFY(w->grid()->cellRect(last, 1).bottom() <= w->grid()->viewport()->height());
    w->close();

    {
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, "qv");
        settings.setValue("frmMain/Top", 4000);
        settings.setValue("frmMain/Left", -5000);
        settings.setValue("frmMain/Height", 700);
    }
    auto back = makeWindow(home_, prompts_);
    back->show();
    QVERIFY(QTest::qWaitForWindowExposed(back.get()));
    QVERIFY(area.intersects(back->frameGeometry()));
    QCOMPARE(back->frameGeometry().bottom(), area.bottom());
    QCOMPARE(back->frameGeometry().left(), area.left());
    QVERIFY(prompts_.messages.isEmpty());
}

// With the keyboard only: Tab from the tool buttons into the grid and back,
// a current row walked with the arrows, Home/End and the page keys, Enter or
// Space for the row's horse, F2 or a digit for its rank list in user odds
// mode, and Esc closing each secondary window.
void MainWindowTest::gridAndWindowsByKeyboard() {
    // Drives focus, the current row, the detail window, the rank editor and the secondary windows
    // with keys alone.
    writeDay(home_, "20261213", 2, 14);
    auto w = makeWindow(home_, prompts_);
    w->show();
    QTRY_COMPARE(w->session().currentRace().value_or(-1), 0);
    activate(w.get());
    widgets::MarkupGrid* grid = w->grid();
    auto focused = [] { return QApplication::focusWidget(); };

    // Tab walks shown controls only, reaches the grid, and leaves it again.
    int tabs = 0;
    // Presses Tab at most 20 times until the grid has focus, each time on the focused widget or on
    // the window when nothing has focus, and requires every stop to be a visible widget.
    while (focused() != grid && tabs < 20) {
        QTest::keyClick(focused() ? focused() : w.get(), Qt::Key_Tab);
        ++tabs;
        QVERIFY(focused() && focused()->isVisible());
    }
    QCOMPARE(focused(), grid);
    QCOMPARE(grid->currentRow(), 0);
    // Tab leaves the grid for a tool button, and Backtab returns to it.
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(focused() != grid && focused()->isVisible());
    QVERIFY(qobject_cast<QToolButton*>(focused()));
    QTest::keyClick(focused(), Qt::Key_Backtab);
    QCOMPARE(focused(), grid);

    // The current row, as the keys move it, and its frame as drawn.
    const int n = grid->rowCount();
    QCOMPARE(n, 14);
    // Each step gives a key and the row expected after it: the arrows move by one, End and Home
    // jump to 13 and 0, and Down at the last row or Up and PageUp at the first do not move.
    const struct {
        Qt::Key key;
        int row;
    } walk[] = {{Qt::Key_Down, 1},     {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_End, n - 1},
                {Qt::Key_Down, n - 1}, {Qt::Key_Home, 0}, {Qt::Key_Up, 0}, {Qt::Key_PageUp, 0}};
    for (const auto& step : walk) {
        QTest::keyClick(grid, step.key);
        QCOMPARE(grid->currentRow(), step.row);
    }
    // A page is what the grid shows: a smaller window pages by fewer rows.
    w->resize(w->width(), 450);
    QTRY_VERIFY(grid->verticalScrollBar()->maximum() > 0);
    QTest::keyClick(grid, Qt::Key_PageDown);
    const int paged = grid->currentRow();
    QVERIFY(paged > 1 && paged < n - 1);
    QVERIFY(grid->viewport()->rect().contains(grid->cellRect(paged, 1).center()));
    QTest::keyClick(grid, Qt::Key_PageDown);
    QVERIFY(grid->currentRow() > paged);
    QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(grid->currentRow(), paged);
    QTest::keyClick(grid, Qt::Key_Home);
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    // The grab is in device pixels, so the coordinates are scaled by its pixel ratio; the frame
    // colour appears 4 px in and just below row 2's top, and not in row 1.
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect rowRect = grid->cellRect(2, 1);
    const qreal ratio = shot.devicePixelRatio();
    QCOMPARE(shot.pixelColor(int(4 * ratio), int((rowRect.top() + 1) * ratio)),
             QColor(0x00, 0x50, 0xC8));
    QVERIFY(shot.pixelColor(int(4 * ratio), int((grid->cellRect(1, 1).center().y()) * ratio)) !=
            QColor(0x00, 0x50, 0xC8));

    // Enter and Space open the detail of the row's horse; Esc closes it.
    views::DetailWindow* d = detailWindow(*w);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        const int row = grid->currentRow();
        // The sort table maps the grid row to its horse, so the detail window must open on that
        // horse whatever the row order.
        const int horse = w->session().prediction()->sortTable[size_t(row)].horse;
        QTest::keyClick(grid, key);
        QTRY_VERIFY(d->isVisible());
        QCOMPARE(d->runnerList()->currentIndex(), horse - 1);
        activate(d);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!d->isVisible());
        activate(w.get());
        grid->setFocus();
        // Moving down between the two keys makes Space act on a different row than Enter did.
        QTest::keyClick(grid, Qt::Key_Down);
    }

    // User odds mode: F2 or a digit opens the current row's rank list.
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(!grid->activeEditor()); // not in the mode
    QTest::keySequence(w.get(), QKeySequence(QStringLiteral("Ctrl+R")));
    QVERIFY(w->session().userOddsMode());
    grid->setFocus();
    const int row = grid->currentRow();
    QTest::keyClick(grid, Qt::Key_F2);
    QTRY_VERIFY(grid->activeEditor());
    QCOMPARE(grid->currentIndex().row(), row);
    // The rank editor opens on the current row's rank column.
    QCOMPARE(grid->currentIndex().column(), int(engine::Column::RIndex));
    QTest::keyClick(grid->activeEditor(), Qt::Key_Escape);
    QTRY_VERIFY(!grid->activeEditor());
    grid->setFocus();
    // A digit opens the list with that rank already chosen: 3 selects the third rank.
    QTest::keyClick(grid, Qt::Key_3);
    QTRY_VERIFY(grid->activeEditor());
    QCOMPARE(grid->activeEditor()->currentText(), QStringLiteral("3位"));
    QTest::keyClick(grid->activeEditor(), Qt::Key_Escape);
    QTRY_VERIFY(!grid->activeEditor());

    // Esc closes the bet details and the help as it closes the detail window.
    activate(w.get());
    QTest::keySequence(w.get(), QKeySequence(QStringLiteral("Ctrl+W")));
    views::BetDetailWindow* bets = betDetailWindow(*w);
    QTRY_VERIFY(bets->isVisible());
    activate(bets);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!bets->isVisible());
    activate(w.get());
    // F1 opens help, a text browser found among the top-level widgets by its object name, and Esc
    // must close it like the other windows.
    QTest::keyClick(w.get(), Qt::Key_F1);
    QTextBrowser* help = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("helpWindow")) {
            help = qobject_cast<QTextBrowser*>(top);
        }
    }
    QVERIFY(help);
    QTRY_VERIFY(help->isVisible());
    activate(help);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!help->isVisible());
}

// The status bar: the day read (and a failed read), the mode of typed
// ranks while it is on, and the gauge only while an import runs.
void MainWindowTest::statusBarTellsWhatHappened() {
    // Imports one good archive and one bad file through importArchive and checks the event label,
    // the progress gauge and the label of the user odds mode.
    QTemporaryDir archives;
    const auto day = writeArchives(pathOf(archives.path()), "20261213", 3);
    auto w = makeWindow(home_, prompts_);
    w->show();
    auto* gauge = w->findChild<QProgressBar*>(QStringLiteral("progressGauge"));
    QVERIFY(gauge);
    QVERIFY(!gauge->isVisible());
    QCOMPARE(label(*w, "eventStatus")->text(), QString());
    bool gaugeSeen = false;
    // importArchive returns only after the import, with the gauge hidden again, so the gauge's
    // visibility is sampled at each progress update while it runs.
    QMetaObject::Connection watch =
        connect(gauge, &QProgressBar::valueChanged, [&] { gaugeSeen |= gauge->isVisible(); });
    w->importArchive(pathText(day));
    // Disconnecting keeps the later failed import from changing gaugeSeen.
    disconnect(watch);
    QVERIFY(gaugeSeen);
    QVERIFY(!gauge->isVisible());
    // The event label names the date, the weekday and the number of races read, 3 here.
    QCOMPARE(label(*w, "eventStatus")->text(),
             QStringLiteral("2026/12/13(日) 3レースを読み込みました"));

    const auto junk = home_ / "hz261214.lzh";
    { std::ofstream(junk, std::ios::binary) << "not an archive"; }
    // The failed read names the file in the status bar and shows the not-CNX message.
    w->importArchive(pathText(junk));
    QCOMPARE(label(*w, "eventStatus")->text(),
             QStringLiteral("hz261214.lzhを読み込めませんでした"));
    QCOMPARE(prompts_.messages.last(), QString::fromUtf8(data::kNotCnxDataMessage));

    // The mode label shows only while user odds mode is on, stays on the next race and goes when
    // the mode is switched off.
    QLabel* mode = label(*w, "userOddsStatus");
    QVERIFY(!mode->isVisible());
    w->action(app::Command::UserOddsMode)->trigger();
    QVERIFY(mode->isVisible());
    QCOMPARE(mode->text(), QStringLiteral("人気手入力モード"));
    w->action(app::Command::NextRace)->trigger();
    QVERIFY(mode->isVisible());
    w->action(app::Command::UserOddsMode)->trigger();
    QVERIFY(!mode->isVisible());
}

// Message boxes carry the name of the command or window they come from.
void MainWindowTest::messageBoxesNamedAfterTheirCommand() {
    // Real dialog prompts are used here, so actual message boxes open and their titles can be
    // read.
    widgets::DialogPrompts dialogs;
    app::MainWindowOptions options;
    options.home = home_;
    options.connectHistory = false;
    app::MainWindow w(options, dialogs);
    QStringList titles;
    // Every 20 ms the timer accepts the active modal message box and records its title; without it
    // a box would block the test in its own event loop.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            titles << box->windowTitle();
            box->accept();
        }
    });
    closer.start(20);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The wait lets the event loop run after the window is shown; the titles list is then cleared
    // so only boxes from the import are counted.
    QTest::qWait(100);
    titles.clear();
    const auto junk = home_ / "hz261214.lzh";
    { std::ofstream(junk, std::ios::binary) << "not an archive"; }
    w.importArchive(pathText(junk));
    // A box raised during the import is titled after the import command.
    QCOMPARE(titles, QStringList{QStringLiteral("CNXデータの読み込み")});
    // Outside a command, the window's own title.
    titles.clear();
    // A message outside any command takes the title of the window passed in, or Velmar when that
    // window has no title.
    dialogs.message(detailWindow(w), QStringLiteral("x"), widgets::MessageIcon::Information);
    QCOMPARE(titles, QStringList{detailWindow(w)->windowTitle().isEmpty()
                                     ? QStringLiteral("Velmar")
                                     : detailWindow(w)->windowTitle()});
}

// QTEST_MAIN creates the application object and runs the slots in order; the moc file is included
// because MainWindowTest is declared in this source file.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
