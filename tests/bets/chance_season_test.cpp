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

void learnSeason(const Truth& truth, std::uint64_t seed, SeasonOutcome& outcome) {
    TempDir dir{"velmar-chance-season"};
    const fs::path out = dir.path() / "season", home = dir.path() / "home";
    char weights[64];
    std::snprintf(weights, sizeof weights, "%g,%g", truth.rating, truth.market);
    const auto gen = testing::runProgram(
        testing::builtProgram("velmar-gen"),
        {"season", "--out", argOf(out), "--from", "20270102", "--days", std::to_string(kDays),
         "--races", std::to_string(kRaces), "--seed", std::to_string(seed), "--chances", weights,
         "--archive", "--standard-data", argOf(home / "Data")});
    ASSERT_EQ(gen.exitCode, 0) << gen.err;
    std::vector<fs::path> archives;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().filename().string().rfind("hz", 0) == 0)
            archives.push_back(e.path());
    std::sort(archives.begin(), archives.end());
    ASSERT_EQ(archives.size(), size_t(kDays));
    for (const fs::path& a : archives) {
        const auto run = runCli({"import", argOf(a), "--home", argOf(home)});
        ASSERT_EQ(run.exitCode, 0) << a << ": " << run.err;
    }
    const auto predicted = runCli({"predict", "--home", argOf(home), "--race", "0", "--json"});
    ASSERT_EQ(predicted.exitCode, 0) << predicted.err;
    outcome.model = Json::parse(predicted.out).at("model");
    const auto review = runCli({"review", "--home", argOf(home), "--json"});
    ASSERT_EQ(review.exitCode, 0) << review.err;
    outcome.calibration = Json::parse(review.out).at("calibration");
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

} // namespace
} // namespace velmar::bets
