// The review window over a small generated season imported day by day into
// a real history: Ctrl+E and the tool button open it, it shows the tables and
// bars of the figures the history gives for its period, its CSV file holds the
// same tables, and without a history it says that nothing is recorded.

#include "app_fixture.h"
#include "support/files.h"

#include "app/output_commands.h"
#include "bets/review_report.h"
#include "history/history_store.h"
#include "tools/season.h"
#include "tools/season_files.h"
#include "views/review_window.h"
#include "widgets/export_file_chooser.h"

#include <QCalendarWidget>
#include <QSignalSpy>

#include <fstream>

using namespace velmar;
using namespace velmar::apptest;

namespace {

int32_t ymd(const std::string& date) {
    return std::stoi(date);
}

// The figures of a period as the history gives them, through a connection of the test's own.
bets::ReviewFigures historyFigures(const std::filesystem::path& home,
                                   const bets::ReviewRange& range) {
    history::HistoryStore store;
    if (!store.connectHistory({home, {}, history::kHistoryPassword})) {
        return {};
    }
    auto figures = bets::reviewFigures(store, range);
    (void)store.disconnectHistory();
    return figures ? *figures : bets::ReviewFigures{};
}

views::ReviewWindow* reviewWindow(app::MainWindow& w) {
    return w.findChild<views::ReviewWindow*>();
}

// Every cell of the window's tables against the tables of `figures`.
void compareTables(views::ReviewWindow& window, const bets::ReviewFigures& figures) {
    const std::vector<bets::ReviewTable> expected = bets::reviewTables(figures);
    const std::vector<QTableWidget*> shown = window.tables();
    QCOMPARE(shown.size(), expected.size());
    for (size_t t = 0; t < expected.size(); ++t) {
        const bets::ReviewTable& e = expected[t];
        QTableWidget* grid = shown[t];
        QCOMPARE(grid->property("titleLabel").value<QLabel*>()->text(), qs(e.title));
        QCOMPARE(grid->columnCount(), int(e.headers.size()));
        for (size_t c = 0; c < e.headers.size(); ++c) {
            QCOMPARE(grid->horizontalHeaderItem(int(c))->text(), qs(e.headers[c]));
        }
        QCOMPARE(grid->rowCount(), int(e.rows.size()));
        for (size_t r = 0; r < e.rows.size(); ++r) {
            for (size_t c = 0; c < e.rows[r].size(); ++c) {
                QCOMPARE(grid->item(int(r), int(c))->text(), qs(e.rows[r][c]));
            }
        }
    }
}

} // namespace

class ReviewWindowTest : public QObject, private WindowFixture {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();

    void reviewBarsOfFigures();
    void showsTheRecordedSeason();
    void withoutHistoryNothingIsRecorded();
};

// The home is a folder of the fixture's, beside the archives.
void ReviewWindowTest::init() {
    resetFixture();
    home_ = pathOf(homeDir_->path()) / "home";
    std::filesystem::create_directories(home_ / "Data");
}

void ReviewWindowTest::cleanup() {
    homeDir_.reset();
}

// The bars: win and top-3 rates of the runners with a known result, per mark
// then per R rank; a line without a known result has no bar.
void ReviewWindowTest::reviewBarsOfFigures() {
    bets::ReviewFigures f;
    f.marks[0] = {10, 8, 2, 3, 6};     // ◎
    f.marks[4] = {12, 0, 0, 0, 0};     // ×: nothing known
    f.ratingRank[2] = {4, 4, 1, 1, 4}; // R3
    const std::vector<views::ReviewBar> bars = views::reviewBars(f);
    const QStringList labels = {"◎", "○", "▲", "△", "×", "R1", "R2", "R3"};
    QCOMPARE(int(bars.size()), labels.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        QCOMPARE(bars[i].label, labels[int(i)]);
    }
    QCOMPARE(bars[0].winRate, std::optional<double>(25.0));
    QCOMPARE(bars[0].top3Rate, std::optional<double>(75.0));
    QCOMPARE(bars[4].winRate, std::nullopt);
    QCOMPARE(bars[4].top3Rate, std::nullopt);
    QCOMPARE(bars[7].winRate, std::optional<double>(25.0));
    QCOMPARE(bars[7].top3Rate, std::optional<double>(100.0));
}

