// Win chances learnt from a generated season whose finishing orders were
// drawn from known chances, every day imported through velmar-cli as a user
// takes the days in: the fitted weights come back, the chances are
// calibrated band by band, and the model beats the market exactly when the
// truth uses the rating.

#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::argOf;
using testing::runCli;
using testing::TempDir;

struct Truth {
    double rating;
    double market;
};

// One venue, 150 race days: about 1,500 recorded races, of which the
// winners that run again later in the season are known.
constexpr int kDays = 150;
constexpr int kRaces = 12;

struct SeasonOutcome {
    Json model;       // the model of the last day's prediction
    Json calibration; // the review's calibration over the whole season
};

// A generated season's race-card archives, in date order.
std::vector<fs::path> seasonArchives(const fs::path& out, const fs::path& home, int days,
                                     const Truth& truth, std::uint64_t seed) {
    char weights[64];
    std::snprintf(weights, sizeof weights, "%g,%g", truth.rating, truth.market);
    const auto gen = testing::runProgram(
        testing::builtProgram("velmar-gen"),
        {"season", "--out", argOf(out), "--from", "20270102", "--days", std::to_string(days),
         "--races", std::to_string(kRaces), "--seed", std::to_string(seed), "--chances", weights,
         "--archive", "--standard-data", argOf(home / "Data")});
    EXPECT_EQ(gen.exitCode, 0) << gen.err;
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().filename().string().rfind("hz", 0) == 0)
            archives.push_back(e.path());
    std::sort(archives.begin(), archives.end());
    EXPECT_EQ(archives.size(), size_t(days));
    return archives;
}

// velmar-cli import with every archive, in one call.
void importAll(const std::vector<fs::path>& archives, const fs::path& home) {
    std::vector<std::string> args{"import"};
    for (const fs::path& a : archives)
        args.push_back(argOf(a));
    args.insert(args.end(), {"--home", argOf(home)});
    const auto run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

// The first race's prediction with its model, and the review.
void readOutcome(const fs::path& home, SeasonOutcome& outcome) {
    const auto predicted = runCli({"predict", "--home", argOf(home), "--race", "0", "--json"});
    ASSERT_EQ(predicted.exitCode, 0) << predicted.err;
    outcome.model = Json::parse(predicted.out).at("model");
    const auto review = runCli({"review", "--home", argOf(home), "--json"});
    ASSERT_EQ(review.exitCode, 0) << review.err;
    outcome.calibration = Json::parse(review.out).at("calibration");
}

void learnSeason(const Truth& truth, std::uint64_t seed, SeasonOutcome& outcome) {
    TempDir dir{"velmar-chance-season"};
    const fs::path home = dir.path() / "home";
    const auto archives = seasonArchives(dir.path() / "season", home, kDays, truth, seed);
    ASSERT_FALSE(::testing::Test::HasFailure());
    ASSERT_NO_FATAL_FAILURE(importAll(archives, home));
    ASSERT_NO_FATAL_FAILURE(readOutcome(home, outcome));
}

// In at least 6 of the 7 bands the wins lie within 2.5 standard errors of
// the sum of the chances.
void expectCalibrated(const Json& calibration) {
    int within = 0;
    for (const Json& band : calibration.at("bands")) {
        const double wins = band.at("wins").get<double>();
        const double expected = band.at("expected").get<double>();
        const double error = band.at("standardError").get<double>();
        const bool ok = std::abs(wins - expected) <= 2.5 * error;
        within += ok;
        if (!ok)
            std::printf("outside 2.5 standard errors: %s\n", band.dump().c_str());
    }
    EXPECT_GE(within, 6);
}

// The maximum-likelihood weights lie within four of their standard errors
// (from the curvature of the likelihood) of the truth: a correct fit misses
// that by chance less than once in ten thousand seasons.
void expectWeights(const Json& model, const Truth& truth) {
    ASSERT_EQ(model.at("kind"), "fitted");
    EXPECT_GE(model.at("races").get<int>(), 200);
    const double a = model.at("coefficients").at("rating").get<double>();
    const double b = model.at("coefficients").at("market").get<double>();
    const double aError = model.at("standardErrors").at("rating").get<double>();
    const double bError = model.at("standardErrors").at("market").get<double>();
    EXPECT_GT(aError, 0);
    EXPECT_GT(bError, 0);
    EXPECT_NEAR(a, truth.rating, 4 * aError);
    EXPECT_NEAR(b, truth.market, 4 * bError);
}

TEST(ChanceSeason, ATruthThatUsesTheRatingIsLearntAndBeatsTheMarket) {
    const Truth truth{0.5, 1.0};
    SeasonOutcome o;
    ASSERT_NO_FATAL_FAILURE(learnSeason(truth, 11, o));
    std::printf("rating truth: model %s\ncalibration %s\n", o.model.dump().c_str(),
                o.calibration.dump().c_str());
    expectWeights(o.model, truth);
    expectCalibrated(o.calibration);
    const double model = o.calibration.at("logLoss").at("model").get<double>();
    const double market = o.calibration.at("logLoss").at("market").get<double>();
    EXPECT_LT(model, market);
    EXPECT_GT(o.calibration.at("pseudoR2").at("model").get<double>(),
              o.calibration.at("pseudoR2").at("market").get<double>());
}

TEST(ChanceSeason, AMarketTruthLeavesTheModelNoWorseThanTheMarket) {
    const Truth truth{0.0, 1.0};
    SeasonOutcome o;
    ASSERT_NO_FATAL_FAILURE(learnSeason(truth, 12, o));
    std::printf("market truth: model %s\ncalibration %s\n", o.model.dump().c_str(),
                o.calibration.dump().c_str());
    expectWeights(o.model, truth);
    expectCalibrated(o.calibration);
    // Two weights fitted on about a thousand races cost the out-of-sample
    // log-loss about 2 / (2 n) per race; 0.01 is ten times that.
    const double model = o.calibration.at("logLoss").at("model").get<double>();
    const double market = o.calibration.at("logLoss").at("market").get<double>();
    EXPECT_LE(model, market + 0.01);
}

// A backlog of days taken in by one import learns what the same days taken
// in one by one learn: each day's model is fitted on the days before it.
TEST(ChanceSeason, ABacklogImportedAtOnceLearnsWhatDayByDayImportsLearn) {
    const Truth truth{0.5, 1.0};
    TempDir dir{"velmar-chance-backlog"};
    const fs::path byDay = dir.path() / "by-day", atOnce = dir.path() / "at-once";
    const auto archives = seasonArchives(dir.path() / "season", byDay, 30, truth, 13);
    ASSERT_FALSE(::testing::Test::HasFailure());
    fs::create_directories(atOnce);
    fs::copy(byDay / "Data", atOnce / "Data", fs::copy_options::recursive);
    for (const fs::path& a : archives) {
        const auto run = runCli({"import", argOf(a), "--home", argOf(byDay)});
        ASSERT_EQ(run.exitCode, 0) << a << ": " << run.err;
    }
    ASSERT_NO_FATAL_FAILURE(importAll(archives, atOnce));
    SeasonOutcome one, all;
    ASSERT_NO_FATAL_FAILURE(readOutcome(byDay, one));
    ASSERT_NO_FATAL_FAILURE(readOutcome(atOnce, all));
    // The season is long enough for the last days to have a fitted model.
    EXPECT_EQ(one.model.at("kind"), "fitted") << one.model.dump();
    EXPECT_EQ(all.model, one.model);
    EXPECT_EQ(all.calibration, one.calibration);
}

} // namespace
} // namespace velmar::bets
