#include "app/main_window.h"

#include "app/toolbar_images.h"
#include "app/window_geometry.h"
#include "bets/bet_text.h"
#include "engine/grid_sort.h"
#include "engine/main_grid.h"
#include "engine/update_bets.h"
#include "engine/user_odds.h"
#include "history/history_store.h"
#include "views/bet_detail_window.h"
#include "views/detail_window.h"
#include "widgets/qt_text.h"
#include "widgets/settings.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

// The help page and pictures live in the static library's resources.
static void initResources() {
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

constexpr int kTopPanelHeight = 100;
const std::vector<int> kInitialWidths = {26, 26, 125, 228, 228, 228, 57, 50, 57, 50, 49, 35};

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

} // namespace

MainWindow::MainWindow(MainWindowOptions options, widgets::Prompts& prompts, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)), home_(options_.home), prompts_(prompts) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Velmar"));
    initResources();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("topPanel"));
    panel->setFixedHeight(kTopPanelHeight);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, QColor(0xFF, 0xF6, 0xDC));
    panel->setPalette(pal);
    layout->addWidget(panel);
    buildActions();
    buildTopPanel(panel);
    // The grid's place stays reserved while the grid is hidden (no race yet).
    auto* gridArea = new QWidget(central);
    auto* gridLayout = new QVBoxLayout(gridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    buildGrid();
    grid_->setParent(gridArea);
    gridLayout->addWidget(grid_);
    layout->addWidget(gridArea, 1);
    setCentralWidget(central);
    buildStatusBar();

    setAcceptDrops(true);
    setMinimumWidth(kMinWindowWidth);
    setMaximumWidth(kMaxWindowWidth);

    developerMode_ = widgets::readDeveloperMode(options_.developerIni);
    if (developerMode_) {
        action(QStringLiteral("popBar1"))->setVisible(true);
        action(QStringLiteral("popBrimfast"))->setVisible(true);
    }

    readSettings();

    // The two secondary windows live as long as the main window.
    detailWindow_ = new views::DetailWindow(this);
    betDetailWindow_ = new views::BetDetailWindow(prompts_, this);
    {
        const widgets::Settings settings;
        detailWindow_->move(placeOrCentred(settings.place(widgets::PlacedWindow::Detail),
                                           detailWindow_->frameGeometry().size(), screenSize()));
        betDetailWindow_->move(placeOrCentred(settings.place(widgets::PlacedWindow::BetDetail),
                                              betDetailWindow_->frameGeometry().size(),
                                              screenSize()));
    }
    connect(detailWindow_, &views::DetailWindow::shownChanged, this,
            [this](bool shown) { detailWindowShown_ = shown; });
    connect(betDetailWindow_, &views::BetDetailWindow::shownChanged, this,
            [this](bool shown) { betDetailWindowShown_ = shown; });

    // Without its history the program still works; the store says why.
    if (options_.connectHistory) {
        historyStore_ = std::make_unique<history::HistoryStore>();
        const Status connected = historyStore_->connectHistory(
            history::HistoryLocation{home_, {}, history::kHistoryPassword});
        if (connected) {
            history_ = historyStore_->supplier();
        } else {
            showMessage(qs(connected.error().message));
        }
    }
}

MainWindow::~MainWindow() = default;

// ---------------------------------------------------------------- building

QAction* MainWindow::addCommand(QMenu* menu, const QString& name, const QString& caption,
                                const QString& shortcut, bool windowWide) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!shortcut.isEmpty()) {
        a->setShortcut(QKeySequence(shortcut));
        // Popup items show their key; the window-wide item of the same command
        // is the one that reacts to it.
        a->setShortcutContext(windowWide ? Qt::WindowShortcut : Qt::WidgetShortcut);
    }
    if (menu) {
        menu->addAction(a);
    }
    if (windowWide) {
        addAction(a);
    }
    return a;
}

QAction* MainWindow::action(const QString& name) const {
    return findChild<QAction*>(name);
}
QMenu* MainWindow::menu(const QString& name) const {
    return findChild<QMenu*>(name);
}

