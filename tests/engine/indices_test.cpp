// The index engine: ranks, indices, pattern, gap horses, flags and marks.

#include "engine/indices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velmar::engine;

namespace {

Prediction runnersOf(const std::vector<int32_t>& ratings) {
    Prediction p;
    p.runners.resize(ratings.size());
    for (size_t i = 0; i < ratings.size(); ++i) {
        p.runners[i].rating = ratings[i];
        p.runners[i].horseName = "ホース" + std::to_string(i + 1);
    }
    return p;
}

Prediction computed(const std::vector<int32_t>& ratings,
                    const std::optional<std::vector<std::string>>& odds) {
    Prediction p = runnersOf(ratings);
    EXPECT_TRUE(computeIndices(p, odds, "中山11R").ok());
    return p;
}

template <class F> std::vector<int32_t> each(const Prediction& p, F f) {
    std::vector<int32_t> v;
    for (const RunnerRecord& r : p.runners)
        v.push_back(f(r));
    return v;
}

std::vector<int32_t> ratingRanks(const Prediction& p) {
    return each(p, [](const RunnerRecord& r) { return r.ratingRank; });
}
std::vector<int32_t> oddsRanks(const Prediction& p) {
    return each(p, [](const RunnerRecord& r) { return r.oddsRank; });
}
std::vector<int32_t> rIndices(const Prediction& p) {
    return each(p, [](const RunnerRecord& r) { return r.rIndex; });
}
std::vector<int32_t> oIndices(const Prediction& p) {
    return each(p, [](const RunnerRecord& r) { return r.oIndex; });
}
std::vector<int32_t> qvIndices(const Prediction& p) {
    return each(p, [](const RunnerRecord& r) { return r.qvIndex; });
}

using V = std::vector<int32_t>;
using Marks = std::array<int32_t, 6>;

// A full field: ratings 58.0, 56.0, 54.0 repeat over horses 1 to 18 (three
// groups of six ties), distinct odds. Above 16 elements an unstable sort
// reorders ties, so this race pins every order.
const std::vector<int32_t> fullFieldRatings = {580, 560, 540, 580, 560, 540, 580, 560, 540,
                                               580, 560, 540, 580, 560, 540, 580, 560, 540};
const std::vector<std::string> fullFieldOdds = {
    "00045", "00120", "00033", "00070", "00210", "00038", "00095", "00260", "00052",
    "00150", "00041", "00300", "00064", "00180", "00058", "00110", "00240", "00085"};

} // namespace

