// Win chances: the market's estimate from the odds, the conditional logit over
// the field, the pace-map points and the maximum-likelihood fit.

#include "engine/prediction.h"
#include "engine/win_chance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

using namespace velmar::engine;

namespace {

// Parses each text with numericOdds, keeping nullopt for texts that are not odds.
std::vector<std::optional<double>> oddsOf(std::initializer_list<const char*> texts) {
    std::vector<std::optional<double>> out;
    for (const char* t : texts)
        out.push_back(numericOdds(t));
    return out;
}

TEST(WinChance, OddsTextsThatAreNotNumbersGiveNoOdds) {
    const struct {
        const char* text;
        std::optional<double> odds;
    } cases[] = {{"12.3", 12.3},        {" 1.0", 1.0},         {"/", std::nullopt},
                 {"*", std::nullopt},   {"-", std::nullopt},   {"", std::nullopt},
                 {"0.0", std::nullopt}, {"1.5x", std::nullopt}};
    // Leading spaces are accepted. Trailing text, zero and the marks /, * and - give no odds.
    for (const auto& c : cases)
        EXPECT_EQ(numericOdds(c.text), c.odds) << c.text;
}

TEST(WinChance, MarketChancesLeaveOutRunnersWithoutNumericOdds) {
    // 1/2 + 1/4 + 1/4 = 1: the shares are exact.
    const auto q = marketChances(oddsOf({"2.0", "/", "4.0", "*", "-", "4.0"}));
    // Each share is 1/odds divided by the sum of 1/odds over the runners with numeric odds.
    const std::vector<std::optional<double>> expected = {0.5,          std::nullopt, 0.25,
                                                         std::nullopt, std::nullopt, 0.25};
    EXPECT_EQ(q, expected);

    // Five runners at 7.5 each get 1/5.
    const auto equal = marketChances(oddsOf({"7.5", "7.5", "7.5", "7.5", "7.5"}));
    for (const auto& c : equal)
        EXPECT_DOUBLE_EQ(*c, 0.2);

    // With no numeric odds, every share is empty.
    const auto none = marketChances(oddsOf({"/", "*", "-"}));
    for (const auto& c : none)
        EXPECT_FALSE(c);
}

TEST(WinChance, RatingsAreStandardisedOverTheRunnersWithAChanceAndARating) {
    // Runner 3 has no rating and runner 4 is scratched: neither moves the mean.
    const std::vector<ChanceInput> field = {
        {600, 3.0}, {800, 5.0}, {0, 9.0}, {2000, std::nullopt}, {1000, 4.0}};
    // The mean and the population standard deviation come from 600, 800 and 1000 only. The mean is
    // 800 and the deviation is √(80000/3), dividing by 3 rather than 2.
    const auto z = standardisedRatings(field);
    const double sd = std::sqrt((200.0 * 200.0 * 2) / 3);
    EXPECT_DOUBLE_EQ(z[0], -200.0 / sd);
    EXPECT_DOUBLE_EQ(z[1], 0.0);
    // Runners left out of the statistics get 0.
    EXPECT_EQ(z[2], 0.0);
    EXPECT_EQ(z[3], 0.0);
    EXPECT_DOUBLE_EQ(z[4], 200.0 / sd);

    // Equal ratings have zero spread, and every runner then scores 0.
    const auto flat = standardisedRatings({{700, 3.0}, {700, 4.0}, {0, 5.0}});
    EXPECT_EQ(flat, (std::vector<double>{0, 0, 0}));
}

TEST(WinChance, TheMarketModelGivesTheMarketChancesAndAFittedOneSumsToOne) {
    const std::vector<ChanceInput> field = {{900, 2.5},  {0, std::nullopt}, {700, 6.0},
                                            {500, 12.0}, {0, 30.0},         {800, 4.0}};
    std::vector<std::optional<double>> odds;
    for (const auto& r : field)
        odds.push_back(r.odds);
    const auto q = marketChances(odds);
    // WinModel::market() reproduces the market shares to rounding.
    const auto market = winChances(field, WinModel::market());
    for (size_t i = 0; i < field.size(); ++i) {
        ASSERT_EQ(market[i].has_value(), q[i].has_value());
        if (q[i]) {
            EXPECT_NEAR(*market[i], *q[i], 1e-15);
        }
    }

    WinModel fitted;
    fitted.kind = WinModel::Kind::Fitted;
    fitted.ratingWeight = 0.8;
    fitted.marketWeight = 0.7;
    // With rating weight 0.8 and market weight 0.7, the chances still sum to 1 over the runners
    // with odds. The runner without odds gets no chance.
    const auto p = winChances(field, fitted);
    EXPECT_FALSE(p[1]);
    double sum = 0;
    for (const auto& c : p)
        sum += c.value_or(0);
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // The best-rated runner gains on its market share, the worst-rated loses.
    EXPECT_GT(*p[0], *q[0]);
    EXPECT_LT(*p[3], *q[3]);
}

TEST(WinChance, PointsStopAtTheirCaps) {
    const struct {
        double chance, odds, win, ret;
    } cases[] = {
        {0.0, 10.0, 0.0, 0.0},      {0.25, 4.0, 5.5, 5.5},  {0.5, 2.0, 11.0, 5.5},
        {0.6, 1.5, 11.0, 4.95},     {0.1, 20.0, 2.2, 11.0}, {0.1, 30.0, 2.2, 11.0},
        {0.499, 4.1, 10.978, 11.0},
    };
    // Win points are 22 times the chance, capped at 11: 0.25 gives 5.5, and 0.5 already reaches
    // the cap. Return points are 5.5 times chance times odds, also capped at 11: 0.6 at 1.5 gives
    // 4.95, while 0.499 at 4.1 (2.046) is capped.
    for (const auto& c : cases) {
        EXPECT_NEAR(winPointsOf(c.chance), c.win, 1e-12) << c.chance;
        EXPECT_NEAR(returnPointsOf(c.chance, c.odds), c.ret, 1e-12) << c.chance << " " << c.odds;
    }
}

TEST(WinChance, ARaceWithoutOddsHasNoChancesAndNoPoints) {
    Prediction p;
    p.runners.resize(3);
    const char* texts[] = {"2.0", "/", "4.0"};
    for (int i = 0; i < 3; ++i) {
        p.runners[i].oddsText = texts[i];
        p.runners[i].rating = 500 + 100 * i;
    }
    p.hasOdds = true;
    // Only runners 0 and 2 have odds (2.0 and 4.0). Runner 0's chance is 0.5/0.75 = 2/3 and its
    // expected return is 2/3 × 2 = 4/3. Its win points of 14.7 are capped at 11, and its return
    // points are 5.5 × 4/3.
    fillWinChances(p, WinModel::market());
    EXPECT_DOUBLE_EQ(*p.runners[0].winChance, 2.0 / 3);
    EXPECT_DOUBLE_EQ(*p.runners[0].expectedReturn, 4.0 / 3);
    EXPECT_DOUBLE_EQ(p.runners[0].winPoints, 11.0);
    EXPECT_DOUBLE_EQ(p.runners[0].returnPoints, 5.5 * 4.0 / 3);
    EXPECT_FALSE(p.runners[1].winChance);
    EXPECT_EQ(p.runners[1].winPoints, 0.0);
    EXPECT_EQ(p.runners[1].returnPoints, 0.0);
    EXPECT_EQ(winModelText(p.winModel), "市場オッズのみ");

    // Without odds, a second fill clears everything the first one set.
    p.hasOdds = false;
    fillWinChances(p, WinModel::market());
    for (const RunnerRecord& r : p.runners) {
        EXPECT_FALSE(r.winChance);
        EXPECT_FALSE(r.expectedReturn);
        EXPECT_EQ(r.winPoints, 0.0);
        EXPECT_EQ(r.returnPoints, 0.0);
    }
}

// Races whose winners are drawn from known chances with the given weights.
std::vector<FitRace> drawnRaces(int count, double a, double b, unsigned seed) {
    // The fixed seed makes the draw repeatable. Fields have 6 to 16 runners with ratings from 300
    // to 1200 and odds of 1 plus a lognormal draw, and every 24 races share a date number.
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> fieldSize(6, 16), rating(300, 1200);
    std::lognormal_distribution<double> odds(2.2, 0.9);
    std::vector<FitRace> races;
    for (int r = 0; r < count; ++r) {
        FitRace race;
        race.ymd = 20270101 + r / 24;
        const int n = fieldSize(rng);
        for (int i = 0; i < n; ++i)
            race.field.push_back({rating(rng), 1.0 + odds(rng)});
        WinModel truth;
        truth.ratingWeight = a;
        truth.marketWeight = b;
        // The winner is drawn from the chances of a model with the true weights, so a fit over
        // enough races should recover those weights.
        const auto p = winChances(race.field, truth);
        std::vector<double> w;
        for (const auto& c : p)
            w.push_back(*c);
        race.winner = std::discrete_distribution<int>(w.begin(), w.end())(rng);
        races.push_back(std::move(race));
    }
    return races;
}

TEST(WinChance, TheFitFindsTheWeightsTheWinnersWereDrawnWith) {
    // With 4,000 races the standard errors of both weights are about 0.02
    // (from the information matrix at the truth); 0.1 is five of them.
    for (const auto& [a, b] : {std::pair{0.0, 1.0}, std::pair{0.6, 0.8}}) {
        const auto races = drawnRaces(4000, a, b, 7);
        const WinModel m = fitWinModel(races);
        EXPECT_EQ(m.kind, WinModel::Kind::Fitted);
        // races counts the usable races, and through is the last race's date.
        EXPECT_EQ(m.races, 4000);
        EXPECT_EQ(m.through, races.back().ymd);
        EXPECT_NEAR(m.ratingWeight, a, 0.1);
        EXPECT_NEAR(m.marketWeight, b, 0.1);
        // The optimum: its likelihood is the sum of the winners' log chances
        // and no nearby model does better.
        double sum = 0;
        for (const FitRace& r : races)
            sum += *winnerLogChance(r, m);
        EXPECT_NEAR(m.logLikelihood, sum, 1e-6);
        // Each of the four neighbours, one step of 0.01 in one weight, must score strictly lower.
        for (const auto& [da, db] :
             {std::pair{0.01, 0.0}, {-0.01, 0.0}, {0.0, 0.01}, {0.0, -0.01}}) {
            WinModel near = m;
            near.ratingWeight += da;
            near.marketWeight += db;
            double other = 0;
            for (const FitRace& r : races)
                other += *winnerLogChance(r, near);
            EXPECT_LT(other, m.logLikelihood);
        }
        EXPECT_EQ(winModelText(m), "記録から学習（4000 レース）");
    }
}

TEST(WinChance, TooFewUsableRacesLeaveTheMarket) {
    // This is exactly the minimum count, and two of the races are then made unusable.
    auto races = drawnRaces(kMinFittedRaces, 0.6, 0.8, 3);
    // One race whose winner was scratched and one with a single runner with
    // odds do not count.
    races[0].field[races[0].winner].odds.reset();
    races[1].field = {{500, 2.0}, {600, std::nullopt}};
    races[1].winner = 0;
    EXPECT_EQ(fitWinModel(races), WinModel::market());
    // One more usable race still leaves the count one short of the minimum.
    races.push_back(drawnRaces(2, 0.6, 0.8, 4)[0]);
    EXPECT_EQ(fitWinModel(races), WinModel::market());
    races.push_back(drawnRaces(2, 0.6, 0.8, 4)[1]);
    // The second added race brings the usable count to exactly kMinFittedRaces, which is enough to
    // fit.
    EXPECT_EQ(fitWinModel(races).races, kMinFittedRaces);
}

} // namespace

