// The user-odds flow: ranks entered horse by horse go to the runners and to
// the day's .ods file once every runner has one; a file that cannot be written
// comes back as a message.

#include "session_fixture.h"

#include "data/file_io.h"
#include "data/sjis.h"
#include "engine/user_odds.h"
#include "present/race_grid.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

// The horse in grid row `row` and the text of its entry cell.
int32_t horseAt(const Session& s, int row) {
    return present::mainGrid(*s.prediction()).rows[size_t(row)].horse;
}
std::string entryCell(const Session& s, int32_t horse) {
    return present::gridRow(*s.prediction(), horse).cells[size_t(engine::Column::RIndex)].text;
}

struct Flow {
    const char* name;
    std::optional<engine::Column> sortColumn; // header clicked before the entry; none: horse order
};

void PrintTo(const Flow& flow, std::ostream* os) {
    *os << flow.name;
}

class UserOddsFlow : public SessionTest, public ::testing::WithParamInterface<Flow> {};

TEST_P(UserOddsFlow, RanksAreStoredOnceEveryRunnerHasOne) {
    writeDay(home(), "20261213", 2, 8);
    Session& s = start();
    s.toggleUserOddsMode();
    EXPECT_TRUE(s.userOddsMode());
    EXPECT_EQ(observer.take(), Events{"betsChanged"});
    if (GetParam().sortColumn) {
        s.headerClick(*GetParam().sortColumn);
        EXPECT_EQ(observer.take(), Events{"rowsSorted"});
    }
    const int n = int(s.prediction()->runners.size());
    ASSERT_EQ(n, 8);
    const data::RaceTexts& texts = s.day().texts(0);
    const auto file = data::userOddsFile(home(), texts);
    // Horse h gets rank n + 1 - h, whatever row it is in; the last entry completes the race.
    for (int r = 0; r < n; ++r) {
        const int horse = horseAt(s, r);
        EXPECT_EQ(s.changeUserOdds(horse, n + 1 - horse), Feedback{});
        EXPECT_EQ(entryCell(s, horse), present::userOddsCell(n + 1 - horse));
        if (r < n - 1) {
            EXPECT_EQ(observer.take(), Events{});
            EXPECT_FALSE(std::filesystem::exists(file));
        }
    }
    EXPECT_EQ(observer.take(), (Events{"betsChanged", "userOddsStored 0"}));
    for (int h = 1; h <= n; ++h) {
        EXPECT_EQ(s.prediction()->runners[size_t(h - 1)].oddsRank, n + 1 - h);
    }
    auto bytes = data::readFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(data::sjisToUtf8(*bytes),
              "[" + engine::userOddsSection(texts) + "]\r\nOddsRank=8,7,6,5,4,3,2,1\r\n");

    // Clearing one entry stores nothing; the mode off keeps the typed texts.
    EXPECT_EQ(s.changeUserOdds(horseAt(s, 0), 0), Feedback{});
    EXPECT_EQ(entryCell(s, horseAt(s, 0)), "");
    EXPECT_EQ(observer.take(), Events{});
    s.toggleUserOddsMode();
    EXPECT_FALSE(s.userOddsMode());
    EXPECT_EQ(observer.take(), Events{"betsChanged"});
    EXPECT_EQ(entryCell(s, horseAt(s, 1)), present::userOddsCell(n + 1 - horseAt(s, 1)));
}

INSTANTIATE_TEST_SUITE_P(Rows, UserOddsFlow,
                         ::testing::Values(Flow{"HorseOrder", std::nullopt},
                                           Flow{"SortedByQv", engine::Column::QvIndex}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, UserOddsFileThatCannotBeWrittenIsAMessage) {
    writeDay(home(), "20261213", 1, 4);
    // A file where the folder must go.
    { std::ofstream(data::userOddsFolder(home())) << "x"; }
    Session& s = start();
    const int n = int(s.prediction()->runners.size());
    for (int h = 1; h < n; ++h) {
        EXPECT_EQ(s.changeUserOdds(h, h), Feedback{});
    }
    const Feedback f = s.changeUserOdds(n, n);
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_FALSE(f.beep);
    EXPECT_EQ(f.messages[0].rfind("フォルダ ", 0), 0u) << f.messages[0];
    // The runners hold the ranks; nothing was stored.
    EXPECT_EQ(observer.take(), Events{"betsChanged"});
    for (int h = 1; h <= n; ++h) {
        EXPECT_EQ(s.prediction()->runners[size_t(h - 1)].oddsRank, h);
    }
}

TEST_F(SessionTest, UserOddsEntryOutsideTheRowsIsIgnored) {
    writeDay(home(), "20261213", 1, 4);
    Session& s = start();
    const engine::Prediction before = *s.prediction();
    EXPECT_EQ(s.changeUserOdds(0, 1), Feedback{});
    EXPECT_EQ(s.changeUserOdds(5, 1), Feedback{});
    EXPECT_EQ(*s.prediction(), before);
    EXPECT_EQ(observer.take(), Events{});
}

} // namespace
} // namespace velmar::session::test
