// The detail window's texts of one runner: past-race cells, the cleared
// cells, the row colours, the record counts and which rows a horse fills.

#include "engine/detail_texts.h"

#include "data/horse_line.h"
#include "engine_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::engine {
namespace {

using testing::Cp932Line;

// A central-venue race that was run: 中山, a winner in 1.34.5.
Cp932Line baseRace() {
    // Columns are 1-based positions in a block one past race wide. The values fill the fields that
    // the cases below read, and each case changes a few of them with put.
    Cp932Line b(data::kPastRaceWidth);
    b.put(1, "05").put(13, "20261011").put(60, "ｻﾝﾌﾟﾙS").put(101, "00003");
    b.put(26, "0").put(116, "1").put(120, "1600").put(124, "16").put(128, "1").put(130, "0");
    b.put(153, "07").put(75, "00").put(243, "570").put(246, "482").put(292, "田中誠");
    b.put(360, "02").put(367, "01").put(375, "1345").put(382, "005");
    b.put(385, "345").put(388, "352").put(391, "0203").put(395, "0202").put(399, "2");
    b.put(517, "ライバル");
    return b;
}

struct PastRowCase {
    const char* name;
    Cp932Line block;
    std::vector<std::pair<int, std::string>> cells; // 1-based column of the grid, text
    // The colour the whole row must get.
    PastRowColor color;
};

TEST(DetailTexts, PastRowCells) {
    // Each case changes baseRace in a few columns and checks only the cells it lists, plus the row
    // colour; the first case holds the base race's own expectations.
    const std::vector<PastRowCase> cases = {
        {"winner shows a negative margin",
         baseRace(),
         {{1, "中山26/10/11"},
          {5, "1.34.5"},
          {6, "16頭"},
          {7, " 2人"},
          {8, " 1着"},
          {10, "57.0"},
          {13, "482k"},
          {14, " 7番"},
          {15, "-0.5"}},
         PastRowColor::Normal},
        {"no margin reads 0.0",
         baseRace().put(367, "03").put(382, "998"),
         {{8, " 3着"}, {15, "0.0"}},
         PastRowColor::Normal},
        {"local track in maroon",
         baseRace().put(1, "10"),
         {{1, "大井26/10/11"}},
         PastRowColor::OtherVenue},
        {"scratched: no time, grey, no margin",
         baseRace().put(375, "    ").put(367, "34").put(360, "34"),
         {{5, ""}, {7, "取消"}, {8, "取消"}, {15, ""}},
         PastRowColor::NoTime},
        {"abnormal finishes", baseRace().put(367, "31"), {{8, "落馬"}}, PastRowColor::Normal},
        {"blank counts and weights are cleared",
         baseRace().put(124, "  ").put(243, "   ").put(246, "   ").put(153, "  "),
         {{6, ""}, {10, ""}, {13, ""}, {14, ""}},
         PastRowColor::Normal},
        {"handicap mark before the weight",
         baseRace().put(75, "02"),
         {{10, "H57.0"}},
         PastRowColor::Normal},
        {"pace and furlongs; a blank furlong is left out",
         baseRace().put(385, "   "),
         {{11, "M35.2"}},
         PastRowColor::Normal},
        {"both furlongs", baseRace(), {{11, "M34.5-35.2"}}, PastRowColor::Normal},
    };
    for (const PastRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DetailPastRow row = pastRow(data::PastRace{c.block.str()});
        EXPECT_TRUE(row.used);
        for (const auto& [column, text] : c.cells) {
            EXPECT_EQ(row.cells[size_t(column - 1)], text) << "column " << column;
        }
        EXPECT_EQ(row.color, c.color);
        // The passing order is right-aligned markup.
        EXPECT_EQ(row.cells[11].rfind("<P ALIGN=\"right\">", 0), 0u);
    }
}

TEST(DetailTexts, RowsFollowThePastRaces) {
    // A horse with two past races fills the two bottom rows only.
    std::string bytes = Cp932Line(data::kPastRaceColumn - 1 + 5 * data::kPastRaceWidth).str();
    const std::string recent = baseRace().str();
    const std::string older = baseRace().put(13, "20260801").put(1, "04").str();
    bytes.replace(size_t(data::kPastRaceColumn - 1), recent.size(), recent);
    bytes.replace(size_t(data::kPastRaceColumn - 1 + data::kPastRaceWidth), older.size(), older);
    // The sex-age text passes through unchanged. The rest of the line is left as Cp932Line makes
    // it, and the records and prize read as zeros.
    const DetailTexts t = detailTexts(data::HorseLine{bytes}, "牡3    鹿毛  ");
    EXPECT_FALSE(t.rows[0].used);
    EXPECT_FALSE(t.rows[1].used);
    EXPECT_FALSE(t.rows[2].used);
    EXPECT_EQ(t.rows[3].cells[0], "東京26/08/01");
    EXPECT_EQ(t.rows[4].cells[0], "中山26/10/11");
    EXPECT_EQ(t.sexAge, "牡3    鹿毛  ");
    EXPECT_EQ(t.records[0], "  0  0  0  0");
    EXPECT_EQ(t.totalPrize, "0万円");
}

TEST(DetailTexts, RecordAndRunnerEntryTexts) {
    // Each count is right-aligned in three columns, so 104 fills its width and touches the 0
    // before it.
    EXPECT_EQ(recordText({0, 0, 0, 0}), "  0  0  0  0");
    EXPECT_EQ(recordText({12, 3, 0, 104}), " 12  3  0104");
    // The horse number takes two columns, followed by a blank and the name.
    EXPECT_EQ(runnerEntry(3, "ハヤテ"), " 3 ハヤテ");
    EXPECT_EQ(runnerEntry(12, "ハヤテ"), "12 ハヤテ");
}

} // namespace
} // namespace velmar::engine
