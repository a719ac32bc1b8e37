// The user-odds flow: ranks typed row by row go to the runners and to the
// day's .ods file once every row has one; a file that cannot be written
// comes back as a message.

#include "session_fixture.h"

#include "data/file_io.h"
#include "data/sjis.h"
#include "engine/user_odds.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

std::string rankItem(int rank) {
    return std::to_string(rank) + "位";
}

struct Flow {
    const char* name;
    int sortColumn; // header clicked before the entry; -1: horse order
};

void PrintTo(const Flow& flow, std::ostream* os) {
    *os << flow.name;
}

class UserOddsFlow : public SessionTest, public ::testing::WithParamInterface<Flow> {};

TEST_P(UserOddsFlow, RanksAreStoredOnceEveryRowHasOne) {
    writeDay(home(), "20261213", 2, 8);
    Session& s = start();
    s.toggleUserOddsMode();
    EXPECT_TRUE(s.userOddsMode());
    EXPECT_EQ(observer.take(), Events{"betsChanged"});
    if (GetParam().sortColumn >= 0) {
        s.headerClick(GetParam().sortColumn);
        EXPECT_EQ(observer.take(), Events{"rowsSorted"});
    }
    const int n = int(s.prediction()->grid.rows.size());
    ASSERT_EQ(n, 8);
    const data::RaceTexts& texts = s.day().texts(0);
    const auto file = data::userOddsFile(home(), texts);
    // Horse h gets rank n + 1 - h, whatever row it is in; the last entry completes the race.
    for (int r = 0; r < n; ++r) {
        const int horse = s.prediction()->grid.rows[size_t(r)].horse;
        EXPECT_EQ(s.changeUserOdds(r, rankItem(n + 1 - horse)), Feedback{});
        EXPECT_EQ(s.prediction()->grid.rows[size_t(r)].cells[engine::kUserOddsColumn].text,
                  engine::userOddsCell(rankItem(n + 1 - horse)));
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
    EXPECT_EQ(s.changeUserOdds(0, ""), Feedback{});
    EXPECT_EQ(s.prediction()->grid.rows[0].cells[engine::kUserOddsColumn].text, "");
    EXPECT_EQ(observer.take(), Events{});
    s.toggleUserOddsMode();
    EXPECT_FALSE(s.userOddsMode());
    EXPECT_EQ(observer.take(), Events{"betsChanged"});
    EXPECT_EQ(s.prediction()->grid.rows[1].cells[engine::kUserOddsColumn].text,
              engine::userOddsCell(rankItem(n + 1 - s.prediction()->grid.rows[1].horse)));
}

INSTANTIATE_TEST_SUITE_P(Rows, UserOddsFlow,
                         ::testing::Values(Flow{"HorseOrder", -1}, Flow{"SortedByQv", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, UserOddsFileThatCannotBeWrittenIsAMessage) {
    writeDay(home(), "20261213", 1, 4);
    // A file where the folder must go.
    { std::ofstream(data::userOddsFolder(home())) << "x"; }
    Session& s = start();
    const int n = int(s.prediction()->grid.rows.size());
    for (int r = 0; r + 1 < n; ++r) {
        EXPECT_EQ(s.changeUserOdds(r, rankItem(r + 1)), Feedback{});
    }
    const Feedback f = s.changeUserOdds(n - 1, rankItem(n));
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
    EXPECT_EQ(s.changeUserOdds(-1, "1位"), Feedback{});
    EXPECT_EQ(s.changeUserOdds(4, "1位"), Feedback{});
    EXPECT_EQ(*s.prediction(), before);
    EXPECT_EQ(observer.take(), Events{});
}

} // namespace
} // namespace velmar::session::test