void MainWindow::buildActions() {
    // The menu bar stays hidden; its items still answer their shortcuts.
    mainMenu_ = menuBar();
    mainMenu_->setObjectName(QStringLiteral("mainMenu"));
    auto* file = mainMenu_->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("fileMenu"));
    auto* d2 = addCommand(file, QStringLiteral("D2"),
                          QStringLiteral("CNXデータをダウンロードして読み込む(&D)..."),
                          QStringLiteral("Ctrl+D"), true);
    auto* d1 =
        addCommand(file, QStringLiteral("D1"), QStringLiteral("既存のCNXデータを読み込む(&O)..."),
                   QStringLiteral("Ctrl+O"), true);
    auto* race = mainMenu_->addMenu(QStringLiteral("レース(&R)"));
    race->setObjectName(QStringLiteral("raceMenu"));
    auto* s1 = addCommand(race, QStringLiteral("S1"), QStringLiteral("予想レースの選択(&S)..."),
                          QStringLiteral("Ctrl+S"), true);
    auto* p1 = addCommand(race, QStringLiteral("P1"), QStringLiteral("前のレース(&B)"),
                          QStringLiteral("Ctrl+B"), true);
    auto* n5 = addCommand(race, QStringLiteral("N5"), QStringLiteral("次のレース(&N)"),
                          QStringLiteral("Ctrl+N"), true);
    auto* tools = mainMenu_->addMenu(QStringLiteral("ツール(&T)"));
    tools->setObjectName(QStringLiteral("toolsMenu"));
    addCommand(tools, QStringLiteral("mnuMap"), QStringLiteral("展開マップを表示"),
               QStringLiteral("Ctrl+M"), true);
    auto* n10 = addCommand(tools, QStringLiteral("N10"), QStringLiteral("人気手入力モード切替"),
                           QStringLiteral("Ctrl+R"), true);
    tools->addSeparator();
    addCommand(tools, QStringLiteral("P2"), QStringLiteral("印刷(&P)"), QStringLiteral("Ctrl+P"),
               true);
    addCommand(tools, QStringLiteral("mnuVantage"),
               QStringLiteral("CorvaneVantageシリーズ用買い目ファイルを出力(&G)..."),
               QStringLiteral("Ctrl+G"), true);
    addCommand(tools, QStringLiteral("mnuGaibuShisu"),
               QStringLiteral("CorvaneVantage4用外部指数ファイルを出力(&I)..."),
               QStringLiteral("Ctrl+I"), true);
    auto* bulk = addCommand(tools, QStringLiteral("mnuBrimfast"),
                            QStringLiteral("(開発者用)Brimfast!用買い目一括ファイル(&K)"),
                            QStringLiteral("Ctrl+K"), true);
    auto* html = addCommand(tools, QStringLiteral("mnuHtml"),
                            QStringLiteral("(開発者用)メルマガ用HTMLを出力(&H)..."),
                            QStringLiteral("Ctrl+H"), true);
    tools->addSeparator();
    auto* o1 = addCommand(tools, QStringLiteral("O1"), QStringLiteral("オプション(&O)..."),
                          QStringLiteral("Ctrl+T"), true);
    auto* s2 =
        addCommand(tools, QStringLiteral("S2"), QStringLiteral("買い目の詳細ウインドウを表示(&S)"),
                   QStringLiteral("Ctrl+W"), true);
    auto* help = mainMenu_->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("helpMenu"));
    auto* mnuHelp = addCommand(help, QStringLiteral("mnuHelp"), QStringLiteral("ヘルプを表示(&H)"),
                               QStringLiteral("F1"), true);
    mainMenu_->setVisible(false);
    // Never shown; the bulk file item follows the developer switch through
    // popBrimfast, whose shortcut reaches it.
    bulk->setVisible(false);
    html->setVisible(false);

    connect(d2, &QAction::triggered, this, &MainWindow::downloadCommand);
    connect(d1, &QAction::triggered, this, &MainWindow::openArchiveCommand);
    connect(s1, &QAction::triggered, this, &MainWindow::selectRace);
    connect(p1, &QAction::triggered, this, &MainWindow::previousRace);
    connect(n5, &QAction::triggered, this, &MainWindow::nextRace);
    connect(n10, &QAction::triggered, this, &MainWindow::toggleUserOddsMode);
    connect(s2, &QAction::triggered, this, &MainWindow::showBetDetails);
    connect(mnuHelp, &QAction::triggered, this, &MainWindow::showHelp);

    // popMenu: the race list.
    auto* popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));

    // popOutput: the exports; each item runs the main menu command of the same job.
    auto* popOutput = new QMenu(this);
    popOutput->setObjectName(QStringLiteral("popOutput"));
    auto relay = [this](QAction* from, const QString& to) {
        connect(from, &QAction::triggered, this, [this, to] {
            if (QAction* target = action(to)) {
                target->trigger();
            }
        });
    };
    relay(addCommand(popOutput, QStringLiteral("popPrint"), QStringLiteral("印刷(&P)"),
                     QStringLiteral("Ctrl+P"), false),
          QStringLiteral("P2"));
    relay(addCommand(popOutput, QStringLiteral("popVantage"),
                     QStringLiteral("CorvaneVantage用買い目ファイルを出力(&G)..."),
                     QStringLiteral("Ctrl+G"), false),
          QStringLiteral("mnuVantage"));
    relay(addCommand(popOutput, QStringLiteral("popGaibuShisu"),
                     QStringLiteral("CorvaneVantage用外部指数ファイルを出力(&I)..."),
                     QStringLiteral("Ctrl+I"), false),
          QStringLiteral("mnuGaibuShisu"));
    // The CSV export has no main menu item: this one answers Ctrl+V itself.
    addCommand(popOutput, QStringLiteral("popCSV"), QStringLiteral("CSVファイルの書き出し(&V)..."),
               QStringLiteral("Ctrl+V"), true);
    auto* bar1 = popOutput->addSeparator();
    bar1->setObjectName(QStringLiteral("popBar1"));
    bar1->setVisible(false);
    auto* popBrimfast = addCommand(popOutput, QStringLiteral("popBrimfast"),
                                   QStringLiteral("(開発者用)Brimfast!用買い目一括ファイル(&K)..."),
                                   QStringLiteral("Ctrl+K"), true);
    popBrimfast->setVisible(false);
    relay(popBrimfast, QStringLiteral("mnuBrimfast"));
    auto* popHtml = addCommand(popOutput, QStringLiteral("popHtml"),
                               QStringLiteral("(開発者用)メルマガ用HTMLを出力(&H)..."),
                               QStringLiteral("Ctrl+H"), false);
    popHtml->setVisible(false);
    relay(popHtml, QStringLiteral("mnuHtml"));

    // pop3: help and web pages.
    auto* pop3 = new QMenu(this);
    pop3->setObjectName(QStringLiteral("pop3"));
    relay(addCommand(pop3, QStringLiteral("popHelp"), QStringLiteral("ヘルプを表示(&H)"),
                     QStringLiteral("F1"), false),
          QStringLiteral("mnuHelp"));
    auto* home = pop3->addMenu(QStringLiteral("ホームページ(&H)..."));
    home->setObjectName(QStringLiteral("popHomePage"));
    auto* url1 = addCommand(home, QStringLiteral("popURL1"),
                            QStringLiteral("ソフトの購入・サポート(&S)"), QString(), false);
    auto* url2 = addCommand(home, QStringLiteral("popURL2"), QStringLiteral("CorvaneOnLine(&K)"),
                            QString(), false);
    addCommand(pop3, QStringLiteral("popVersion"), QStringLiteral("バージョン情報(&A)..."),
               QString(), false);
    connect(url1, &QAction::triggered, this, [this] { openUrl(QString::fromLatin1(kSupportUrl)); });
    connect(url2, &QAction::triggered, this,
            [this] { openUrl(QString::fromLatin1(kDataServiceUrl)); });

    // popGrid: two or three past races, and the automatic window size.
    auto* popGrid = new QMenu(this);
    popGrid->setObjectName(QStringLiteral("popGrid"));
    auto* pop2Sou = addCommand(popGrid, QStringLiteral("pop2Sou"),
                               QStringLiteral("2走前まで表示する(&T)"), QString(), false);
    auto* pop3Sou = addCommand(popGrid, QStringLiteral("pop3Sou"),
                               QStringLiteral("3走前まで表示する(&H)"), QString(), false);
    popGrid->addSeparator();
    auto* popResize =
        addCommand(popGrid, QStringLiteral("popResize"),
                   QStringLiteral("予想時にウインドウを自動リサイズ(&R)"), QString(), false);
    auto* group = new QActionGroup(this);
    for (QAction* a : {pop2Sou, pop3Sou}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    popResize->setCheckable(true);
    connect(popGrid, &QMenu::aboutToShow, this, [this, pop2Sou, pop3Sou, popResize] {
        pop2Sou->setChecked(!showThreeRaces_);
        pop3Sou->setChecked(showThreeRaces_);
        popResize->setChecked(autoResize_);
    });
    connect(pop2Sou, &QAction::triggered, this, [this] { setShowThreeRaces(false); });
    connect(pop3Sou, &QAction::triggered, this, [this] { setShowThreeRaces(true); });
    connect(popResize, &QAction::triggered, this, [this] { setAutoResize(!autoResize_); });

    // popTools: not attached to any control; its items run the tools menu commands.
    auto* popTools = new QMenu(this);
    popTools->setObjectName(QStringLiteral("popTools"));
    relay(addCommand(popTools, QStringLiteral("popOption"), QStringLiteral("オプション(&O)..."),
                     QStringLiteral("Ctrl+T"), false),
          QStringLiteral("O1"));
    relay(addCommand(popTools, QStringLiteral("popKaime"),
                     QStringLiteral("買い目の詳細ウインドウを表示(&S)"), QStringLiteral("Ctrl+W"),
                     false),
          QStringLiteral("S2"));
    Q_UNUSED(o1);
}

