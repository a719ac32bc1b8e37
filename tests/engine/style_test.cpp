// Running style, distance change, pattern names and mark weights, full-width
// conversion and the history row of a past race.

#include "engine/full_width.h"
#include "engine/history_line.h"
#include "engine/running_style.h"

#include <gtest/gtest.h>

using namespace velmar::engine;

TEST(RunningStyle, NormalisedPositions) {
    // In these cases, codes from 1 to 29 stay as they are, 30 to 40 give 0, and the codes above 40
    // lose 40 (58 gives 18). Blanks, non-digits and 00 give 0.
    const std::pair<const char*, int> cases[] = {{"05", 5},  {"12", 12}, {"29", 29}, {"30", 0},
                                                 {"32", 0},  {"39", 0},  {"40", 0},  {"44", 4},
                                                 {"58", 18}, {"  ", 0},  {"x1", 0},  {"00", 0}};
    for (auto [code, want] : cases)
        EXPECT_EQ(normalizePosition(code), want) << code;
}

TEST(RunningStyle, FromTwoPositions) {
    struct Case {
        int a, b;
        const char* style;
    };
    // A single position gives 逃げ for 1, 先行 for 4, 差し for 6 and 追込 for 9. The second position can
    // move the style: 5 then 12 gives 追込, but 5 then 8 gives 差し.
    const Case cases[] = {{5, 12, "追込"},
                          {2, 7, "先行"},
                          {1, 2, "逃げ"},
                          {2, 3, "逃げ"},
                          {1, 9, "先行"},
                          {3, 1, "逃げ"},
                          {4, 4, "先行"},
                          {3, 6, "差し"},
                          {4, 10, "差し"},
                          {6, 2, "先行"},
                          {8, 4, "差し"},
                          {5, 8, "差し"},
                          {7, 18, "追込"},
                          {12, 1, "先行"},
                          {10, 3, "差し"},
                          {9, 5, "追込"},
                          {15, 16, "追込"},
                          // Only one position: its class alone.
                          {4, 0, "先行"},
                          {1, 0, "逃げ"},
                          {6, 0, "差し"},
                          {9, 0, "追込"},
                          {0, 0, ""},
                          {0, 3, ""}};
    // A second position of 0 lets the first decide alone, but a first position of 0 gives no style
    // even when the second is set.
    for (const Case& c : cases)
        EXPECT_EQ(runningStyleName(styleFromPositions(c.a, c.b)), c.style) << c.a << "," << c.b;
}

TEST(RunningStyle, DistanceChange) {
    struct Case {
        int today, past;
        const char *todaySurface, *pastSurface, *want;
    };
    // A shorter distance today gives 短縮 and a longer one 延長. Equal distances on different surfaces
    // give 別ﾄﾗｯｸ. A known surface today against an empty past surface gives nothing, while two
    // empty surfaces compare distances only.
    const Case cases[] = {{1600, 1800, "芝", "芝", "短縮"},   {1600, 1600, "芝", "ダ", "別ﾄﾗｯｸ"},
                          {1600, 1600, "芝", "芝", "同距離"}, {1600, 1400, "ダ", "ダ", "延長"},
                          {1600, 1400, "芝", "", ""},         {1600, 1400, "", "", "延長"},
                          {3000, 3000, "障", "芝", "別ﾄﾗｯｸ"}};
    for (const Case& c : cases)
        EXPECT_EQ(
            distanceChangeName(distanceChangeOf(c.today, c.past, c.todaySurface, c.pastSurface)),
            c.want);
}

TEST(RunningStyle, PatternNamesAndMarkWeights) {
    // None has an empty name, and patternOfNumber maps an unknown number such as 5 to None.
    EXPECT_EQ(patternName(RacePattern::None), "");
    EXPECT_EQ(patternName(RacePattern::Favourite), "本命");
    EXPECT_EQ(patternName(RacePattern::Upset), "波乱");
    EXPECT_EQ(patternName(RacePattern::Longshot), "大穴");
    EXPECT_EQ(patternOfNumber(0), RacePattern::None);
    EXPECT_EQ(patternOfNumber(2), RacePattern::FormHolds);
    EXPECT_EQ(patternOfNumber(5), RacePattern::None);
    // The six slots hold horse numbers in mark order.
    const std::array<int32_t, 6> marks{7, 3, 0, 12, 1, 9};
    // The weight falls with the slot: slot 1 gives 10, slot 4 gives 7 and slot 6 gives 5.
    EXPECT_EQ(markWeight(marks, 7), 10);
    EXPECT_EQ(markWeight(marks, 12), 7);
    EXPECT_EQ(markWeight(marks, 9), 5);
    // A horse not in any slot gets 0, and so does horse 0 even though 0 fills slot 3.
    EXPECT_EQ(markWeight(marks, 4), 0);
    EXPECT_EQ(markWeight(marks, 0), 0);
}

TEST(FullWidth, ConvertsAsCodePage932Does) {
    // ASCII becomes its full-width form, with backslash mapped to ￥ and tilde to ￣. Half-width
    // kana join a following voiced or semi-voiced mark when a combined character exists; otherwise
    // the mark stands alone in full width, as in ア゛ and ッ゛. Tabs and text already in full width
    // pass through.
    const std::pair<const char*, const char*> cases[] = {
        {"ABz09", "ＡＢｚ０９"},
        {"ﾍﾞｯﾄﾞ", "ベッド"},
        {"ﾊﾟﾋﾟﾌﾟ", "パピプ"},
        {"ｳﾞｧ", "ヴァ"},
        {"ｱﾞｲﾟ", "ア゛イ゜"},
        {"ﾞ", "゛"},
        {"別ﾄﾗｯｸ", "別トラック"},
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞﾂﾞﾃﾞﾄﾞ", "ガギグゲゴヅデド"},
        {"ｯﾞ", "ッ゛"},
        {"｡｢｣､･ｰ", "。「」、・ー"},
        {" !\"#$%&'()*+,-./", "　！”＃＄％＆’（）＊＋，－．／"},
        {":;<=>?@[\\]^_`{|}~", "：；＜＝＞？＠「￥」＾＿‘｛｜｝￣"},
        {"漢字かな①", "漢字かな①"},
        {"a\tb", "ａ\tｂ"},
    };
    for (auto [in, want] : cases)
        EXPECT_EQ(toFullWidth(in), want) << in;
}

TEST(HistoryLine, FirstRowOfTheRaceDate) {
    // Rows are searched in list order.
    const std::vector<HistoryRow> rows = {
        {1, 20061126, "3.5", 2, 553, 1},
        {1, 20061126, "9.9", 9, 100, 9}, // a second row of the same date is never used
        {1, 20061001, "/", 18, 540, 5},
    };
    // The date text is compared with each row's numeric date, and the first matching row wins.
    EXPECT_EQ(historyRowOn(rows, "20061126"), rows[0]);
    EXPECT_EQ(historyRowOn(rows, "20061001"), rows[2]);
    EXPECT_EQ(historyRowOn(rows, "20050101"), std::nullopt);
    // A date with a blank digit matches no row.
    EXPECT_EQ(historyRowOn(rows, "2006112 "), std::nullopt);
}
