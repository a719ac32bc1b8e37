// Day-wide runs through the session: the exports (cancelled, failing on a
// malformed race), the gap data, the newsletter pass, and the history
// connection the runs store into. After every run the race shown before is
// shown again.

#include "session_fixture.h"

#include "bets/gap_data.h"
#include "data/file_io.h"
#include "data/lines.h"
#include "data/utf8_path.h"
#include "history/history_store.h"
#include "present/newsletter_grid.h"
#include "session/newsletter.h"
#include "support/background_process.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

// A file that cannot be read counts as empty.
std::string fileBytes(const std::filesystem::path& p) {
    auto bytes = data::readFile(p);
    return bytes ? *bytes : std::string();
}

void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::string_view line : data::splitLines(bytes)) {
        // Copies each view into its own string so the lines outlive bytes.
        lines.emplace_back(line);
    }
    return lines;
}

// Run here, and on a worker thread as the desktop runs it (the gauge then
// fed from the worker): the same file, gauge and race shown afterwards.
TEST_F(SessionTest, CancelledExportWritesTheRacesDoneAndShowsTheRaceAgain) {
    writeDay(home(), "20261213", 6, 10);
    Session& s = start();
    s.predictRace(4);
    // Events from the prediction are dropped so only those of the run are checked.
    observer.take();
    std::string here;
    // The bytes of the first pass are kept in here, and the worker pass must write the same bytes.
    for (const bool onWorker : {false, true}) {
        SCOPED_TRACE(onWorker ? "on a worker" : "here");
        RecordingRunHost run;
        run.session = &s;
        run.onWorker = onWorker;
        run.abortAfter = 3; // the user stops the run once the third race is done
        const auto target = home() / (onWorker ? "worker.idx" : "day.idx");
        EXPECT_EQ(s.exportDay(bets::DayExportKind::Index, target, run.host()), Feedback{});
        EXPECT_EQ(run.calls, (Events{"begin", "end"}));
        EXPECT_TRUE(run.progressShownAtBegin);
        EXPECT_FALSE(s.progressShown());
        // Six races, stopped after three: the gauge shows 0 and then 1/6, 2/6 and 3/6 rounded, 17,
        // 33 and 50.
        EXPECT_EQ(run.gauge, (std::vector<int>{0, 17, 33, 50}));
        // On a worker every gauge call comes from another thread; run here, all come from the test
        // thread.
        for (const std::thread::id id : run.gaugeThreads) {
            EXPECT_EQ(id == std::this_thread::get_id(), !onWorker);
        }
        const std::string bytes = fileBytes(target);
        const std::vector<std::string> lines = crlfLines(bytes);
        // One header line plus ten lines for each of the three races done.
        ASSERT_EQ(lines.size(), size_t(1 + 3 * 10));
        EXPECT_EQ(lines.front(), "QV");
        if (onWorker) {
            EXPECT_EQ(bytes, here);
        }
        here = bytes;
        // The remembered race, shown again after the run.
        EXPECT_EQ(observer.take(), Events{"raceShown 4"});
        EXPECT_EQ(s.currentRace(), 4);
    }
}

TEST_F(SessionTest, MalformedRaceStopsTheExportAndKeepsTheFile) {
    writeDay(home(), "20261213", 6, 10);
    // RunnerCount of the fifth race is not a number.
    const auto races = data::homeFile(home(), data::kRaceFileName);
    std::vector<std::string> lines = crlfLines(fileBytes(races));
    ASSERT_GE(lines.size(), 6u);
    // Two characters at offset 336 of the fifth line become "1x"; the lines are joined back with
    // CRLF endings.
    lines[4].replace(336, 2, "1x");
    std::string joined;
    for (const auto& l : lines) {
        joined += l + "\r\n";
    }
    writeBytes(races, joined);

    Session& s = start();
    s.predictRace(1);
    observer.take();
    const auto target = home() / "day.csv";
    // The target holds earlier content that the failed export must leave as it was.
    writeBytes(target, "earlier content\r\n");
    RecordingRunHost run;
    const Feedback f = s.exportDay(bets::DayExportKind::Csv, target, run.host());
    ASSERT_EQ(f.messages.size(), 1u);
    // The message names the file line, the race and the bad value.
    EXPECT_NE(f.messages[0].find("5 行目"), std::string::npos) << f.messages[0];
    EXPECT_NE(f.messages[0].find("1x"), std::string::npos) << f.messages[0];
    EXPECT_EQ(fileBytes(target), "earlier content\r\n");
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    EXPECT_EQ(observer.take(), Events{"raceShown 1"});
}