void MainWindow::buildTopPanel(QWidget* panel) {
    static const char* const hints[10] = {"CNXデータをダウンロードして読み込む (Ctrl+D)",
                                          "既存のCNXデータを読み込む （Ctrl+O)",
                                          "レースの選択 (Ctrl+S)",
                                          "前のレース (Ctrl+B)",
                                          "次のレース (Ctrl+N)",
                                          "展開マップを表示 (Ctrl+M)",
                                          "人気手入力モードの切り替え (Ctrl+R)",
                                          "出力...",
                                          "単勝GAP馬一覧",
                                          "ヘルプ..."};
    int x = 4;
    for (int i = 0; i < 10; ++i) {
        auto* b = new QToolButton(panel);
        b->setObjectName(QStringLiteral("toolButton%1").arg(i));
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setIcon(toolbarIcon(i));
        b->setIconSize(QSize(36, 30));
        b->setAutoRaise(true);
        b->setGeometry(x, 3, 40, 36);
        toolButtons_[size_t(i)] = b;
        if (i == 5 || i == 6) {
            b->hide();
        } else {
            x += 42;
        }
    }
    toolButtons_[6]->setCheckable(true);
    auto trigger = [this](int i, const QString& name) {
        connect(toolButtons_[size_t(i)], &QToolButton::clicked, this, [this, name] {
            if (QAction* a = action(name)) {
                a->trigger();
            }
        });
    };
    trigger(0, QStringLiteral("D2"));
    trigger(1, QStringLiteral("D1"));
    trigger(2, QStringLiteral("S1"));
    trigger(3, QStringLiteral("P1"));
    trigger(4, QStringLiteral("N5"));
    trigger(5, QStringLiteral("mnuMap"));
    trigger(6, QStringLiteral("N10"));
    connect(toolButtons_[7], &QToolButton::clicked, this,
            [this] { menu(QStringLiteral("popOutput"))->popup(QCursor::pos()); });
    // Tool button 8 (gap map) is wired by the gap map window's owner.
    connect(toolButtons_[9], &QToolButton::clicked, this,
            [this] { menu(QStringLiteral("pop3"))->popup(QCursor::pos()); });

    auto* link = new QToolButton(panel);
    link->setObjectName(QStringLiteral("homePageLink"));
    link->setToolTip(QStringLiteral("Velmarのホームページを表示"));
    link->setIcon(homePageIcon());
    link->setIconSize(QSize(72, 30));
    link->setAutoRaise(true);
    link->setGeometry(x + 6, 3, 78, 36);
    link->setCursor(Qt::PointingHandCursor);
    connect(link, &QToolButton::clicked, this,
            [this] { openUrl(QString::fromLatin1(kProductUrl)); });

    for (int i = 0; i < 4; ++i) {
        auto* img = new QLabel(panel);
        img->setObjectName(QStringLiteral("patternLight%1").arg(i));
        img->setGeometry(x + 96 + i * 50, 10, 48, 22);
        img->setPixmap(patternImage(i, false));
        patternLights_[size_t(i)] = img;
    }

    title1Label_ = new QLabel(panel);
    title1Label_->setObjectName(QStringLiteral("title1Label"));
    title1Label_->setGeometry(8, 44, 484, 24);
    QFont titleFont = widgets::gridFont(16);
    titleFont.setBold(true);
    title1Label_->setFont(titleFont);
    title1Label_->setStyleSheet(QStringLiteral("color: #5A2D00;"));
    title2Label_ = new QLabel(panel);
    title2Label_->setObjectName(QStringLiteral("title2Label"));
    title2Label_->setGeometry(8, 72, 484, 20);
    title2Label_->setFont(widgets::gridFont(12));
    for (QLabel* l : {title1Label_, title2Label_}) {
        l->setTextFormat(Qt::PlainText);
    }

    // The bet panel: quinella, trio and trifecta side by side, a title over
    // two lines each.
    static const int groupX[3] = {497, 631, 765};
    for (int g = 0; g < 4; ++g) {
        auto* frame = new QFrame(panel);
        frame->setObjectName(QStringLiteral("betFrame%1").arg(g));
        frame->setStyleSheet(QStringLiteral("QFrame { background: #FFFBEF; border: 1px solid "
                                            "#E8C77A; border-radius: 3px; }"));
        if (g < 3) {
            frame->setGeometry(groupX[g] - 3, 42, 134, 55);
        }
        frame->hide();
        betFrames_[size_t(g)] = frame;
    }
    for (int i = 0; i < 19; ++i) {
        auto* l = new QLabel(panel);
        l->setObjectName(QStringLiteral("betLabel%1").arg(i));
        l->setTextFormat(Qt::PlainText);
        l->setFont(widgets::gridFont(11));
        const int g = i / 5;
        const int line = i % 5;
        if (g < 3 && line < 3) {
            l->setGeometry(groupX[g], 44 + line * 17, 133, 16);
            if (line == 0) {
                QFont bold = widgets::gridFont(11);
                bold.setBold(true);
                l->setFont(bold);
                l->setStyleSheet(QStringLiteral("color: #A03000;"));
            }
        }
        l->hide();
        betLabels_[size_t(i)] = l;
    }
}

