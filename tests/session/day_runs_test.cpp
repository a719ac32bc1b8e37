// Day-wide runs through the session: the exports (cancelled, failing on a
// malformed race), the gap data, the newsletter pass, and the history
// connection the runs store into. After every run the race shown before is
// shown again.

#include "session_fixture.h"

#include "bets/gap_data.h"
#include "data/file_io.h"
#include "data/lines.h"
#include "history/history_store.h"
#include "present/newsletter_grid.h"
#include "session/newsletter.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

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
        lines.emplace_back(line);
    }
    return lines;
}

TEST_F(SessionTest, CancelledExportWritesTheRacesDoneAndShowsTheRaceAgain) {
    writeDay(home(), "20261213", 6, 10);
    Session& s = start();
    s.predictRace(4);
    observer.take();
    RecordingRunHost run;
    run.session = &s;
    run.abortAfter = 3; // the user stops the run once the third race is done
    const auto target = home() / "day.idx";
    EXPECT_EQ(s.exportDay(bets::DayExportKind::Index, target, run.host()), Feedback{});
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    EXPECT_TRUE(run.progressShownAtBegin);
    EXPECT_FALSE(s.progressShown());
    EXPECT_EQ(run.gauge, (std::vector<int>{0, 17, 33, 50}));
    const std::vector<std::string> lines = crlfLines(fileBytes(target));
    ASSERT_EQ(lines.size(), size_t(1 + 3 * 10));
    EXPECT_EQ(lines.front(), "QV");
    // The remembered race, shown again after the run.
    EXPECT_EQ(observer.take(), Events{"raceShown 4"});
    EXPECT_EQ(s.currentRace(), 4);
}

TEST_F(SessionTest, MalformedRaceStopsTheExportAndKeepsTheFile) {
    writeDay(home(), "20261213", 6, 10);
    // RunnerCount of the fifth race is not a number.
    const auto races = data::homeFile(home(), data::kRaceFileName);
    std::vector<std::string> lines = crlfLines(fileBytes(races));
    ASSERT_GE(lines.size(), 6u);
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
    EXPECT_EQ(*file, data::gapFolder(home()) / "261213.gap");
    EXPECT_EQ(s.gapDataQuestion(),
              "2026年12月13日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？");
    RecordingRunHost run;
    EXPECT_EQ(s.createGapData(*file, run.host()), Feedback{});
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    EXPECT_EQ(run.gauge.back(), 100);
    EXPECT_FALSE(crlfLines(fileBytes(*file)).empty());
    EXPECT_EQ(observer.take(), Events{"raceShown 2"});
}

TEST_F(SessionTest, GapDataNeedTheOddsOfTheDay) {
    writeDay(home(), "20261213", 2, 8);
    // The odds of another day.
    velmar::testing::TempDir other("velmar-other-day");
    writeDay(other.path(), "20261220", 2, 8);
    std::filesystem::copy_file(data::homeFile(other.path(), data::kOddsFileName),
                               data::homeFile(home(), data::kOddsFileName),
                               std::filesystem::copy_options::overwrite_existing);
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

TEST_F(SessionTest, NewsletterPassPredictsTheRaceShownInHtmlMode) {
    writeDay(home(), "20261213", 6, 10);
    Session& s = start();
    s.predictRace(3);
    observer.take();
    const auto workFile = data::homeFile(home(), "tk.tmp");
    writeBytes(workFile, "x");
    RecordingRunHost run;
    EXPECT_EQ(s.newsletterPass(run.host()), Feedback{});
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    EXPECT_EQ(run.gauge, std::vector<int>{100});
    EXPECT_FALSE(std::filesystem::exists(workFile));
    EXPECT_EQ(observer.take(), Events{"raceShown 3"});
    // The newsletter rows of the race shown.
    EXPECT_EQ(present::newsletterGrid(*s.prediction()).rows.size(), 10u);
}

TEST_F(SessionTest, NewsletterListsGroupTheRacesByVenue) {
    writeDay(home(), "20261213", 36, 8);
    Session& s = start();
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
    EXPECT_EQ(newsletterLists(data::RaceDay{}), NewsletterLists{});
}

TEST_F(SessionTest, HistoryIsConnectedForPredictionsAndStoredByGapData) {
    writeDay(home(), "20261213", 4, 8);
    Session& s = start();
    ASSERT_TRUE(s.connectHistory()) << "embedded Firebird under FIREBIRD_LOCK";
    EXPECT_TRUE(s.historyConnected());
    EXPECT_TRUE(s.predictOptions().history);
    EXPECT_TRUE(std::filesystem::exists(data::historyDatabasePath(home())));
    RecordingRunHost run;
    EXPECT_EQ(s.createGapData(*s.gapFile(), run.host()), Feedback{});
    const int32_t horse = s.prediction()->runners[0].horseCode;
    EXPECT_TRUE(s.disconnectHistory());
    EXPECT_FALSE(s.historyConnected());
    EXPECT_FALSE(s.predictOptions().history);
    EXPECT_TRUE(s.disconnectHistory()); // again: nothing to do

    // The rows of race 0 went into the history.
    history::HistoryStore store;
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
