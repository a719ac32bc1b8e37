// Sorting the runners and the header-click rules.

#include "engine_fixtures.h"

#include "engine/grid_sort.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;

namespace {

// Each call runs a fresh prediction, so every case reorders its own sortTable. EXPECT_TRUE is used
// because gtest's fatal ASSERT macros only compile in functions returning void.
Prediction example() {
    // Worked example with weights and a tie on QV 75 (horses 4 and 5).
    RaceRow r = raceOf({"600", "590", "570", "560", "565", "540", "530", "520"},
                       {"00025", "00040", "00055", "00080", "00120", "00150", "00300", "00450"});
    // The weights are texts in tenths, given to horses 1 to 8 in turn. Horses 2, 4 and 8 share
    // 57.0, so a weight sort gives 7 (58.0), then 2, 4 and 8 in horse order, then 5, 3, 1 and 6.
    const char* weights[] = {"540", "570", "550", "570", "560", "520", "580", "570"};
    for (size_t i = 0; i < r.runners.size(); ++i)
        r.runners[i].weight = weights[i];
    PredictOptions o;
    auto p = predictRace(makeDay({r}), 0, o);
    EXPECT_TRUE(p.ok());
    return *p;
}

// Collects the horse numbers in the sortTable's current order, which is the order applySort
// rearranges.
std::vector<int32_t> order(const Prediction& p) {
    std::vector<int32_t> h;
    for (const SortKeys& k : p.sortTable)
        h.push_back(k.horse);
    return h;
}

using V = std::vector<int32_t>;
using S = SortCode;
using C = Column;

} // namespace