void MainWindow::buildGrid() {
    grid_ = new widgets::MarkupGrid(this);
    grid_->setObjectName(QStringLiteral("raceGrid"));
    grid_->setColumnCount(engine::kGridColumns);
    const auto& headers = engine::gridHeaders();
    for (int c = 0; c < engine::kGridColumns; ++c) {
        grid_->setHeaderText(c, qs(headers[size_t(c)]));
    }
    grid_->setColumnWidths(kInitialWidths);
    grid_->setHeaderHeight(engine::kGridHeaderHeight);
    grid_->setDataRowHeight(engine::kGridRowHeight);
    grid_->setHeaderGradient(QColor(0xFF, 0xED, 0xA7), QColor(0xFB, 0xB0, 0x26));
    grid_->setSortMarker(1, true);
    grid_->headerHintHook = [](int col) {
        const auto& hints = engine::gridHeaderHints();
        return col >= 0 && col < engine::kGridColumns ? qs(hints[size_t(col)]) : QString();
    };
    // The main grid never sorts itself: header clicks go through the sort table.
    grid_->canSortHook = [](int) { return false; };
    grid_->alignmentHook = [](int row, int) -> Qt::Alignment {
        return row < 0 ? (Qt::AlignHCenter | Qt::AlignVCenter) : Qt::AlignVCenter;
    };
    grid_->cellStyleHook = [this](int row, int col) {
        widgets::CellStyle style;
        if (const engine::GridCell* c = predictedCell(row, col)) {
            style.background = QColor(qs(c->background));
            style.font = QColor(qs(c->fontColor));
        }
        return style;
    };
    grid_->cellBorderHook = [this](int row, int col) {
        widgets::CellBorder border;
        if (const engine::GridCell* c = predictedCell(row, col); c && c->rightBorderWidth > 0) {
            border.right = true;
            border.width = c->rightBorderWidth;
            border.color = QColor(qs(c->rightBorderColor));
        }
        return border;
    };
    grid_->editorItemsHook = [this](int, int col) -> std::optional<QStringList> {
        if (col != engine::kUserOddsColumn || !prediction_) {
            return std::nullopt;
        }
        QStringList items;
        for (const auto& item : engine::userOddsItems(grid_->rowCount())) {
            items << qs(item);
        }
        return items;
    };
    connect(grid_, &widgets::MarkupGrid::headerClicked, this, &MainWindow::headerClick);
    connect(grid_, &widgets::MarkupGrid::anchorClicked, this,
            [this](int, int, const QString& value) { showDetail(value.toInt(), true); });
    connect(grid_, &widgets::MarkupGrid::comboChanged, this, &MainWindow::onComboChanged);
    connect(grid_, &widgets::MarkupGrid::contextMenuRequestedAt, this,
            [this](const QPoint& at) { menu(QStringLiteral("popGrid"))->popup(at); });
    // Hidden until the first prediction.
    grid_->hide();
}