void ReviewWindowTest::showsTheRecordedSeason() {
    tools::SeasonOptions options;
    options.from = "20270102";
    options.days = 3;
    options.races = 4;
    options.runners = 8;
    options.seed = 3;
    const tools::GeneratedSeason season = tools::generateSeason(options);
    QCOMPARE(season.days.size(), size_t(3));
    const auto archives = pathOf(homeDir_->path()) / "archives";
    std::filesystem::create_directories(archives);

    app::MainWindowOptions windowOptions;
    windowOptions.home = home_;
    windowOptions.connectHistory = true;
    app::MainWindow w(windowOptions, prompts_);
    new app::OutputCommands(w);
    w.show();
    QTRY_VERIFY(w.session().historyConnected());
    for (const tools::SeasonDay& day : season.days) {
        auto written = tools::writeSeasonDay(archives, day, tools::Generation::Vd2, true);
        QVERIFY(written && !written->empty());
        QVERIFY(tools::writeStandardData(home_ / "Data", day.card, options.seed).ok());
        w.importArchive(pathText(written->front()));
    }
    QVERIFY2(prompts_.messages.isEmpty(), qPrintable(prompts_.messages.join('\n')));

    // Ctrl+E opens the window on the whole season.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(!reviewWindow(w));
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);
    views::ReviewWindow* review = reviewWindow(w);
    QVERIFY(review);
    QVERIFY(review->isVisible());
    QCOMPARE(review->windowTitle(), QStringLiteral("成績検証"));
    QCOMPARE(review->range().from, 0);
    QCOMPARE(review->range().to, 0);
    QTRY_VERIFY(!review->busy());
    const bets::ReviewFigures all = historyFigures(home_, {});
    // Results of the first days came with the later ones.
    QVERIFY(all.races > 0);
    QVERIFY(all.known > 0);
    QCOMPARE(all.from, ymd(season.days.front().card.date));
    QCOMPARE(all.to, ymd(season.days.back().card.date));
    QVERIFY(review->figures());
    QCOMPARE(*review->figures(), all);
    compareTables(*review, all);
    QCOMPARE(review->chart()->bars(), views::reviewBars(all));
    QCOMPARE(review->statusLabel()->text(), qs(bets::reviewPeriodText(all)));

    // One day: the figures of that day only.
    const int32_t second = ymd(season.days[1].card.date);
    review->setRange({second, second});
    QSignalSpy shown(review, &views::ReviewWindow::figuresShown);
    review->findChild<QPushButton*>(QStringLiteral("refreshButton"))->click();
    QTRY_COMPARE(shown.count(), 1);
    const bets::ReviewFigures one = historyFigures(home_, {second, second});
    QVERIFY(one.races > 0 && one.races < all.races);
    QCOMPARE(*review->figures(), one);
    compareTables(*review, one);
    QCOMPARE(review->chart()->bars(), views::reviewBars(one));

    // CSV: the tables as the core writes them; an existing file is replaced
    // only when the user agrees.
    const auto csv = home_ / "review.csv";
    const auto reference = home_ / "reference.csv";
    QVERIFY(bets::writeReviewCsv(reference, one).ok());
    prompts_.saveAnswers << pathText(csv);
    review->exportButton()->click();
    QCOMPARE(prompts_.saveRequests.size(), 1);
    QCOMPARE(prompts_.saveRequests[0].filter, QStringLiteral("CSVファイル(*.csv)"));
    // Named after the period.
    QVERIFY2(
        prompts_.saveRequests[0].start.endsWith(QStringLiteral("成績検証_%1-%1.csv").arg(second)),
        qPrintable(prompts_.saveRequests[0].start));
    QCOMPARE(testing::readBytes(csv), testing::readBytes(reference));
    QVERIFY(testing::readBytes(csv).find("\r\n") != std::string::npos);

    review->setRange({});
    review->refresh();
    QTRY_COMPARE(shown.count(), 2);
    // The open ends' calendars start at the recorded period.
    for (QDateEdit* edit : {review->fromEdit(), review->toEdit()}) {
        const int32_t recorded = edit == review->fromEdit() ? all.from : all.to;
        // Its drop-down arrow, at the right end.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
        QTRY_VERIFY(edit->calendarWidget()->isVisible());
        QCOMPARE(edit->calendarWidget()->yearShown(), recorded / 10000);
        QCOMPARE(edit->calendarWidget()->monthShown(), recorded / 100 % 100);
        QTest::keyClick(edit->calendarWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!edit->calendarWidget()->isVisible());
        QCOMPARE(edit->date(), QDate(2000, 1, 1)); // still the open end
    }
    prompts_.saveAnswers << pathText(csv);
    prompts_.answers << false;
    review->exportButton()->click();
    QCOMPARE(prompts_.questions, QStringList{QString::fromUtf8(widgets::kOverwriteQuestion)});
    QCOMPARE(testing::readBytes(csv), testing::readBytes(reference));
    prompts_.saveAnswers << pathText(csv);
    prompts_.answers << true;
    review->exportButton()->click();
    QVERIFY(bets::writeReviewCsv(reference, all).ok());
    QCOMPARE(testing::readBytes(csv), testing::readBytes(reference));
    QVERIFY(prompts_.messages.isEmpty());

    // The tool button brings the same window back.
    review->close();
    QTRY_VERIFY(!reviewWindow(w));
    toolButton(w, 10)->click();
    QVERIFY(reviewWindow(w));
    QTRY_VERIFY(!reviewWindow(w)->busy());
    QCOMPARE(*reviewWindow(w)->figures(), all);
}

void ReviewWindowTest::withoutHistoryNothingIsRecorded() {
    auto w = makeWindow(home_, prompts_);
    new app::OutputCommands(*w);
    w->show();
    w->action(app::Command::Review)->trigger();
    views::ReviewWindow* review = reviewWindow(*w);
    QVERIFY(review);
    QTRY_VERIFY(!review->busy());
    QVERIFY(!review->figures());
    QCOMPARE(review->statusLabel()->text(), QString::fromUtf8(bets::kNothingRecordedText));
    QVERIFY(review->tables().empty());
    QVERIFY(review->chart()->bars().empty());
    QVERIFY(!review->exportButton()->isEnabled());
}

QTEST_MAIN(ReviewWindowTest)
#include "review_window_test.moc"