TEST(Sort, EveryCode) {
    struct Case {
        SortCode code;
        bool ascending;
        V want;
    };
    // The odds texts rise with the horse number, so the odds-based codes give 1 to 8 one way and 8
    // to 1 the other. The rows that swap horses 4 and 5 match horse 5's rating of 565 being above
    // horse 4's 560.
    const Case cases[] = {
        {S::Frame, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {S::Weight, false, {7, 2, 4, 8, 5, 3, 1, 6}}, // equal weights keep horse order
        {S::RIndex, false, {1, 2, 3, 5, 4, 6, 7, 8}},
        {S::RRank, true, {1, 2, 3, 5, 4, 6, 7, 8}},
        {S::OIndex, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {S::ORank, false, {8, 7, 6, 5, 4, 3, 2, 1}},
        {S::QvIndex, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {S::Mark, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {S::Rating, false, {1, 2, 3, 5, 4, 6, 7, 8}},
        {S::Odds, true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {S::Odds, false, {8, 7, 6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        Prediction p = example();
        applySort(p, S::ORank, true); // start from another order
        // Each case checks the new order and also that applySort records the code and direction in
        // p.sort.
        applySort(p, c.code, c.ascending);
        EXPECT_EQ(order(p), c.want) << int(c.code);
        EXPECT_EQ(p.sort.code, c.code);
        EXPECT_EQ(p.sort.ascending, c.ascending) << int(c.code);
    }
}

TEST(Sort, PreSortsBreakTies) {
    Prediction p = example();
    // Code 10: the rating pass comes first, the odds pass after it, so the
    // QV tie of horses 4 (odds 8.0) and 5 (odds 12.0, better rated) goes by odds.
    applySort(p, S::QvIndex, false);
    EXPECT_EQ(order(p), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    // Code 11: equal mark weights keep the order of the QV pre-sort, in the
    // direction of the click.
    p.sortTable[3].markWeight = p.sortTable[4].markWeight = 0; // horses 4 and 5 unmarked
    p.sortTable[3].qvIndex = 74;                               // horse 4 below horse 5 on QV
    applySort(p, S::Mark, false);
    // Horse 6 keeps a mark, so it leads the unmarked group. The unmarked horses 5, 4, 7 and 8
    // follow in descending QV order, with 5 (75) ahead of 4 (74).
    EXPECT_EQ(order(p), (V{1, 2, 3, 6, 5, 4, 7, 8}));
    applySort(p, S::Mark, true);
    // Ascending, the zero-weight group comes first with its QV pre-sort also ascending (8, 7, 4,
    // 5), then the marked horses from the lightest mark up.
    EXPECT_EQ(order(p), (V{8, 7, 4, 5, 6, 3, 2, 1}));
}

TEST(Sort, EqualKeysKeepTheirOrderInAFullField) {
    // 18 runners, weights 58.0, 56.0 and 54.0 over horses 1 to 18, so six of
    // each: above 16 rows an unstable sort would shuffle the ties.
    std::vector<std::string> ratings, odds;
    // Ratings fall by 5 and odds rise by 1.0 per horse, so horse, rating and odds orders all
    // agree; only the weights repeat.
    for (int h = 1; h <= 18; ++h) {
        ratings.push_back(std::to_string(600 - 5 * h));
        odds.push_back("00" + std::to_string(100 + 10 * h));
    }
    RaceRow r = raceOf(ratings, odds);
    // Horse h gets weights[(h-1) % 3]. Horses 1, 4, ..., 16 carry 58.0, horses 2, 5, ..., 17 carry
    // 56.0, and horses 3, 6, ..., 18 carry 54.0.
    const char* weights[] = {"580", "560", "540"};
    for (size_t i = 0; i < r.runners.size(); ++i)
        r.runners[i].weight = weights[i % 3];
    auto p = predictRace(makeDay({r}), 0, PredictOptions{});
    ASSERT_TRUE(p.ok());
    // The horse sort sets the starting order that the weight sort's ties must keep.
    applySort(*p, S::Horse, true);
    applySort(*p, S::Weight, false);
    EXPECT_EQ(order(*p), (V{1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18}));
    // From the reverse order, ties keep the reverse order.
    applySort(*p, S::ORank, false);
    // Because odds rise with the horse number, the ORank descending sort just before leaves 18
    // down to 1 as the starting order. The 54.0 group then leads in that reverse order.
    applySort(*p, S::Weight, true);
    EXPECT_EQ(order(*p), (V{18, 15, 12, 9, 6, 3, 17, 14, 11, 8, 5, 2, 16, 13, 10, 7, 4, 1}));
}

TEST(Sort, CodesOfNumbers) {
    // Each accepted number is also the enum's underlying value, as the static_cast in the
    // expectation shows.
    for (int32_t n : {0, 1, 2, 6, 7, 8, 9, 10, 11, 66, 88})
        EXPECT_EQ(sortCodeOfNumber(n), static_cast<SortCode>(n)) << n;
    // The gaps between codes (3, 5), numbers past 11 other than 66 and 88, and negative numbers
    // give no code.
    for (int32_t n : {-1, 3, 5, 12, 67, 99})
        EXPECT_EQ(sortCodeOfNumber(n), std::nullopt) << n;
}

TEST(Sort, HeaderClicks) {
    struct Case {
        Column column;
        SortCode current;
        bool rated;
        std::optional<HeaderClick> want;
    };
    const HeaderClick byHorse{S::Horse, true, C::Horse};
    // A click on the column that owns the current code returns to horse order. A column with two
    // codes steps through them: for RIndex, Horse goes to RIndex descending, RIndex goes to Rating
    // descending, and Rating goes back to horse order. Mark needs rated favourites, and the three
    // race columns give no click at all.
    const Case cases[] = {
        {C::Frame, S::Frame, true, byHorse},
        {C::Frame, S::RRank, true, HeaderClick{S::Frame, true, C::Frame}},
        {C::Horse, S::ORank, true, byHorse},
        {C::Name, S::Weight, true, byHorse},
        {C::Name, S::Horse, true, HeaderClick{S::Weight, false, C::Name}},
        {C::RIndex, S::Rating, true, byHorse},
        {C::RIndex, S::RIndex, true, HeaderClick{S::Rating, false, C::RIndex}},
        {C::RIndex, S::Horse, true, HeaderClick{S::RIndex, false, C::RIndex}},
        {C::RRank, S::RRank, true, byHorse},
        {C::RRank, S::QvIndex, true, HeaderClick{S::RRank, true, C::RRank}},
        {C::OIndex, S::Odds, true, byHorse},
        {C::OIndex, S::OIndex, true, HeaderClick{S::Odds, true, C::OIndex}},
        {C::OIndex, S::Rating, true, HeaderClick{S::OIndex, false, C::OIndex}},
        {C::ORank, S::ORank, true, byHorse},
        {C::ORank, S::Horse, true, HeaderClick{S::ORank, true, C::ORank}},
        {C::QvIndex, S::QvIndex, true, byHorse},
        {C::QvIndex, S::Horse, true, HeaderClick{S::QvIndex, false, C::QvIndex}},
        {C::Mark, S::Mark, true, byHorse},
        {C::Mark, S::Horse, true, HeaderClick{S::Mark, false, C::Mark}},
        {C::Mark, S::Horse, false, std::nullopt},
        {C::ThirdLastRace, S::Horse, true, std::nullopt},
        {C::SecondLastRace, S::Horse, true, std::nullopt},
        {C::LastRace, S::Horse, true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headerClick(c.column, c.current, c.rated), c.want)
            << int(c.column) << "/" << int(c.current);
}

TEST(Sort, OColumnClickedThreeTimes) {
    Prediction p = example();
    SortCode code = S::Horse;
    // The three orders are the same because in this example O index, odds and horse number all
    // rank the runners alike.
    const V expected[] = {
        {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}};
    const SortCode codes[] = {S::OIndex, S::Odds, S::Horse};
    const bool directions[] = {false, true, true};
    for (int click = 0; click < 3; ++click) {
        // The code each click returns is fed back as the current code, as the grid does between
        // clicks.
        auto c = headerClick(C::OIndex, code, p.favouritesRated);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->code, codes[click]);
        EXPECT_EQ(c->ascending, directions[click]);
        code = c->code;
        applySort(p, c->code, c->ascending);
        EXPECT_EQ(order(p), expected[click]);
    }
    // The click as the grid applies it: 印 needs rated favourites.
    p.sort = SortState{};
    // After the reset to the default state, this ORank click is treated as a first click.
    ASSERT_TRUE(applyHeaderClick(p, C::ORank));
    EXPECT_EQ(p.sort, (SortState{S::ORank, C::ORank, true}));
    // A refused click returns false and leaves p.sort as it was.
    EXPECT_FALSE(applyHeaderClick(p, C::SecondLastRace));
    EXPECT_EQ(p.sort.code, S::ORank);
    p.favouritesRated = false;
    EXPECT_FALSE(applyHeaderClick(p, C::Mark));
    // applyHeaderClick takes the current code from p.sort, so a second ORank click returns to
    // horse order even with unrated favourites.
    ASSERT_TRUE(applyHeaderClick(p, C::ORank));
    EXPECT_EQ(p.sort, (SortState{S::Horse, C::Horse, true}));
    // A scratched horse has O index 0 and odds key 99999: last both ways.
    RaceRow r = raceOf({"600", "590", "570"}, {"    /", "00040", "00030"});
    // Horse 1's odds text is the scratch mark, and horse 3 has the shortest odds.
    auto q = predictRace(makeDay({r}), 0, PredictOptions{});
    ASSERT_TRUE(q.ok());
    applySort(*q, S::OIndex, false);
    // Horse 3 (3.0) leads horse 2 (4.0) in both passes.
    EXPECT_EQ(order(*q), (V{3, 2, 1}));
    applySort(*q, S::Odds, true);
    EXPECT_EQ(order(*q), (V{3, 2, 1}));
    applySort(*q, S::Horse, true);
    EXPECT_EQ(order(*q), (V{1, 2, 3}));
}