void MainWindow::buildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    captionStatus_ = new QLabel(QStringLiteral("Velmar"), bar);
    captionStatus_->setObjectName(QStringLiteral("captionStatus"));
    captionStatus_->setMinimumWidth(120);
    sortStatus_ = new QLabel(bar);
    sortStatus_->setObjectName(QStringLiteral("sortStatus"));
    sortStatus_->setMinimumWidth(160);
    progressGauge_ = new QProgressBar(bar);
    progressGauge_->setObjectName(QStringLiteral("progressGauge"));
    progressGauge_->setRange(0, 100);
    progressGauge_->setValue(0);
    progressGauge_->setTextVisible(false);
    progressGauge_->setFixedWidth(160);
    progressGauge_->setFixedHeight(14);
    bar->addWidget(captionStatus_);
    bar->addWidget(sortStatus_, 1);
    bar->addPermanentWidget(progressGauge_);
}

// ---------------------------------------------------------------- settings

void MainWindow::readSettings() {
    const widgets::MainWindowState start =
        mainWindowStart(widgets::Settings().mainWindow(), screenSize());
    resize(start.geometry.size());
    move(start.geometry.topLeft());
    height2_ = start.height2;
    // autoResize is still off here, so switching the display mode resizes nothing.
    setShowThreeRaces(start.showThreeRaces);
    autoResize_ = start.autoResize;
    userOddsMode_ = start.userOddsMode;
}

