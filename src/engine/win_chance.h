#pragma once
// Every runner's chance to win and what a win ticket is worth at the
// predicted odds. The market's own estimate comes from the odds alone; the
// learnt model is a conditional logit over the field,
//   p_i = exp(u_i) / sum_j exp(u_j),   u_i = a * z_i + b * ln q_i,
// with z the rating standardised within the race and q the market chance,
// fitted by maximum likelihood on the user's recorded races whose winner is
// known. Until enough races are known, the model is the market alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::engine {

// Fewer races with a known winner than this: the market alone.
inline constexpr int kMinFittedRaces = 200;

struct WinModel {
    enum class Kind { Market, Fitted };
    Kind kind = Kind::Market;
    double ratingWeight = 0; // a
    double marketWeight = 1; // b
    int races = 0;           // races the fit used
    int32_t through = 0;     // last race date (YYYYMMDD) the fit used
    double logLikelihood = 0;
    // Standard errors of a and b from the curvature of the likelihood at the
    // fit (0 for the market).
    double ratingError = 0;
    double marketError = 0;

    static WinModel market() { return {}; }
    bool operator==(const WinModel&) const = default;
};

// "市場オッズのみ" or "記録から学習（n レース）".
std::string winModelText(const WinModel& model);

// The numeric win odds of an odds text ("12.3"); none for "/" (scratched),
// "*", "-", an empty or non-positive text.
std::optional<double> numericOdds(std::string_view oddsText);

// Market chances: (1/odds) / sum(1/odds) over the runners with numeric odds;
// none for the others.
std::vector<std::optional<double>> marketChances(const std::vector<std::optional<double>>& odds);

// One runner as the model sees it.
struct ChanceInput {
    int32_t rating = 0; // 0: none
    std::optional<double> odds;
};

// Ratings standardised over the runners with a chance and a rating (mean 0,
// population standard deviation 1); 0 for the others, and for all when the
// ratings are all equal.
std::vector<double> standardisedRatings(const std::vector<ChanceInput>& field);

// Win chances of a field under the model; none without numeric odds. They
// sum to 1 over the runners with a chance.
std::vector<std::optional<double>> winChances(const std::vector<ChanceInput>& field,
                                              const WinModel& model);

// The pace map's axes, both 0..11.
double winPointsOf(double chance);                 // 22 * min(p, 0.5)
double returnPointsOf(double chance, double odds); // 5.5 * min(p * odds, 2.0)

// A recorded race for the fit: its field and the winner's index in it.
struct FitRace {
    std::vector<ChanceInput> field;
    int winner = -1;
    int32_t ymd = 0;
};

// Maximum likelihood by Newton-Raphson from the market (a = 0, b = 1). Races
// whose winner has no chance or with fewer than two runners with a chance are
// left out. Below kMinFittedRaces usable races the market model is returned.
WinModel fitWinModel(const std::vector<FitRace>& races);

// The log of the winner's chance under the model; none when the race is not
// usable for the fit.
std::optional<double> winnerLogChance(const FitRace& race, const WinModel& model);

// The model for predicting races of day `ymd`: the stored model fitted
// through the latest date before it (`models` oldest first), else the market.
WinModel modelBefore(const std::vector<WinModel>& models, int32_t ymd);

// The line the screens show for a runner: "勝率 12.3 %　期待値 0.95
// （市場オッズのみ）", with "-" for a runner without a chance.
std::string winChanceLine(const std::optional<double>& chance,
                          const std::optional<double>& expectedReturn, const WinModel& model);

struct Prediction;

// Fills every runner's win chance, expected return and pace-map points from
// its rating and odds text, and records the model used. A race without odds
// has no chances.
void fillWinChances(Prediction& prediction, const WinModel& model);

} // namespace velmar::engine
