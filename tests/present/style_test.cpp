// Running-style colours and the history line of a past-race cell.

#include "engine/history_line.h"
#include "present/race_grid.h"

#include <gtest/gtest.h>

using namespace velmar::engine;
using namespace velmar::present;

namespace {

// Looks up the row dated date and renders it, or returns an empty string when no row has that
// date.
std::string lineOn(const std::vector<HistoryRow>& rows, std::string_view date) {
    const auto row = historyRowOn(rows, date);
    return row ? historyLine(*row) : std::string();
}

} // namespace

TEST(RunningStyle, StyleColours) {
    struct Case {
        RunningStyle style;
        const char *name, *tag;
    };
    using S = RunningStyle;
    const Case cases[] = {{S::FrontRunner, "逃げ", "<font color=\"#FF3333\">"},
                          {S::Stalker, "先行", "<font color=\"#0066FF\">"},
                          {S::Closer, "差し", "<font color=\"#FF6600\">"},
                          {S::DeepCloser, "追込", "<font color=\"#339900\">"},
                          {S::None, "", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(styleColorTag(c.style), c.tag) << c.name;
        // A style tag wraps the style name and joins it to the text with ・; with no style the text
        // comes back as it is.
        const std::string styled =
            *c.tag ? std::string(c.tag) + c.name + "</font>・同距離" : std::string("同距離");
        EXPECT_EQ(styledText(c.style, "同距離"), styled) << c.name;
    }
}

TEST(RunningStyle, StyledText) {
    using S = RunningStyle;
    EXPECT_EQ(styledText(S::FrontRunner, "延長"), "<font color=\"#FF3333\">逃げ</font>・延長");
    EXPECT_EQ(styledText(S::DeepCloser, "同距離"), "<font color=\"#339900\">追込</font>・同距離");
    EXPECT_EQ(styledText(S::None, "短縮"), "短縮");
    // Empty text stays empty even with a style.
    EXPECT_EQ(styledText(S::Stalker, ""), "");
}

TEST(HistoryLine, FormsOfARow) {
    // Ratings are in tenths, 553 printing as 55.3; odds "/" prints 取消 in both brackets, and rating
    // 0 prints (-) with its rank as -. Ranks 1 to 4 are coloured, and the larger ranks tested
    // print plain.
    const std::vector<HistoryRow> rows = {
        {1, 20061126, "3.5", 2, 553, 1},
        {1, 20061001, "/", 18, 540, 5},
        {1, 20060901, "12.0", 7, 0, 1},
        {1, 20060801, "45.5", 12, 512, 11},
    };
    EXPECT_EQ(lineOn(rows, "20061126"), "  (55.3) <FONT COLOR=\"#FF0000\"> 1位</FONT>    (3.5) "
                                        "<FONT COLOR=\"#FF6600\"> 2位</FONT>");
    EXPECT_EQ(lineOn(rows, "20061001"), "  (取消)  5位   (取消) 18位");
    EXPECT_EQ(lineOn(rows, "20060901"), "     (-)  -位   (12.0)  7位");
    EXPECT_EQ(lineOn(rows, "20060801"), "  (51.2) 11位   (45.5) 12位");
    EXPECT_EQ(historyRankText(3), "<FONT COLOR=\"#009900\"> 3位</FONT>");
    EXPECT_EQ(historyRankText(4), "<FONT COLOR=\"#0033FF\"> 4位</FONT>");
}
