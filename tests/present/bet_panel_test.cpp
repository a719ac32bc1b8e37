// The bet panel's texts and layout.

#include "present/bet_panel.h"

#include <gtest/gtest.h>

namespace velmar::present {
namespace {

using engine::RacePattern;
using Marks = std::array<int, 6>;

// Only the first mark is set, which is not enough for a panel.
TEST(BetPanel, NoPanelWithOneMarkOnly) {
    EXPECT_FALSE(betPanel({4, 0, 0, 0, 0, 0}, RacePattern::Favourite, false, false, 11).shown);
}

TEST(BetPanel, TextsPerStructure) {
    const Marks marks{12, 3, 7, 1, 15, 9};
    struct Case {
        int pattern;
        bool quinellaFlow, trifectaFlow;
        BetPanelGroup quinella, trio, trifecta;
        int x1, x2;
    };
    // Point counts for the marks 12,3,7,1,15,9: a box of the first four gives 6 pairs, 4 trios and
    // 4×3×2 = 24 orders; a flow from 12 to the five others gives 5 pairs, C(5,2) = 10 trios and
    // 5×4 = 20 orders with 12 first; with 12 and 3 as axis, formations give 5 + 4 = 9 pairs, 2×5×4
    // = 40 orders, and C(6,3) − C(4,3) = 16 trios holding 12 or 3.
    const Case cases[] = {
        {1,
         true,
         true,
         {"馬連(ボックス) 計6点", "12－3－7－1", "", true},
         {"3連複(ボックス) 計4点", "12－3－7－1", "", true},
         {"3連単(ボックス) 計24点", "12－3－7－1", "", true},
         631,
         631},
        {2,
         true,
         true,
         {"馬連(流し) 計5点", " 軸　⇒12", "相手⇒3・7・1・15・9", true},
         {"3連複(流し) 計10点", " 軸　⇒12", "相手⇒3・7・1・15・9", true},
         {"3連単(1着軸流し) 計20点", " 軸　⇒12", "相手⇒3・7・1・15・9", true},
         631,
         631},
        {3,
         false,
         false,
         {"馬連(ﾌｫｰﾒｰｼｮﾝ) 計9点", " 軸　⇒12・3", "相手⇒12・3・7・1・15・9", true},
         {"3連複(流し) 計10点", " 軸　⇒12", "相手⇒3・7・1・15・9", true},
         {"3連単(ﾌｫｰﾒｰｼｮﾝ) 計40点", " 1着　⇒12・3", "2・3着⇒12・3・7・1・15・9", true},
         631,
         631},
        {4,
         true,
         true,
         {"馬連(ﾌｫｰﾒｰｼｮﾝ) 計9点", " 軸　⇒12・3", "相手⇒12・3・7・1・15・9", true},
         {"3連複(ﾌｫｰﾒｰｼｮﾝ) 計16点", " 1頭目　⇒12･3", "2･3頭目⇒12･3･7･1･15･9", true},
         {"3連単(ﾌｫｰﾒｰｼｮﾝ) 計40点", " 1着　⇒12・3", "2・3着⇒12・3・7・1・15・9", true},
         627,
         628},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const BetPanel panel =
            betPanel(marks, RacePattern(c.pattern), c.quinellaFlow, c.trifectaFlow, 11);
        EXPECT_TRUE(panel.shown);
        EXPECT_EQ(panel.quinella, c.quinella);
        EXPECT_EQ(panel.trio, c.trio);
        EXPECT_EQ(panel.trifecta, c.trifecta);
        // The trio line positions leave 631 only in the trio formation case, whose lines use
        // half-width dots.
        EXPECT_EQ(panel.trioLine1X, c.x1);
        EXPECT_EQ(panel.trioLine2X, c.x2);
    }
}

TEST(BetPanel, TrifectaHiddenBeforeTheNinthRaceAndNoPanelWithoutBets) {
    const Marks marks{12, 3, 7, 1, 15, 9};
    // Race 8 hides the trifecta group and race 9 shows it; all-zero marks or pattern 0 give a
    // default, unshown panel.
    const BetPanel r8 = betPanel(marks, RacePattern(2), false, false, 8);
    EXPECT_TRUE(r8.shown);
    EXPECT_TRUE(r8.quinella.visible);
    EXPECT_TRUE(r8.trio.visible);
    EXPECT_FALSE(r8.trifecta.visible);
    EXPECT_TRUE(betPanel(marks, RacePattern(2), false, false, 9).trifecta.visible);

    EXPECT_EQ(betPanel({0, 0, 0, 0, 0, 0}, RacePattern(2), false, false, 11), BetPanel{});
    EXPECT_EQ(betPanel(marks, RacePattern(0), false, false, 11), BetPanel{});
}

} // namespace
} // namespace velmar::present
