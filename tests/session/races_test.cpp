// The session's races: the day at start, navigation with its beeps at both
// ends, messages coming back as data, the options of each prediction and the
// window size.

#include "session_fixture.h"

#include "engine/standard_data.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

// Three races, race 0 shown at start; each step names the command, the race expected after it and
// whether it beeps.
TEST_F(SessionTest, NavigationBeepsAtBothEnds) {
    writeDay(home(), "20261213", 3);
    Session& s = start();
    struct Step {
        const char* command;
        int race;
        bool beep;
    };
    const Step steps[] = {{"previous", 0, true}, {"next", 1, false},     {"next", 2, false},
                          {"next", 2, true},     {"previous", 1, false}, {"previous", 0, false},
                          {"previous", 0, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.command) + " to " + std::to_string(step.race));
        // Any command other than "next" is taken as previous.
        const Feedback f = std::string(step.command) == "next" ? s.nextRace() : s.previousRace();
        EXPECT_EQ(f, step.beep ? Feedback::ofBeep() : Feedback{});
        EXPECT_EQ(s.currentRace(), step.race);
        ASSERT_NE(s.prediction(), nullptr);
        EXPECT_EQ(s.prediction()->raceIndex, step.race);
        EXPECT_EQ(s.prediction()->titleText1, s.day().texts(step.race).titleText1);
        // A beep shows nothing new.
        EXPECT_EQ(observer.take(),
                  step.beep ? Events{} : Events{"raceShown " + std::to_string(step.race)});
    }
    // With a race shown, selecting it gives no feedback.
    EXPECT_EQ(s.selectRace(), Feedback{});
}

TEST_F(SessionTest, WithoutADayEveryCommandDoesNothingButBeep) {
    Session& s = start(false);
    // Missing files are not a message: the day simply stays unloaded.
    EXPECT_EQ(s.openHomeDay(), Feedback{}); // no race and horse files in the home
    EXPECT_EQ(s.selectRace(), Feedback::ofBeep());
    EXPECT_EQ(s.previousRace(), Feedback::ofBeep());
    EXPECT_EQ(s.nextRace(), Feedback::ofBeep());
    // These calls return nothing; the empty event list at the end shows they changed nothing.
    s.headerClick(engine::Column::OIndex);
    s.toggleUserOddsMode();
    s.toggleUserOddsMode();
    EXPECT_EQ(s.changeUserOdds(1, 1), Feedback{});
    EXPECT_EQ(s.currentRace(), std::nullopt);
    EXPECT_EQ(s.prediction(), nullptr);
    EXPECT_EQ(s.sortCode(), engine::SortCode::Horse);
    // With no day there is no window size to give.
    EXPECT_FALSE(s.windowSize());
    EXPECT_EQ(observer.take(), Events{});
}

TEST_F(SessionTest, MessagesComeBackAsData) {
    writeDay(home(), "20261213", 3);
    Session& s = start();
    // A race that is not there: the message, the race shown stays.
    EXPECT_EQ(s.predictRace(3),
              Feedback::ofMessage("レース番号 3 はこの開催日にありません（全3レース）。"));
    EXPECT_EQ(s.currentRace(), 0);
    EXPECT_EQ(observer.take(), Events{});

    // A broken standard-data file: the race is shown, with the message.
    const data::RaceTexts& t = s.day().texts(1);
    ASSERT_TRUE(t.raceKindLabel == "芝" || t.raceKindLabel == "ダ") << "a flat race";
    const std::string kind =
        t.raceKindLabel == "ダ" ? "D" : (t.courseLayoutLabel == "外" ? "SO" : "S");
    std::string name = engine::standardDataFileName(t.venueLabel, kind, t.distanceText);
    if (!std::filesystem::exists(data::standardDataFile(home(), name))) {
        // When no SO file exists for this course, the plain S file is used instead.
        name = engine::standardDataFileName(t.venueLabel, "S", t.distanceText); // outer course
    }
    ASSERT_TRUE(std::filesystem::exists(data::standardDataFile(home(), name))) << name;
    {
        std::ofstream f(data::standardDataFile(home(), name), std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 8; ++i) {
            // Eight nibble-swapped lines of three numbers replace the file, content the session
            // reports as invalid.
            f << engine::swapNibbles("1,2,3\r\n");
        }
    }
    EXPECT_EQ(s.nextRace(), Feedback::ofMessage(name + "が不正です。処理を中止します。"));
    EXPECT_EQ(s.currentRace(), 1);
    // The race is still shown and notified; the message rides along in the feedback.
    EXPECT_EQ(observer.take(), Events{"raceShown 1"});
}

TEST_F(SessionTest, AnIncompleteDayIsLoadedButNoRaceShown) {
    writeDay(home(), "20261213", 3);
    // Without the entry file the day loads but has no race to show.
    std::filesystem::remove(data::homeFile(home(), data::kEntryFileName));
    Session& s = start(false);
    EXPECT_EQ(s.openHomeDay(), Feedback{});
    EXPECT_EQ(observer.take(), Events{"dayLoaded"});
    EXPECT_EQ(s.currentRace(), std::nullopt);
    EXPECT_EQ(s.prediction(), nullptr);
}

TEST_F(SessionTest, PredictionsTakeTheSessionsOptions) {
    writeDay(home(), "20261213", 2, 10);
    Session& s = start();
    engine::PredictOptions o = s.predictOptions();
    EXPECT_EQ(o.now, fixedNow());
    EXPECT_EQ(o.home, home());
    EXPECT_EQ(o.sortCode, engine::SortCode::Horse);
    EXPECT_FALSE(o.skipHistory);
    EXPECT_FALSE(o.history); // not connected
    s.headerClick(engine::Column::QvIndex);
    // Showing progress makes predictions skip the history.
    s.setProgressShown(true);
    o = s.predictOptions();
    EXPECT_EQ(o.sortCode, engine::SortCode::QvIndex);
    EXPECT_TRUE(o.skipHistory);
}

TEST_F(SessionTest, WindowSizeFollowsTheSwitches) {
    writeDay(home(), "20261213", 1, 12);
    Session& s = start();
    EXPECT_FALSE(s.windowSize()); // auto-resize off
    s.setAutoResize(true);
    // 12 rows and the header.
    EXPECT_EQ(s.windowSize(), (present::WindowSize{947, 13 * 41 + 150, 0}));
    s.setShowThreeRaces(true);
    // The three-race panel widens the window by its 228, from 947 to 1175.
    EXPECT_EQ(s.windowSize(), (present::WindowSize{1175, 13 * 41 + 150, 228}));
}

} // namespace
} // namespace velmar::session::test