TEST(Indices, WorkedExampleOfEightRunners) {
    const Prediction p = computed({600, 590, 570, 560, 565, 540, 530, 520},
                                  std::vector<std::string>{"00025", "00040", "00055", "00080",
                                                           "00120", "00150", "00300", "00450"});
    EXPECT_EQ(ratingRanks(p), (V{1, 2, 3, 5, 4, 6, 7, 8}));
    EXPECT_EQ(oddsRanks(p), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(p.racePattern, RacePattern::Favourite);
    EXPECT_EQ(oIndices(p), (V{55, 53, 43, 40, 35, 32, 28, 26}));
    EXPECT_EQ(rIndices(p), (V{55, 53, 43, 35, 40, 32, 28, 26}));
    EXPECT_EQ(qvIndices(p), (V{110, 106, 86, 75, 75, 64, 56, 52}));
    EXPECT_FALSE(p.quinellaFlow || p.trifectaFlow || p.trioFlow);
    // Horses 4 and 5 tie on 75: horse 4 has the lower odds key.
    EXPECT_EQ(p.markedHorses, (Marks{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(p.rating.qvOrder, (V{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(p.rating.ratingOrder, (V{1, 2, 3, 5, 4, 6, 7, 8}));
    EXPECT_TRUE(p.hasRatings && p.hasOdds && p.favouritesRated);
    EXPECT_EQ(p.runners[0].oddsText, "2.5");
    EXPECT_EQ(p.runners[7].oddsText, "45.0");
    EXPECT_EQ(p.rating.rows[4].markPosition, 5);
    EXPECT_EQ(p.gapHorses, (std::array<std::string, 4>{}));
}

TEST(Indices, EqualRatingsShareARankButNotAnIndex) {
    // Equal ratings share the R rank; their order, and so their R indices,
    // follow the odds key.
    struct Case {
        const char* what;
        std::vector<int32_t> ratings;
        std::vector<std::string> odds;
        V ratingRanks, ratingOrder, rIndices;
    };
    const std::vector<Case> cases = {
        {"4 runners, horses 2 and 3 tie",
         {600, 580, 580, 550},
         {"00030", "00050", "00040", "00060"},
         {1, 2, 2, 4},
         {1, 3, 2, 4},
         {55, 43, 53, 40}},
        // Six favourites by rating make it 波乱, its best QV makes it 大穴.
        {"18 runners in three groups of six",
         fullFieldRatings,
         fullFieldOdds,
         {1, 7, 13, 1, 7, 13, 1, 7, 13, 1, 7, 13, 1, 7, 13, 1, 7, 13},
         {1, 13, 4, 7, 16, 10, 11, 2, 14, 5, 17, 8, 3, 6, 9, 15, 18, 12},
         {20, 26, 14, 43, 35, 8, 28, 11, 10, 32, 40, 3, 53, 24, 5, 55, 18, 5}},
    };
    for (const Case& c : cases) {
        const Prediction p = computed(c.ratings, c.odds);
        EXPECT_EQ(ratingRanks(p), c.ratingRanks) << c.what;
        EXPECT_EQ(p.rating.ratingOrder, c.ratingOrder) << c.what;
        EXPECT_EQ(rIndices(p), c.rIndices) << c.what;
    }
}

TEST(Indices, TiesInAFullFieldKeepTheirOrderThroughEveryOrder) {
    // Odds and QV orders of the full field too; the QV tie of horses 15 and 2
    // (37) goes by the odds key.
    const Prediction p = computed(fullFieldRatings, fullFieldOdds);
    EXPECT_EQ(p.racePattern, RacePattern::Longshot);
    EXPECT_EQ(p.rating.oddsOrder,
              (V{3, 6, 11, 1, 9, 15, 13, 4, 18, 7, 16, 2, 10, 14, 5, 17, 8, 12}));
    EXPECT_EQ(qvIndices(p),
              (V{48, 37, 34, 69, 45, 61, 63, 16, 65, 46, 83, 6, 93, 32, 37, 73, 23, 29}));
    EXPECT_EQ(p.rating.qvOrder, (V{13, 11, 16, 4, 9, 7, 6, 1, 10, 5, 15, 2, 3, 14, 18, 17, 8, 12}));
    EXPECT_EQ(p.markedHorses, (Marks{11, 16, 4, 9, 7, 6}));
}

TEST(Indices, OddsRankComparesTheRawTextOfTheOddsKey) {
    // "00035" and "   35" sort as the same number but are different texts.
    const Prediction p =
        computed({600, 590, 580}, std::vector<std::string>{"00035", "   35", "00035"});
    EXPECT_EQ(p.rating.oddsOrder, (V{1, 2, 3}));
    EXPECT_EQ(oddsRanks(p), (V{1, 2, 3}));
    EXPECT_EQ(p.runners[1].oddsText, "3.5");
}

TEST(Indices, ScratchedAndMarkedHorsesSortLastInTheirOwnOrder) {
    const Prediction p =
        computed({600, 590, 580, 570, 560},
                 std::vector<std::string>{"    /", "00030", "    -", "    *", "00050"});
    EXPECT_EQ(p.rating.oddsOrder, (V{2, 5, 3, 4, 1}));
    EXPECT_EQ(oddsRanks(p), (V{5, 1, 3, 4, 2}));
    EXPECT_EQ(p.runners[0].oddsText, "/");
    EXPECT_EQ(p.runners[2].oddsText, "-");
    EXPECT_EQ(p.runners[3].oddsText, "*");
    EXPECT_EQ(p.rating.rows[0].oddsKey, "99999");
}

TEST(Indices, PatternIndicesFlagsAndMarks) {
    // Eight runners rated 60.0 down to 53.0 in horse order, unless a case says
    // otherwise; the odds decide the pattern.
    const std::vector<int32_t> falling = {600, 590, 580, 570, 560, 550, 540, 530};
    struct Flags {
        bool quinella, trifecta, trio;
        bool operator==(const Flags&) const = default;
    };
    struct Case {
        const char* what;
        std::vector<int32_t> ratings;
        std::vector<std::string> odds;
        int pattern;
        V oIndices, rIndices, qv;
        Marks marks;
        Flags flags;
    };
    const std::vector<Case> cases = {
        // Horse 2 is second by rating and by odds: 106 leads horses 1 and 3 on
        // 98, and takes ◎ although it is not first in horse order.
        {"本命: the QV leader is marked ◎",
         falling,
         {"00045", "00035", "00025", "00055", "00065", "00075", "00085", "00095"},
         1,
         {43, 53, 55, 40, 35, 32, 28, 26},
         {55, 53, 43, 40, 35, 32, 28, 26},
         {98, 106, 98, 80, 70, 64, 56, 52},
         {2, 3, 1, 4, 5, 6},
         {false, false, false}},
        {"順当: the QV leader is marked ◎",
         falling,
         {"00045", "00035", "00030", "00055", "00065", "00075", "00085", "00095"},
         2,
         {43, 53, 55, 40, 35, 32, 28, 26},
         {55, 53, 43, 40, 35, 32, 28, 26},
         {98, 106, 98, 80, 70, 64, 56, 52},
         {2, 3, 1, 4, 5, 6},
         {true, false, false}}, // 106 - 98 = 8 <= 10
        // Nobody is second in both orders: the best QV is 98 (horses 1 and 3),
        // which is still 大穴. (99 cannot occur with these tables; the next
        // reachable value, 106, is the row above.)
        {"best QV of exactly 98 becomes 大穴",
         falling,
         {"00045", "00055", "00025", "00035", "00065", "00075", "00085", "00095"},
         4,
         {43, 28, 20, 53, 55, 32, 40, 26},
         {20, 53, 43, 28, 55, 32, 40, 26},
         {63, 81, 63, 81, 110, 64, 80, 52},
         {4, 2, 7, 6, 3, 1}, // the QV leader, horse 5, goes unmarked
         {false, true, true}},
        // Favourites by rating (4, 5, 2, 6) and by odds (1, 2, 3, 4): six
        // horses, so 波乱; the best QV under the normal table is 96 (horse 2),
        // so 大穴 with the longshot table, not the upset one.
        {"initial 波乱 with a low leader becomes 大穴 with its own table",
         {560, 580, 550, 600, 590, 570, 540, 530},
         {"00020", "00030", "00040", "00050", "00060", "00070", "00080", "00090"},
         4,
         {20, 53, 43, 28, 55, 32, 40, 26},
         {55, 43, 32, 20, 53, 28, 40, 26},
         {75, 96, 75, 48, 108, 60, 80, 52},
         {2, 7, 1, 3, 6, 8},   // horse 5 unmarked; 1 and 3 tie, 1 has the lower odds
         {false, true, true}}, // 108 - 96 = 12 > 10
        // Six favourites, but horse 1 is first by both: QV 110 under the
        // normal table keeps 波乱 and its own table, leader on ◎.
        {"波乱 with a high leader keeps the upset table",
         {600, 560, 550, 590, 580, 570, 540, 530},
         {"00020", "00030", "00040", "00050", "00060", "00070", "00080", "00090"},
         3,
         {55, 43, 40, 28, 53, 26, 35, 24},
         {55, 53, 26, 43, 40, 28, 35, 24},
         {110, 96, 66, 71, 93, 54, 70, 48},
         {1, 2, 5, 4, 7, 3},
         {false, true, true}}, // 110 - 96 = 14 > 10
    };
    for (const Case& c : cases) {
        const Prediction p = computed(c.ratings, c.odds);
        EXPECT_EQ(int(p.racePattern), c.pattern) << c.what;
        EXPECT_EQ(oIndices(p), c.oIndices) << c.what;
        EXPECT_EQ(rIndices(p), c.rIndices) << c.what;
        EXPECT_EQ(qvIndices(p), c.qv) << c.what;
        EXPECT_EQ(p.markedHorses, c.marks) << c.what;
        EXPECT_EQ((Flags{p.quinellaFlow, p.trifectaFlow, p.trioFlow}), c.flags) << c.what;
    }
}

TEST(Indices, PatternFromTheFavouritesOdds) {
    struct Case {
        std::string favouriteOdds;
        int pattern;
    };
    for (const Case& c : {Case{"00029", 1}, Case{"00030", 2}, Case{"   45", 2}}) {
        const Prediction p =
            computed({600, 590, 580, 570, 560},
                     std::vector<std::string>{c.favouriteOdds, "00100", "00200", "00300", "00400"});
        EXPECT_EQ(int(p.racePattern), c.pattern) << c.favouriteOdds;
    }
}

TEST(Indices, FavouriteOddsThatAreNotANumberStopThePrediction) {
    Prediction p = runnersOf({600, 590, 580});
    const auto s = computeIndices(p, std::vector<std::string>{"0 25", "00100", "00200"}, "中山11R");
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().message,
              "中山11R 1番の単勝オッズ（WinOdds）「0 25」が数値ではありません。処理を中止します。");
}

TEST(Indices, WithoutOddsEveryRunnerIsFirstAndNothingIsComputed) {
    const Prediction p = computed({600, 590, 580, 570, 560, 550, 540}, std::nullopt);
    EXPECT_EQ(p.racePattern, RacePattern::None);
    EXPECT_FALSE(p.hasOdds);
    EXPECT_EQ(oddsRanks(p), (V{1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(qvIndices(p), (V{0, 0, 0, 0, 0, 0, 0}));
    for (const RunnerRecord& r : p.runners)
        EXPECT_EQ(r.oddsText, "0.0");
    // The marks still go to the first six of the QV order (the gate clears them).
    EXPECT_EQ(p.markedHorses, (Marks{1, 2, 3, 4, 5, 6}));
}

TEST(Indices, WithoutRatingsThereIsNoPattern) {
    const Prediction p =
        computed({0, 0, 0, 0}, std::vector<std::string>{"00030", "00050", "00040", "00060"});
    EXPECT_FALSE(p.hasRatings);
    EXPECT_FALSE(p.favouritesRated);
    EXPECT_EQ(p.racePattern, RacePattern::None);
    EXPECT_EQ(ratingRanks(p), (V{1, 1, 1, 1}));
    EXPECT_EQ(rIndices(p), (V{0, 0, 0, 0}));
}

TEST(Indices, FiveRunnersGetFiveMarks) {
    const Prediction p =
        computed({600, 590, 580, 570, 560},
                 std::vector<std::string>{"00020", "00030", "00040", "00050", "00060"});
    EXPECT_EQ(p.markedHorses, (Marks{1, 2, 3, 4, 5, 0}));
}

TEST(Indices, PositionsBeyondEighteenScoreNothing) {
    std::vector<int32_t> ratings;
    std::vector<std::string> odds;
    for (int h = 1; h <= 20; ++h) {
        ratings.push_back(700 - 5 * h);
        odds.push_back("00" + std::to_string(100 + 10 * h));
    }
    const Prediction p = computed(ratings, odds);
    ASSERT_EQ(p.runners.size(), 20u);
    EXPECT_EQ(p.runners[17].rIndex, 3);
    EXPECT_EQ(p.runners[18].rIndex, 0);
    EXPECT_EQ(p.runners[19].oIndex, 0);
    EXPECT_EQ(p.runners[19].qvIndex, 0);
    EXPECT_EQ(p.runners[19].ratingRank, 20);
    EXPECT_EQ(pointsAt(pointsNormal, 19), 0);
    EXPECT_EQ(pointsAt(pointsLongshot, 0), 0);
}

TEST(Indices, EmptyFieldHasNothing) {
    const Prediction p = computed({}, std::vector<std::string>{});
    EXPECT_FALSE(p.hasRatings);
    EXPECT_FALSE(p.hasOdds);
    EXPECT_EQ(p.racePattern, RacePattern::None);
    EXPECT_EQ(p.markedHorses, (Marks{}));
}

namespace {

// n runners: odds keys 30, 40, ... (O rank = horse number), ratings falling
// with the horse number, except the overrides.
struct GapCase {
    const char* what;
    int runners;
    int base;                                     // rating of horse h is base - 5h
    std::vector<std::pair<int, int32_t>> ratings; // horse, rating
    std::vector<std::pair<int, std::string>> odds;
    std::array<std::string, 4> expected;
};

Prediction gapRace(const GapCase& c) {
    std::vector<int32_t> ratings;
    std::vector<std::string> odds;
    for (int h = 1; h <= c.runners; ++h) {
        ratings.push_back(c.base - 5 * h);
        const int key = 20 + 10 * h;
        odds.push_back(std::string(key < 100 ? "000" : "00") + std::to_string(key));
    }
    for (auto [h, r] : c.ratings)
        ratings[h - 1] = r;
    for (auto [h, o] : c.odds)
        odds[h - 1] = o;
    return computed(ratings, odds);
}

} // namespace

TEST(Indices, GapHorses) {
    const std::string h9 = " 9 ホース9", h10 = "10 ホース10", h11 = "11 ホース11";
    const std::vector<GapCase> cases = {
        {"one gap horse in 14", 14, 600, {{9, 597}}, {}, {h9, "", "", ""}},
        {"13 runners never", 13, 600, {{9, 597}}, {}, {}},
        {"gap below five ranks", 14, 600, {{5, 597}}, {}, {}},
        {"chain of three, the fourth left out",
         14,
         600,
         {{9, 597}, {10, 597}, {11, 597}, {12, 597}},
         {{9, "00100"}, {10, "00100"}, {11, "00100"}, {12, "00100"}},
         {h9, h10, h11, ""}},
        {"next differs in O rank: no chain",
         14,
         600,
         {{9, 597}, {10, 597}},
         {{9, "00100"}},
         {h9, "", "", ""}},
        {"an unrated runner stops it", 14, 600, {{9, 597}, {14, 0}}, {}, {}},
        {"top rating above 670", 14, 600, {{9, 597}, {1, 671}}, {}, {}},
        {"top rating 670", 14, 600, {{9, 597}, {1, 670}}, {}, {h9, "", "", ""}},
        {"top rating below 530", 14, 533, {{9, 529}}, {}, {}},
        {"top rating 530", 14, 533, {{9, 530}}, {}, {h9, "", "", ""}},
        {"best-rated runner's odds below 3.0", 14, 600, {{9, 597}, {1, 599}}, {{1, "00029"}}, {}},
        {"best-rated runner's odds exactly 3.0",
         14,
         600,
         {{9, 597}, {1, 599}},
         {{1, "00030"}},
         {h9, "", "", ""}},
    };
    for (const GapCase& c : cases) {
        const Prediction p = gapRace(c);
        EXPECT_EQ(p.gapHorses, c.expected) << c.what;
    }
}
