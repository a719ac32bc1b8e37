// The import as the session sequences it: extraction, the day's gap data
// created once behind a day-wide run, race 0 shown; a failure keeps the day
// and the race shown.

#include "session_fixture.h"

#include "bets/review_record.h"
#include "data/import.h"
#include "history/firebird.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

// Fixture for importing one generated day: two archives for 20261213 (index 0 the race card, index
// 1 odds only) and that day's standard data already in the home.
class ImportTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Two archives are asked for; the ASSERT below stops the test before its body if either is
        // missing.
        archives_ = writeArchives(archiveDir_.path(), "20261213", 2);
        ASSERT_EQ(archives_.size(), 2u);
        // Standard data for the imported day's courses: the same day written loose.
        writeDay(scratch_.path(), "20261213", 2, 0, 9);
        // Copying the loose day's data folder over the home's gives the imported courses their
        // standard data without the race and horse files of a loaded day.
        std::filesystem::copy(data::dataFolder(scratch_.path()), data::dataFolder(home()),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    // The import with a recording host; the extraction gauge is kept too.
    Result<Feedback> import(Session& s, const std::filesystem::path& archive) {
        // A fresh recorder per import, so calls and gauge hold only this import's run; the session
        // pointer lets begin read whether progress is shown.
        run = RecordingRunHost{};
        run.session = &s;
        extraction.clear();
        ImportHost host;
        host.progress = [this](int percent) { extraction.push_back(percent); };
        // The gap-data host captures the member `run`, which outlives the import call.
        host.gapData = run.host();
        return s.importArchive(archive, host);
    }

    const std::filesystem::path& raceCard() const { return archives_[0]; }
    const std::filesystem::path& oddsOnly() const { return archives_[1]; }
    std::filesystem::path gapFile() const { return data::gapFolder(home()) / "261213.gap"; }

    RecordingRunHost run;
    std::vector<int> extraction;

  private:
    velmar::testing::TempDir archiveDir_{"velmar-archives"};
    velmar::testing::TempDir scratch_{"velmar-scratch"};
    std::vector<std::filesystem::path> archives_;
};

TEST_F(ImportTest, GapDataAreCreatedOnceAndRaceZeroIsShown) {
    Session& s = start(false);
    auto imported = import(s, raceCard());
    ASSERT_TRUE(imported) << imported.error().message;
    EXPECT_EQ(*imported, Feedback{});
    // Exactly one run: begin once and end once, around all the day's gap data.
    EXPECT_EQ(run.calls, (Events{"begin", "end"}));
    EXPECT_TRUE(run.progressShownAtBegin);
    // Progress is shown during the run and switched off again afterwards.
    EXPECT_FALSE(s.progressShown());
    ASSERT_FALSE(run.gauge.empty());
    EXPECT_EQ(run.gauge.back(), 100);
    ASSERT_FALSE(extraction.empty());
    // The extraction gauge ends at 0 while the run's gauge ends at 100.
    EXPECT_EQ(extraction.back(), 0);
    EXPECT_TRUE(std::filesystem::exists(gapFile()));
    EXPECT_EQ(observer.take(), (Events{"dayLoaded", "raceShown 0"}));
    EXPECT_EQ(s.currentRace(), 0);
    EXPECT_EQ(s.day().raceCount, 2);
    // rfind at position 0 returning 0 checks that the title starts with the day's date.
    EXPECT_EQ(s.prediction()->titleText2.rfind("2026年12月13日", 0), 0u);

    // The same day again: its gap data are there, no run.
    s.nextRace();
    observer.take();
    imported = import(s, raceCard());
    ASSERT_TRUE(imported);
    EXPECT_EQ(run.calls, Events{});
    EXPECT_EQ(observer.take(), (Events{"dayLoaded", "raceShown 0"}));
    EXPECT_EQ(s.currentRace(), 0);
}

// With the history connected, the results in the day's past races are stored
// for the review, each horse and date once.
TEST_F(ImportTest, TheDaysPastResultsGoToTheHistory) {
    Session& s = start(false);
    ASSERT_TRUE(s.connectHistory());
    ASSERT_TRUE(import(s, raceCard()));
    // The harvest is recomputed from the loaded day to give the number of rows the history should
    // hold.
    const size_t harvested = bets::harvestResults(s.day()).results.size();
    ASSERT_GT(harvested, 0u);
    // Disconnecting before the separate attach below leaves the session holding no connection.
    EXPECT_TRUE(s.disconnectHistory());

    history::fb::ConnectParams p;
    p.location = data::historyDatabasePath(home()).string();
    auto c = history::fb::Connection::attach(p);
    ASSERT_TRUE(c) << c.error().message;
    {
        auto t = (*c)->begin(true);
        ASSERT_TRUE(t);
        auto count = history::fb::Statement::prepare(**c, *t, "SELECT COUNT(*) FROM QV_RESULT");
        ASSERT_TRUE(count) << count.error().message;
        ASSERT_TRUE(count->open(*t));
        auto row = count->fetch();
        ASSERT_TRUE(row && *row);
        // Equal counts mean every harvested result was stored exactly once.
        EXPECT_EQ(count->intAt(0), static_cast<int64_t>(harvested));
    }
    EXPECT_TRUE((*c)->detach());
}

TEST_F(ImportTest, AFailureKeepsTheDayShown) {
    Session& s = start(false);
    ASSERT_TRUE(import(s, raceCard()));
    s.nextRace();
    observer.take();
    // Race 1's title, to prove the failed import leaves the prediction untouched.
    const std::string title = s.prediction()->titleText1;

    // Not CNX data.
    const auto junk = home() / "hz261214.lzh";
    { std::ofstream(junk, std::ios::binary) << "not an archive"; }
    auto imported = import(s, junk);
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().kind, ErrorKind::NotCnxData);
    EXPECT_EQ(imported.error().message, data::kNotCnxDataMessage);
    // Extraction fails before any gap-data run or observer notification.
    EXPECT_EQ(run.calls, Events{});
    EXPECT_EQ(observer.take(), Events{});
    EXPECT_EQ(s.currentRace(), 1);
    EXPECT_EQ(s.prediction()->titleText1, title);
}

TEST_F(ImportTest, GapDataThatCannotBeCreatedKeepTheOldDay) {
    // A regular file in place of the gap folder makes creating the gap file fail.
    std::filesystem::remove(data::gapFolder(home()));
    { std::ofstream(data::gapFolder(home())) << "a file where the folder goes"; }
    Session& s = start(false);
    auto imported = import(s, raceCard());
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().kind, ErrorKind::Io);
    EXPECT_EQ(observer.take(), Events{});
    // The session started without a day, so keeping the old day means none at all.
    EXPECT_EQ(s.day().raceCount, 0);
    EXPECT_EQ(s.currentRace(), std::nullopt);
}

TEST_F(ImportTest, OddsWithoutARaceCardShowNoRace) {
    Session& s = start(false);
    auto imported = import(s, oddsOnly());
    ASSERT_TRUE(imported) << imported.error().message;
    EXPECT_EQ(*imported, Feedback{});
    EXPECT_EQ(run.calls, Events{}); // a day without races has no gap data
    EXPECT_EQ(observer.take(), (Events{"dayLoaded", "raceCleared"}));
    EXPECT_EQ(s.prediction(), nullptr);
    EXPECT_EQ(s.currentRace(), std::nullopt);
    // With no race shown, selecting one only beeps.
    EXPECT_EQ(s.selectRace(), Feedback::ofBeep());
}

} // namespace
} // namespace velmar::session::test
