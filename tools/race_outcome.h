#pragma once
// A generated race run: who finished where, how the market ranked the
// runners, and the past-race block that each runner's later horse lines carry.

#include "tools/gen_random.h"
#include "tools/generated_day.h"

#include <string>
#include <vector>

namespace velmar::tools {

// Finishing codes besides the places 1..18.
constexpr int kFell = 31;
constexpr int kDisqualified = 32;
constexpr int kDidNotFinish = 33;
constexpr int kScratched = 34;
constexpr int kExcluded = 35;

struct RunnerResult {
    int horseNo = 0;
    int horseCode = 0;
    // 1..k over the runners that finished with a place; 31 fell, 32
    // disqualified, 33 did not finish (they started, without a place);
    // 34 scratched, 35 excluded (they did not start).
    int finishPos = 0;
    // 1..m over the runners that started (the market's order, not the
    // predicted odds' order); for those that did not start, their 34 or 35.
    int popularity = 0;

    bool started() const { return finishPos >= 1 && finishPos <= kDidNotFinish; }
    bool placed() const { return finishPos >= 1 && finishPos <= 18; }
};

struct RaceResult {
    std::string raceKey; // columns 1-22 of the race line
    std::string date;    // YYYYMMDD
    std::string venueCode;
    int raceNo = 0;
    std::vector<RunnerResult> runners; // by horse number
};

struct RaceRun {
    RaceResult result;
    // Per runner, by horse number. Body weight is left 0: the horse's owner
    // knows it.
    std::vector<GeneratedPastRace> blocks;
};

// Chances the finishing order is drawn from, in place of ability and luck:
// each runner with numeric odds has the strength exp(a * z + b * ln q), z its
// rating standardised over those runners with a rating (mean 0, population
// standard deviation 1; 0 without a rating or when all are equal), q its share
// of the summed inverse odds. The order is a Plackett-Luce draw: the winner
// with chance strength / sum, then the next among the rest, and so on.
struct ChanceTruth {
    double ratingWeight = 0; // a
    double marketWeight = 1; // b
};

// The win chances of the truth for the race's runners by horse number (0
// without numeric odds).
std::vector<double> truthChances(const Race& race, const ChanceTruth& truth);

// Runs `race`. `abilities` are the runners' abilities in horse-number order
// (those the ratings and odds were made from), `goingCode` the going of the
// race's surface that day. A runner whose odds field shows "/" is scratched;
// now and then one more is excluded at the gate, and some that start fall,
// are disqualified or do not finish. With a truth, every runner not scratched
// starts and finishes, in the order drawn from the truth's chances (those
// without numeric odds behind them).
RaceRun runRace(GenRandom& rng, const Race& race, const std::vector<double>& abilities,
                const std::string& goingCode, const ChanceTruth* truth = nullptr);

} // namespace velmar::tools
