// Main-grid cell texts, colours and borders.

#include "engine/engine_fixtures.h"

#include "data/horse_line.h"
#include "data/text.h"
#include "engine/past_races.h"
#include "present/race_grid.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;
using namespace velmar::present;

namespace {

// The cell of past race k built from a horse line holding `race` as block k.
std::string cellOf(const PastRaceRow& race, std::optional<HistoryRow> history = std::nullopt) {
    // The runner holds just this race, so after the line is rendered and parsed back, block 1 is
    // that race.
    RunnerRow s;
    s.past = {race};
    const std::string line = horseLine(s);
    const data::PastRace block = data::HorseLine{line}.past(1);
    // Jump is tested first, so a jump race gets code 3 whatever its surface; surface "1" maps to
    // 1, "0" to 2, anything else to 0.
    const int surface = race.jump == "1"      ? 3
                        : race.surface == "1" ? 1
                        : race.surface == "0" ? 2
                                              : 0;
    PastRaceRecord record = pastRaceRecord(block, surface, data::intOf(race.distance));
    record.listed = true;
    record.history = std::move(history);
    return pastRaceCell(record);
}

} // namespace

// Weight is in tenths, 550 printing as 55.0; an empty record prints age 0, no sex, an empty link
// name and a trailing space after the weight.
TEST(Cells, FrameHorseAndNameCells) {
    EXPECT_EQ(frameCell("3"), "<BR><P ALIGN=\"center\">3</P>");
    EXPECT_EQ(horseCell(12), "<BR><P ALIGN=\"center\">12</P>");
    RunnerRecord r;
    r.sex = "牝";
    r.age = 4;
    r.cardName = "ディープ";
    r.weight = 550;
    r.jockeyName = "武豊";
    EXPECT_EQ(nameCell(r, 5),
              "牝4歳<BR><font color=\"#0000FF\"><A HREF=\"5\">ディープ</A></font><BR>55.0 武豊");
    EXPECT_EQ(nameCell(RunnerRecord{}, 1),
              "0歳<BR><font color=\"#0000FF\"><A HREF=\"1\"></A></font><BR>0.0 ");
}

