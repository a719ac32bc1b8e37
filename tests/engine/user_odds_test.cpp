// User odds mode: typed ranks, the per-day file and the bet refresh.

#include "engine_fixtures.h"

#include "data/sjis.h"
#include "engine/user_odds.h"
#include "present/race_grid.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;

namespace {

// The file is read as bytes and converted from Shift JIS, so the comparisons below are in UTF-8.
std::string fileText(const std::filesystem::path& path) {
    return data::sjisToUtf8(velmar::testing::readBytes(path));
}

// Six runners. The venue and race number name the section: 05 with 11 gives 中山11R, and 09 with 03
// gives 函館03R.
RaceRow race(const std::string& venue, const std::string& raceNo) {
    RaceRow r = raceOf({"600", "590", "570", "560", "565", "540"},
                       {"00025", "00040", "00055", "00080", "00120", "00150"});
    r.venue = venue;
    r.raceNo = raceNo;
    return r;
}

} // namespace

TEST(UserOdds, IniSections) {
    using L = std::vector<std::string>;
    // An empty file gets the section header and the key.
    EXPECT_EQ(setIniValue({}, "中山11R", "OddsRank", "1,2"), (L{"[中山11R]", "OddsRank=1,2"}));
    // An existing key is replaced in place, and the other sections are untouched.
    EXPECT_EQ(setIniValue({"[中山11R]", "OddsRank=3,4", "", "[阪神01R]", "OddsRank=1"}, "中山11R",
                          "OddsRank", "1,2"),
              (L{"[中山11R]", "OddsRank=1,2", "", "[阪神01R]", "OddsRank=1"}));
    // Section names match without regard to case. A new key goes after the section's last key,
    // before the blank line.
    EXPECT_EQ(setIniValue({"[a]", "x=1", "", "[b]"}, "A", "oddsrank", "5"),
              (L{"[a]", "x=1", "oddsrank=5", "", "[b]"}));
    // A missing section is appended at the end together with its key.
    EXPECT_EQ(setIniValue({"[a]", "x=1"}, "b", "OddsRank", "5"),
              (L{"[a]", "x=1", "[b]", "OddsRank=5"}));
}

TEST(UserOdds, LastEntryStoresWritesAndRefreshesBets) {
    TempDir home;
    const data::RaceDay day = makeDay({race("05", "11"), race("09", "03")});
    auto predicted = predictRace(day, 0, PredictOptions{});
    ASSERT_TRUE(predicted.ok());
    Prediction p = *predicted;
    const auto marksBefore = p.markedHorses;
    const auto ods = home.path() / "UserOdds" / "20061224.ods";

    // Ranks entered horse by horse; two runners may share a rank.
    const int32_t entered[] = {6, 5, 4, 3, 1, 1};
    // Only five of the six runners are entered here, so each call answers Waiting. Horses 5 and 6
    // will share rank 1.
    for (int32_t horse = 1; horse < 6; ++horse) {
        auto r = changeUserOdds(p, day, horse, entered[horse - 1], home.path());
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(*r, UserOddsEntry::Waiting);
    }
    // While the entries are incomplete, nothing is written and the runners keep the ranks the odds
    // gave.
    EXPECT_FALSE(std::filesystem::exists(ods));
    EXPECT_EQ(p.runners[0].oddsRank, 1);
    auto r = changeUserOdds(p, day, 6, entered[5], home.path());
    ASSERT_TRUE(r.ok());
    // The sixth entry completes the race: the ranks move into runners and sortTable and are
    // written to the day's file.
    EXPECT_EQ(*r, UserOddsEntry::Stored);
    EXPECT_EQ(p.runners[0].oddsRank, 6);
    EXPECT_EQ(p.runners[5].oddsRank, 1);
    EXPECT_EQ(p.sortTable[0].oddsRank, 6);
    EXPECT_EQ(p.sortTable[4].oddsRank, 1);
    // Cell 6 shows the typed rank, while cell 9 still shows the rating's own odds rank.
    const present::GridRow row5 = present::gridRow(p, 5);
    EXPECT_EQ(row5.cells[6].text, "<BR><P Align=\"center\">1位</p>");
    // The O rank column keeps the rank the odds gave.
    EXPECT_NE(p.rating.rows[4].oddsRank, 1);
    EXPECT_NE(row5.cells[9].text.find(std::to_string(p.rating.rows[4].oddsRank) + "位"),
              std::string::npos);
    // Indices and marks stay as predicted.
    EXPECT_EQ(p.markedHorses, marksBefore);
    EXPECT_TRUE(p.betsShown);
    // The ranks are written in horse order under the race's section, with CRLF line ends.
    EXPECT_EQ(fileText(ods), "[中山11R]\r\nOddsRank=6,5,4,3,1,1\r\n");

    // Clearing one entry stores nothing; editing again overwrites the value,
    // and another race adds its own section.
    ASSERT_TRUE(changeUserOdds(p, day, 1, 0, home.path()).ok());
    // Rank 0 clears one entry and empties its grid cell, but leaves the stored rank and the file
    // alone.
    EXPECT_EQ(p.runners[0].oddsRank, 6);
    EXPECT_EQ(present::gridRow(p, 1).cells[6].text, "");
    // Entering 2 completes the race again and replaces the stored value.
    ASSERT_TRUE(changeUserOdds(p, day, 1, 2, home.path()).ok());
    auto other = predictRace(day, 1, PredictOptions{});
    ASSERT_TRUE(other.ok());
    // Every runner of the second race takes rank 1, which adds that race's section after the first
    // one.
    for (int32_t horse = 1; horse <= int32_t(other->runners.size()); ++horse)
        ASSERT_TRUE(changeUserOdds(*other, day, horse, 1, home.path()).ok());
    EXPECT_EQ(fileText(ods),
              "[中山11R]\r\nOddsRank=2,5,4,3,1,1\r\n[函館03R]\r\nOddsRank=1,1,1,1,1,1\r\n");
}

TEST(UserOdds, FailedWriteKeepsTheOldFileAndReportsIt) {
    TempDir home;
    const data::RaceDay day = makeDay({race("05", "11")});
    auto p = predictRace(day, 0, PredictOptions{});
    ASSERT_TRUE(p.ok());
    // UserOdds is a file, so the folder cannot be made.
    velmar::testing::writeBytes(home.path() / "UserOdds", "x");
    // Only the last call, which completes the race, tries to write; a file named UserOdds blocks
    // making the folder.
    Result<UserOddsEntry> r = UserOddsEntry::Waiting;
    for (int32_t horse = 1; horse <= int32_t(p->runners.size()); ++horse)
        r = changeUserOdds(*p, day, horse, 1, home.path());
    // The failure is an Io error that names the folder, and the runners keep their earlier ranks.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().kind, ErrorKind::Io);
    EXPECT_NE(r.error().message.find("UserOdds"), std::string::npos);
    EXPECT_EQ(p->runners[0].oddsRank, 1);
}