TEST_F(SessionTest, WithoutADayNothingIsExported) {
    // With no day loaded no run begins and no file appears; writeBetFile still reports success.
    Session& s = start(false);
    RecordingRunHost run;
    EXPECT_EQ(s.exportDay(bets::DayExportKind::Csv, home() / "a.csv", run.host()), Feedback{});
    EXPECT_EQ(run.calls, Events{});
    EXPECT_FALSE(std::filesystem::exists(home() / "a.csv"));
    EXPECT_TRUE(s.writeBetFile(home() / "a.kmi"));
    EXPECT_FALSE(std::filesystem::exists(home() / "a.kmi"));
}

TEST_F(SessionTest, GapDataAreCreatedBehindARun) {
    writeDay(home(), "20261213", 12, 16, 5);
    Session& s = start();
    s.predictRace(2);
    observer.take();
    const auto file = s.gapFile();
    ASSERT_TRUE(file);
    // The gap file is named from the day as yymmdd: 20261213 gives 261213.gap.
    EXPECT_EQ(*file, data::gapFolder(home()) / "261213.gap");
    EXPECT_EQ(s.gapDataQuestion(),
              "2026年12月13日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？");
    RecordingRunHost run;
    EXPECT_EQ(s.createGapData(*file, run.host()), Feedback{});
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    // The gauge ends at 100 once every race is done.
    EXPECT_EQ(run.gauge.back(), 100);
    EXPECT_FALSE(crlfLines(fileBytes(*file)).empty());
    EXPECT_EQ(observer.take(), Events{"raceShown 2"});
}

TEST_F(SessionTest, GapDataNeedTheOddsOfTheDay) {
    writeDay(home(), "20261213", 2, 8);
    // Odds from another day make the creation refuse before any run starts: no file, no run calls,
    // and no race shown again.
    useOddsOfAnotherDay();
    Session& s = start();
    RecordingRunHost run;
    const auto file = s.gapFile();
    ASSERT_TRUE(file);
    EXPECT_EQ(s.createGapData(*file, run.host()),
              Feedback::ofMessage(bets::kOddsNotSameDayMessage));
    EXPECT_EQ(run.calls, Events{});
    EXPECT_FALSE(std::filesystem::exists(*file));
    EXPECT_EQ(observer.take(), Events{});
}

TEST_F(SessionTest, NewsletterPassWritesThePageAndPredictsTheRaceShownInHtmlMode) {
    writeDay(home(), "20261213", 6, 10);
    Session& s = start();
    s.predictRace(3);
    observer.take();
    const auto workFile = data::homeFile(home(), "tk.tmp");
    // A leftover work file that the pass must remove.
    writeBytes(workFile, "x");
    const auto folder = home() / "メルマガ";
    std::filesystem::create_directory(folder);
    const auto page = folder / "20261213.html";
    EXPECT_EQ(s.newsletterFile(folder), page);
    RecordingRunHost run;
    EXPECT_EQ(s.newsletterPass(folder, run.host()),
              Feedback::ofMessage("メルマガ用HTMLを書き出しました。\r\n" + data::utf8Of(page)));
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    // The gauge moves race by race.
    EXPECT_EQ(run.gauge, (std::vector<int>{0, 17, 33, 50, 67, 83, 100, 100}));
    const std::string html = fileBytes(page);
    EXPECT_EQ(html.rfind("<!DOCTYPE html>\n", 0), 0u);
    // Each of the six races has a section with anchor a1 to a6.
    for (int k = 0; k < 6; ++k) {
        EXPECT_NE(html.find("<section class=\"race\" id=\"a" + std::to_string(k + 1) + "\">"),
                  std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(workFile));
    EXPECT_EQ(observer.take(), Events{"raceShown 3"});
    // The newsletter rows of the race shown.
    EXPECT_EQ(present::newsletterGrid(*s.prediction()).rows.size(), 10u);
}

// A stopped pass and a failed write leave no page and an earlier one as it
// was; the race shown is shown again all the same.
TEST_F(SessionTest, NewsletterPassStoppedOrFailingWritesNothing) {
    writeDay(home(), "20261213", 6, 10);
    Session& s = start();
    s.predictRace(2);
    const auto page = s.newsletterFile(home());
    struct Case {
        const char* name;
        int abortAfter;
        bool targetIsFolder;
        std::string message; // its start
        std::vector<int> gauge;
    };
    for (const Case& c : {
             Case{"stopped after three races",
                  3,
                  false,
                  "中断しました。ファイルは書き出していません。",
                  {0, 17, 33, 50}},
             Case{"stopped before the first race",
                  0,
                  false,
                  "中断しました。ファイルは書き出していません。",
                  {0}},
             Case{"the page's name is taken by a folder",
                  -1,
                  true,
                  "ファイルを書き込めません: ",
                  {0, 17, 33, 50, 67, 83, 100, 100}},
         }) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh page: removed, then made a folder or a file holding
        // "earlier".
        std::filesystem::remove_all(page);
        if (c.targetIsFolder) {
            std::filesystem::create_directory(page);
        } else {
            writeBytes(page, "earlier");
        }
        observer.take();
        RecordingRunHost run;
        // -1 lets the run go to the end, as its full gauge shows; 0 stops it at once, leaving only
        // the first gauge value.
        run.abortAfter = c.abortAfter;
        const Feedback told = s.newsletterPass(home(), run.host());
        ASSERT_EQ(told.messages.size(), 1u);
        // The write failure text goes on after the expected start, so only a prefix is compared.
        EXPECT_EQ(told.messages[0].rfind(c.message, 0), 0u) << told.messages[0];
        EXPECT_EQ(run.gauge, c.gauge);
        if (c.targetIsFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(page));
        } else {
            EXPECT_EQ(fileBytes(page), "earlier");
        }
        // No temporary file may remain in home after a stopped or failed pass.
        EXPECT_EQ(velmar::testing::leftoverTemporaries(home()),
                  std::vector<std::filesystem::path>{});
        EXPECT_EQ(observer.take(), Events{"raceShown 2"});
    }
}