void MainWindow::writeSettings() {
    widgets::Settings settings;
    settings.setMainWindow(
        {QRect(pos(), size()), height2_, showThreeRaces_, autoResize_, userOddsMode_});
    settings.setPlace(widgets::PlacedWindow::Detail, detailWindow_->pos());
    settings.setPlace(widgets::PlacedWindow::BetDetail, betDetailWindow_->pos());
    settings.sync();
}

// ---------------------------------------------------------------- events

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (firstShowDone_) {
        return;
    }
    firstShowDone_ = true;
    applyUserOddsMode();
    // The rest runs once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        if (!options_.archive.isEmpty()) {
            importArchive(options_.archive);
        }
        std::error_code ec;
        if (std::filesystem::exists(data::homeFile(home_, data::kRaceFileName), ec) &&
            std::filesystem::exists(data::homeFile(home_, data::kHorseFileName), ec)) {
            if (loadDayFromHome()) {
                predictRace(0);
            }
        }
        emit startupFinished();
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    writeSettings();
    emit aboutToClose();
    if (historyStore_ && historyStore_->connected()) {
        history_ = {};
        const Status closed = historyStore_->disconnectHistory();
        if (!closed) {
            showMessage(qs(closed.error().message));
        }
    }
    detailWindow_->hide();
    betDetailWindow_->hide();
    if (help_) {
        help_->close();
    }
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // This window is never rolled up to its caption, so every height counts.
    height2_ = height();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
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
    // Only the first file counts, and only with the extension ".lzh" exactly.
    const QString path = urls.first().toLocalFile();
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot) == QLatin1String(".lzh")) {
        importArchive(path);
    }
}

void MainWindow::bringToFront() {
    if (isMinimized()) {
        showNormal();
    }
    show();
    raise();
    activateWindow();
    emit activatedBySecondStart();
}

// ---------------------------------------------------------------- messages

void MainWindow::beep() {
    prompts_.beep();
}

void MainWindow::showMessage(const QString& text) {
    prompts_.message(this, text);
}

bool MainWindow::confirm(const QString& text, QMessageBox::StandardButtons buttons,
                         QMessageBox::StandardButton yes) {
    return prompts_.question(this, text, buttons, yes);
}

// ---------------------------------------------------------------- race day

bool MainWindow::loadDayFromHome() {
    auto loaded = data::loadRaceDay(home_, day_);
    if (!loaded) {
        showMessage(qs(loaded.error().message));
        return false;
    }
    day_ = std::move(loaded->day);
    rebuildRaceMenu();
    return loaded->complete;
}

void MainWindow::rebuildRaceMenu() {
    QMenu* popMenu = menu(QStringLiteral("popMenu"));
    popMenu->clear();
    for (int i = 0; i < day_.raceCount; ++i) {
        QAction* item = popMenu->addAction(qs(day_.texts(i).menuCaption));
        item->setObjectName(QStringLiteral("race%1").arg(i));
        connect(item, &QAction::triggered, this, [this, i] { predictRace(i); });
    }
}

engine::PredictOptions MainWindow::predictOptions() const {
    engine::PredictOptions o;
    o.sortCode = sortCode_;
    o.showThreeRaces = showThreeRaces_;
    o.htmlMode = htmlMode_;
    o.history = history_;
    o.progressShown = progressShown_;
    const QDateTime now = QDateTime::currentDateTime();
    o.now = engine::DateTime{now.date().year(), now.date().month(), now.date().day(),
                             now.time().msecsSinceStartOfDay() / 1000};
    o.home = home_;
    return o;
}

void MainWindow::predictRace(int k) {
    auto result = engine::predictRace(day_, k, predictOptions());
    if (!result) {
        // The race shown stays as it was.
        showMessage(qs(result.error().message));
        return;
    }
    prediction_ = std::move(*result);
    currentRace_ = k;
    for (const auto& message : prediction_->messages) {
        showMessage(qs(message));
    }
    showPrediction();
    autoResizeWindow();
    refreshBetText();
    detailWindow_->setRace(&day_, &*prediction_);
    if (detailWindowShown_) {
        detailWindow_->showDetail(1, false);
    }
    emit racePredicted(k);
}

void MainWindow::fillGrid() {
    const engine::MainGrid& g = prediction_->grid;
    grid_->beginUpdate();
    grid_->setRowCount(int(g.rows.size()));
    for (int r = 0; r < int(g.rows.size()); ++r) {
        for (int c = 0; c < engine::kGridColumns; ++c) {
            grid_->setCell(r, c, qs(g.rows[size_t(r)].cells[size_t(c)].text));
        }
    }
    grid_->setSortMarker(g.sortMarkerColumn, g.sortAscending);
    grid_->endUpdate();
    sortStatus_->setText(qs(g.sortStatusText));
}

