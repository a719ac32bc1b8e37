// The window size after a prediction and the sort's status text.

#include "present/race_grid.h"
#include "present/window_size.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::present;
using engine::SortCode;

TEST(WindowSize, FollowsTheRowsAndTheThirdRace) {
    // Each row adds 41 pixels to a base of 150, so 9 rows give 519; the third race widens the
    // window by 228, from 947 to 1175. With the last flag off no size is returned.
    EXPECT_EQ(autoResizeWindow(9, false, true), (WindowSize{947, 9 * 41 + 150, 0}));
    EXPECT_EQ(autoResizeWindow(19, true, true), (WindowSize{1175, 19 * 41 + 150, 228}));
    EXPECT_EQ(autoResizeWindow(19, true, false), std::nullopt);
}

TEST(SortStatus, TextOfEveryCode) {
    const std::pair<SortCode, const char*> cases[] = {
        {SortCode::Frame, ""},
        {SortCode::Horse, ""},
        {SortCode::Weight, "斤量でソート"},
        {SortCode::RIndex, "R指数でソート"},
        {SortCode::RRank, "R順位でソート"},
        {SortCode::OIndex, "O指数でソート"},
        {SortCode::ORank, "O順位でソート"},
        {SortCode::QvIndex, "QV指数でソート"},
        {SortCode::Mark, "印でソート"},
        {SortCode::Rating, "レイティングでソート"},
        {SortCode::Odds, "オッズでソート"},
    };
    for (auto [code, text] : cases)
        EXPECT_EQ(sortStatusText(code), text) << int(code);
}