TEST_F(SessionTest, NewsletterListsGroupTheRacesByVenue) {
    writeDay(home(), "20261213", 36, 8);
    Session& s = start();
    // 36 races form three venues of twelve; labels are a letter per venue and the race's place in
    // it, so venue 1's fifth race is b5.
    const NewsletterLists lists = newsletterLists(s.day());
    ASSERT_EQ(lists.venues.size(), 3u);
    for (size_t v = 0; v < 3; ++v) {
        SCOPED_TRACE(lists.venues[v]);
        ASSERT_EQ(lists.races[v].size(), 12u);
        for (size_t i = 0; i < 12; ++i) {
            const data::RaceTexts& t = s.day().texts(int(v * 12 + i));
            EXPECT_EQ(t.venueLabel, lists.venues[v]);
            EXPECT_EQ(lists.races[v][i], t.conditionNameText);
            EXPECT_EQ(lists.labels[v][i], std::string(1, char('a' + v)) + std::to_string(i + 1));
        }
    }
    // An empty day gives empty lists.
    EXPECT_EQ(newsletterLists(data::RaceDay{}), NewsletterLists{});
}

TEST_F(SessionTest, HistoryIsConnectedForPredictionsAndStoredByGapData) {
    writeDay(home(), "20261213", 4, 8);
    Session& s = start();
    // Connecting creates the history database in home and turns on the history option for
    // predictions.
    ASSERT_TRUE(s.connectHistory()) << "embedded Firebird under FIREBIRD_LOCK";
    EXPECT_TRUE(s.historyConnected());
    EXPECT_TRUE(s.predictOptions().history);
    EXPECT_TRUE(std::filesystem::exists(data::historyDatabasePath(home())));
    RecordingRunHost run;
    // Creating gap data stores the races' rows in the history.
    EXPECT_EQ(s.createGapData(*s.gapFile(), run.host()), Feedback{});
    const int32_t horse = s.prediction()->runners[0].horseCode;
    EXPECT_TRUE(s.disconnectHistory());
    EXPECT_FALSE(s.historyConnected());
    EXPECT_FALSE(s.predictOptions().history);
    EXPECT_TRUE(s.disconnectHistory()); // again: nothing to do

    // The rows of race 0 went into the history.
    history::HistoryStore store;
    // A separate store opens the database again to show the rows were written; the horse from race
    // 0 has one row dated on the day.
    ASSERT_TRUE(
        store.connectHistory(history::HistoryLocation{home(), {}, history::kHistoryPassword}));
    auto rows = store.fetchHorseHistory(horse);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ((*rows)[0].ymd, 20261213);
    EXPECT_TRUE(store.disconnectHistory());
}

} // namespace
} // namespace velmar::session::test