namespace {

TEST(WinChance, TheLineShownForARunnerNamesTheModel) {
    WinModel fitted;
    fitted.kind = WinModel::Kind::Fitted;
    fitted.races = 250;
    // The chance shows as a percentage with one decimal and the expected return with two decimals
    // (0.949 rounds to 0.95). The model text follows in parentheses.
    EXPECT_EQ(winChanceLine(0.123, 0.949, WinModel::market()),
              "勝率 12.3 %　期待値 0.95　（市場オッズのみ）");
    // Empty values show as a dash.
    EXPECT_EQ(winChanceLine(std::nullopt, std::nullopt, fitted),
              "勝率 -　期待値 -　（記録から学習（250 レース））");
}

TEST(WinChance, TheDayUsesTheLatestModelFittedBeforeIt) {
    // Builds a fitted model with enough races, a last fitted date and a rating weight that tells
    // the two models apart.
    auto fittedThrough = [](int32_t ymd, double a) {
        WinModel m;
        m.kind = WinModel::Kind::Fitted;
        m.through = ymd;
        m.races = kMinFittedRaces;
        m.ratingWeight = a;
        return m;
    };
    const std::vector<WinModel> models = {fittedThrough(20270105, 0.1),
                                          fittedThrough(20270112, 0.2)};
    const struct {
        int32_t ymd;
        WinModel expected;
    } cases[] = {{20270105, WinModel::market()},
                 {20270106, models[0]},
                 {20270112, models[0]},
                 {20270113, models[1]}};
    // A model counts only if it was fitted through a date before the day. On 20270105 the first
    // model is not yet usable, and from 20270106 through 20270112 the first model is chosen.
    for (const auto& c : cases)
        EXPECT_EQ(modelBefore(models, c.ymd), c.expected) << c.ymd;
    // With no models, the market model serves.
    EXPECT_EQ(modelBefore({}, 20270113), WinModel::market());
}

} // namespace