void MainWindow::showPrediction() {
    const engine::Prediction& p = *prediction_;
    title1Label_->setText(qs(p.titleText1));
    title2Label_->setText(qs(p.titleText2));
    fillGrid();
    grid_->setCurrentIndex(QModelIndex());
    grid_->scrollToTop();
    grid_->show();
    // A race without bets keeps its pattern but the indicator goes dark.
    showPattern(p.patternText.empty() ? 0 : p.racePattern);
    showBetPanel(p);
}

void MainWindow::showPattern(int pattern) {
    for (int i = 0; i < 4; ++i) {
        patternLights_[size_t(i)]->setPixmap(patternImage(i, pattern == i + 1));
        patternLights_[size_t(i)]->setProperty("lit", pattern == i + 1);
    }
}

void MainWindow::showBetPanel(const engine::Prediction& p) {
    const engine::BetPanel& panel = p.betPanel;
    // Texts are set even for hidden groups: the printed sheet reads them.
    const engine::BetPanelGroup* groups[3] = {&panel.quinella, &panel.trio, &panel.trifecta};
    for (int g = 0; g < 3; ++g) {
        betLabels_[size_t(g * 5)]->setText(qs(groups[g]->title));
        betLabels_[size_t(g * 5 + 1)]->setText(qs(groups[g]->line1));
        betLabels_[size_t(g * 5 + 2)]->setText(qs(groups[g]->line2));
    }
    // The trio lines move a few pixels in pattern 大穴.
    betLabels_[6]->move(panel.trioLine1X, betLabels_[6]->y());
    betLabels_[7]->move(panel.trioLine2X, betLabels_[7]->y());
    for (QLabel* l : betLabels_) {
        l->hide();
    }
    for (QWidget* k : betFrames_) {
        k->hide();
    }
    if (!panel.shown) {
        return;
    }
    for (int g = 0; g < 3; ++g) {
        if (!groups[g]->visible) {
            continue;
        }
        for (int line = 0; line < 3; ++line) {
            betLabels_[size_t(g * 5 + line)]->show();
        }
        betFrames_[size_t(g)]->show();
    }
}

int MainWindow::horseOfRow(int row) const {
    return engine::horseNumberOfCell(utf8(grid_->cell(row, 1)));
}

const engine::GridCell* MainWindow::predictedCell(int row, int col) const {
    if (!prediction_ || row < 0 || row >= int(prediction_->grid.rows.size()) || col < 0 ||
        col >= engine::kGridColumns) {
        return nullptr;
    }
    return &prediction_->grid.rows[size_t(row)].cells[size_t(col)];
}

// ---------------------------------------------------------------- navigation

void MainWindow::selectRace() {
    QMenu* popMenu = menu(QStringLiteral("popMenu"));
    if (popMenu->isEmpty()) {
        beep();
        return;
    }
    popMenu->popup(QCursor::pos());
}

void MainWindow::previousRace() {
    if (currentRace_ <= 0) {
        beep();
        return;
    }
    predictRace(currentRace_ - 1);
}

void MainWindow::nextRace() {
    if (currentRace_ + 1 < day_.raceCount) {
        predictRace(currentRace_ + 1);
    } else {
        beep();
    }
}

// ---------------------------------------------------------------- grid

void MainWindow::headerClick(int col) {
    if (!prediction_) {
        return;
    }
    const auto click = engine::headerClick(col, sortCode_, prediction_->favouritesRated);
    if (!click) {
        return;
    }
    engine::applySort(*prediction_, click->code, click->ascending);
    prediction_->grid.sortMarkerColumn = click->markerColumn;
    prediction_->grid.sortAscending = click->ascending;
    sortCode_ = click->code;
    fillGrid();
}

void MainWindow::setShowThreeRaces(bool on) {
    showThreeRaces_ = on;
    autoResizeWindow();
}

void MainWindow::setAutoResize(bool on) {
    autoResize_ = on;
}

void MainWindow::autoResizeWindow() {
    if (!prediction_) {
        return; // nothing shown yet: the window keeps its size
    }
    const int rows = grid_->rowCount() + 1;
    const auto size = engine::autoResizeWindow(rows, showThreeRaces_, autoResize_);
    if (!size) {
        return;
    }
    grid_->setColumnWidth(3, size->column3Width);
    resize(std::clamp(size->width, kMinWindowWidth, kMaxWindowWidth), size->height);
}