TEST(Cells, PastRaceCells) {
    struct Case {
        const char* what;
        PastRaceRow race;
        std::optional<HistoryRow> history;
        std::string want;
    };
    PastRaceRow plain;
    // Finish and runners "00" print as --, a blank time as -.--.-, weight rule "02" puts H before
    // the weight, and blank corners print as blanks.
    PastRaceRow unfinished;
    unfinished.classCode = "00001";
    unfinished.finish = "00";
    unfinished.runners = "00";
    unfinished.time = "    ";
    unfinished.weightRule = "02";
    unfinished.weight = "550";
    unfinished.corners = {"  ", "  ", "  ", "  "};
    // The graded row shows its name cut to three characters with G1 appended at a central venue;
    // moved to venue "10" it loses the grade. The jockey name is likewise cut to three characters.
    PastRaceRow graded;
    graded.name = "有馬記念";
    graded.classCode = "00004";
    graded.grade = "0";
    graded.finish = "34";
    graded.jockey = "ルメール";
    graded.corners = {"43", "44", "02", "31"};
    graded.surface = "0";
    graded.distance = "2000";
    PastRaceRow local = graded;
    local.venue = "10";
    PastRaceRow small;
    small.classCode = "00500";
    small.finish = "12";
    small.corners = {"40", "  ", "  ", "  "};
    // One-digit finish and field size are padded with a space, giving " 7着/ 9頭".
    PastRaceRow nine;
    nine.runners = "09";
    nine.finish = "07";
    const std::string gray = "<FONT COLOR=\"#999999\">";
    // Rating 553 prints as (55.3) on the added second line, with rank 1 in red and odds rank 2 in
    // orange.
    const HistoryRow rated{1, 20261126, "3.5", 2, 553, 1};
    const std::vector<Case> cases = {
        {"plain", plain, std::nullopt,
         "5中山2  11.26  500万      <B> 3着</B>/16頭<BR>"
         "芝1600m 1.34.5 武豊    57.0 ③③②②<BR>      "},
        {"no result", unfinished, std::nullopt,
         "5中山2  11.26  新馬       --着/--頭<BR>"
         "芝1600m -.--.- 武豊   H55.0              <BR>      "},
        {"race name at a central venue", graded, rated,
         "5中山2  11.26  有馬記G1   34着/16頭<BR>"
         "ダ2000m 1.34.5 ルメー  57.0 " +
             gray + "③</FONT>" + gray +
             "④</FONT>②落<BR>        (55.3) <FONT COLOR=\"#FF0000\"> 1位</FONT>    (3.5) "
             "<FONT COLOR=\"#FF6600\"> 2位</FONT>"},
        {"race name elsewhere", local, std::nullopt,
         "5大井2  11.26  有馬記     34着/16頭<BR>"
         "ダ2000m 1.34.5 ルメー  57.0 " +
             gray + "③</FONT>" + gray + "④</FONT>②落<BR>      "},
        {"one-digit field size", nine, std::nullopt,
         "5中山2  11.26  500万       7着/ 9頭<BR>"
         "芝1600m 1.34.5 武豊    57.0 ③③②②<BR>      "},
        {"small class number", small, std::nullopt,
         "5中山2  11.26             12着/16頭<BR>"
         "芝1600m 1.34.5 武豊    57.0 　      <BR>      "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cellOf(c.race, c.history), c.want) << c.what;
}

// Rating 553 shows as (55.3) under the R index, and the odds text goes in brackets under the O
// index.
TEST(Cells, IndexCells) {
    RunnerRecord fav;
    fav.rating = 553;
    fav.ratingRank = 1;
    fav.rIndex = 55;
    fav.oddsRank = 5;
    fav.oIndex = 35;
    fav.oddsText = "12.0";
    fav.qvIndex = 90;
    EXPECT_EQ(indexCells(fav, fav.oddsRank),
              (std::array<std::string, 5>{
                  "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>55</B></FONT><BR>(55.3)</P>",
                  "<BR><P ALIGN=\"center\"><B>1位</B></P>",
                  "<BR><P ALIGN=\"center\">35<BR>(12.0)</P>", "<BR><P ALIGN=\"center\">5位</P>",
                  "<BR><P ALIGN=\"center\"><FONT COLOR=\"#006699\"><B>90</B></FONT></P>"}));
    RunnerRecord scratched;
    scratched.rating = 540;
    scratched.ratingRank = 6;
    scratched.rIndex = 32;
    scratched.oddsRank = 8;
    // Odds text "/" turns the bracketed values into 取消 and prints the O index as 0.
    scratched.oddsText = "/";
    const auto s = indexCells(scratched, scratched.oddsRank);
    EXPECT_EQ(s[0], "<BR><P ALIGN=\"center\">32</FONT><BR>(取消)</P>");
    EXPECT_EQ(s[2], "<BR><P ALIGN=\"center\">0<BR>(取消)</P>");
    // With no rating the R bracket shows (-).
    RunnerRecord unrated;
    unrated.ratingRank = 2;
    unrated.oddsRank = 3;
    unrated.oddsText = "3.0";
    const auto u = indexCells(unrated, unrated.oddsRank);
    EXPECT_EQ(u[0], "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>0</B></FONT><BR>(-)</P>");
    EXPECT_EQ(u[2], "<BR><P ALIGN=\"center\"><FONT COLOR=\"#FF0000\"><B>0</B></FONT><BR>(3.0)</P>");
}

TEST(Cells, BracketAndPastRaceColours) {
    // Each bracket digit 1 to 8 is rendered as a frame cell and read back into its background and
    // font colours.
    const std::pair<char, CellColors> frames[] = {
        {'1', {"#FFFFFF", "#000000"}}, {'2', {"#000000", "#FFFFFF"}}, {'3', {"#FF0000", "#FFFFFF"}},
        {'4', {"#0000FF", "#FFFFFF"}}, {'5', {"#FFFF00", "#000000"}}, {'6', {"#008000", "#FFFFFF"}},
        {'7', {"#FF9900", "#000000"}}, {'8', {"#FF66FF", "#000000"}}};
    for (auto [digit, want] : frames) {
        const CellColors c = frameColors(frameCell(std::string(1, digit)));
        EXPECT_EQ(c.background, want.background) << digit;
        EXPECT_EQ(c.font, want.font) << digit;
    }
    RunnerRecord r;
    auto set = [&r](std::array<int32_t, 3> surfaces, std::array<bool, 3> ran,
                    std::array<int32_t, 3> finishes) {
        for (size_t i = 0; i < 3; ++i) {
            r.pastRaces[i].surface = surfaces[i];
            r.pastRaces[i].ran = ran[i];
            r.pastRaces[i].finish = finishes[i];
        }
    };
    set({1, 2, 0}, {true, true, true}, {1, 34, 2});
    // Surface 1 with first place is pink, surface 2 with place 34 white, surface 0 gray.
    EXPECT_EQ(pastRaceBackground(r, 0), "#FFD6D6");
    EXPECT_EQ(pastRaceBackground(r, 1), "#FFFFFF");
    EXPECT_EQ(pastRaceBackground(r, 2), "#DDDDDD"); // no surface: no race
    set({1, 2, 3}, {true, false, true}, {2, 3, 3});
    EXPECT_EQ(pastRaceBackground(r, 0), "#FFE3C5");
    // A race not run is gray like one with no surface, even with a surface set.
    EXPECT_EQ(pastRaceBackground(r, 1), "#DDDDDD");
    EXPECT_EQ(pastRaceBackground(r, 2), "#D5E9F4");
}

TEST(Cells, BreakOfMoreThanThreeCalendarMonths) {
    struct Case {
        DateTime d, next;
        bool border;
    };
    // Three calendar months are added to d and the border comes only when next is later: 9-24 plus
    // three months is 12-24, equal, so no border; 11-30 plus three months clamps to 2-28, so only
    // 3-1 crosses. A time of day makes next later than 12-24 at midnight.
    const Case cases[] = {
        {{2006, 10, 24}, {2006, 12, 24}, false}, // two months
        {{2006, 8, 24}, {2006, 12, 24}, true},   // four months
        {{2006, 9, 24}, {2006, 12, 24}, false},  // exactly three
        {{2006, 9, 23}, {2006, 12, 24}, true},
        {{2006, 11, 30}, {2007, 2, 28}, false}, // the day clamps to February's end
        {{2006, 11, 30}, {2007, 3, 1}, true},
        {{2006, 9, 24}, {2006, 12, 24, 3600}, true}, // "now" carries a time of day
    };
    for (const Case& c : cases)
        EXPECT_EQ(longBreak(c.d, c.next), c.border)
            << c.d.year << "-" << c.d.month << "-" << c.d.day;
    // In a leap year the clamp lands on the 29th.
    EXPECT_EQ(addMonths({2007, 11, 30}, 3), (DateTime{2008, 2, 29}));
}

TEST(Cells, UserOddsItemsAndCells) {
    // The list starts with an empty item, then one item per rank.
    EXPECT_EQ(userOddsItems(3), (std::vector<std::string>{"", "1位", "2位", "3位"}));
    // Only digits followed by 位 give a rank; anything else gives 0.
    const std::pair<std::string, int32_t> items[] = {
        {"12位", 12}, {"3位", 3}, {"", 0}, {"x位", 0}, {"4", 0}};
    for (const auto& [item, rank] : items)
        EXPECT_EQ(userOddsRankOfItem(item), rank) << item;
    EXPECT_EQ(userOddsCell(12), "<BR><P Align=\"center\">12位</p>");
    EXPECT_EQ(userOddsCell(0), "");
}