void MainWindow::showDetail(int horse, bool bringForward) {
    if (!prediction_) {
        return;
    }
    detailWindow_->setRace(&day_, &*prediction_);
    detailWindow_->showDetail(horse, bringForward);
}

// ---------------------------------------------------------------- user odds

void MainWindow::toggleUserOddsMode() {
    userOddsMode_ = !userOddsMode_;
    applyUserOddsMode();
    if (prediction_) {
        engine::updateBetSuggestions(*prediction_, day_);
        afterBetsChanged();
    }
}

void MainWindow::applyUserOddsMode() {
    grid_->setEditingEnabled(userOddsMode_);
    toolButtons_[6]->setChecked(userOddsMode_);
    action(QStringLiteral("N10"))->setCheckable(true);
    action(QStringLiteral("N10"))->setChecked(userOddsMode_);
}

void MainWindow::onComboChanged(int row, int col, int, const QString& text) {
    if (col != engine::kUserOddsColumn || !prediction_) {
        return;
    }
    const auto stored = engine::changeUserOdds(*prediction_, day_, size_t(row), utf8(text), home_);
    grid_->setCell(row, col, qs(prediction_->grid.rows[size_t(row)].cells[size_t(col)].text));
    if (!stored) {
        // The runners already hold the new ranks; only the file is missing.
        showMessage(qs(stored.error().message));
        afterBetsChanged();
        return;
    }
    if (*stored == engine::UserOddsEntry::Stored) {
        afterBetsChanged();
        emit userOddsStored(currentRace_);
    }
}

void MainWindow::afterBetsChanged() {
    const engine::Prediction& p = *prediction_;
    for (size_t r = 0; r < p.grid.rows.size(); ++r) {
        grid_->setCell(int(r), 11, qs(p.grid.rows[r].cells[11].text));
    }
    // A race without bets keeps its pattern but the indicator goes dark.
    showPattern(p.patternText.empty() ? 0 : p.racePattern);
    showBetPanel(p);
    refreshBetText();
}

// ---------------------------------------------------------------- bet details

void MainWindow::refreshBetText() {
    if (!prediction_ || !betDetailWindowShown_) {
        return;
    }
    const bets::BetText text = bets::betText(*prediction_, day_.texts(currentRace_));
    betDetailWindow_->setBetText(text.title, text.lines);
}

void MainWindow::showBetDetails() {
    if (!grid_->isVisible() || !prediction_) {
        return;
    }
    if (!betDetailWindowShown_) {
        betDetailWindowShown_ = true;
        refreshBetText();
    }
    betDetailWindow_->show();
    betDetailWindow_->raise();
}

// ---------------------------------------------------------------- files

void MainWindow::openArchiveCommand() {
    const QString title = QStringLiteral("「出馬表+競走馬」または「予想オッズ」(CNX)データの選択");
    const QString filter =
        QStringLiteral("「出馬表+競走馬」(CNX)データ (*hb*.lzh *hz*.lzh *od*.lzh);;"
                       "「予想オッズ」(CNX)データ (j*.lzh vd3_jb*.lzh)");
    QString start;
    const QString dir = widgets::Settings().dataFolder().value_or(QString());
    if (!dir.isEmpty() && QFileInfo(dir).isDir()) {
        start = dir;
    }
    const QString path = prompts_.openFile(this, title, start, filter);
    if (!path.isEmpty()) {
        importArchive(path);
    }
}

MainWindow::HiddenWindows MainWindow::hideWindowsForRun() {
    HiddenWindows hidden;
    hidden.main = isVisible();
    hidden.detail = detailWindow_->isVisible();
    hidden.bet = betDetailWindow_->isVisible();
    hidden.detailEntry = detailWindow_->runnerList()->currentIndex();
    detailWindow_->hide();
    betDetailWindow_->hide();
    hide();
    return hidden;
}

void MainWindow::restoreWindowsAfterRun(const HiddenWindows& hidden) {
    if (hidden.main) {
        show();
    }
    if (hidden.detail) {
        detailWindow_->showDetail(hidden.detailEntry + 1, true);
    }
    if (hidden.bet) {
        betDetailWindowShown_ = false;
        showBetDetails();
    }
}

// ---------------------------------------------------------------- help, web

void MainWindow::showHelp() {
    if (!help_) {
        help_ = std::make_unique<QTextBrowser>();
        help_->setObjectName(QStringLiteral("helpWindow"));
        help_->setWindowTitle(QStringLiteral("Velmar ヘルプ"));
        help_->setOpenExternalLinks(false);
        help_->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
        help_->resize(640, 560);
    }
    help_->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MainWindow::openUrl(const QString& url) {
    prompts_.openUrl(url);
}

} // namespace velmar::app
