/*
 * Turns each runner's odds and rating into a win chance and a pace-map position, and fits the
 * rating and market weights from recorded races. fieldOf keeps only runners with numeric odds and
 * gives each a standardised rating and a log market chance. softmax turns these into chances, and
 * winChances maps them back to the full field. fitWinModel runs Newton steps over the races that
 * prepare accepts, using the likelihood, gradient and curvature from derivatives. fillWinChances
 * applies a model, usually the one modelBefore picks for the day, to a prediction.
 */
#include "engine/win_chance.h"

#include "data/text.h"
#include "engine/prediction.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace velmar::engine {

std::string winModelText(const WinModel& model) {
    if (model.kind == WinModel::Kind::Market)
        return "市場オッズのみ";
    return "記録から学習（" + std::to_string(model.races) + " レース）";
}

// The whole trimmed text must parse, so "12.3x" is rejected; "inf" parses but fails isfinite, and
// "nan" or "0" fail the v > 0 test.
std::optional<double> numericOdds(std::string_view oddsText) {
    const std::string_view t = data::trimmed(oddsText);
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (t.empty() || ec != std::errc{} || end != t.data() + t.size() || !(v > 0) ||
        !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The overround is divided out so the chances sum to 1. For example, odds 2.0 and 4.0 give 0.5 +
// 0.25 = 0.75, so q is 0.667 and 0.333. With no numeric odds at all, sum stays 0 and no division
// happens.
std::vector<std::optional<double>> marketChances(const std::vector<std::optional<double>>& odds) {
    double sum = 0;
    for (const auto& o : odds)
        if (o)
            sum += 1.0 / *o;
    std::vector<std::optional<double>> q(odds.size());
    for (size_t i = 0; i < odds.size(); ++i)
        if (odds[i])
            q[i] = (1.0 / *odds[i]) / sum;
    return q;
}

// Only runners with odds and a nonzero rating enter the mean and the population spread; everyone
// else keeps z = 0, the field average. For example, ratings 60 and 80 give mean 70 and sd 10, so z
// is -1 and +1.
std::vector<double> standardisedRatings(const std::vector<ChanceInput>& field) {
    std::vector<double> z(field.size(), 0.0);
    double sum = 0, sumSq = 0;
    int n = 0;
    for (const ChanceInput& r : field)
        if (r.odds && r.rating != 0) {
            sum += r.rating;
            ++n;
        }
    if (n == 0)
        return z;
    const double mean = sum / n;
    for (const ChanceInput& r : field)
        if (r.odds && r.rating != 0)
            sumSq += (r.rating - mean) * (r.rating - mean);
    const double sd = std::sqrt(sumSq / n);
    // Equal ratings tell nothing apart; rounding leaves a tiny spread.
    if (!(sd > 1e-9))
        return z;
    for (size_t i = 0; i < field.size(); ++i)
        if (field[i].odds && field[i].rating != 0)
            z[i] = (field[i].rating - mean) / sd;
    return z;
}

namespace {

// The field's utilities and covariates, over the runners with a chance.
struct Field {
    std::vector<size_t> at; // index into the race's field
    std::vector<double> z;
    std::vector<double> lnq;
};

// Runners without a market chance are dropped here, so every later step works on a compacted list;
// `at` maps each position back to the race's field. lnq is finite because every kept q is above 0.
Field fieldOf(const std::vector<ChanceInput>& field) {
    std::vector<std::optional<double>> odds;
    odds.reserve(field.size());
    for (const ChanceInput& r : field)
        odds.push_back(r.odds);
    const auto q = marketChances(odds);
    const auto z = standardisedRatings(field);
    Field f;
    for (size_t i = 0; i < field.size(); ++i)
        if (q[i]) {
            f.at.push_back(i);
            f.z.push_back(z[i]);
            f.lnq.push_back(std::log(*q[i]));
        }
    return f;
}

// Chances of the field's runners with a chance (softmax, shifted by the
// largest utility so no exp overflows).
std::vector<double> softmax(const Field& f, double a, double b) {
    std::vector<double> p(f.at.size());
    double top = -INFINITY;
    for (size_t i = 0; i < p.size(); ++i) {
        // At the market model (a = 0, b = 1) the utility is ln q, and because q sums to 1 the
        // softmax gives back q exactly.
        p[i] = a * f.z[i] + b * f.lnq[i];
        top = std::max(top, p[i]);
    }
    double sum = 0;
    for (double& v : p) {
        v = std::exp(v - top);
        sum += v;
    }
    for (double& v : p)
        v /= sum;
    return p;
}

} // namespace

// Runners left out by fieldOf keep an empty chance.
std::vector<std::optional<double>> winChances(const std::vector<ChanceInput>& field,
                                              const WinModel& model) {
    std::vector<std::optional<double>> out(field.size());
    const Field f = fieldOf(field);
    const auto p = softmax(f, model.ratingWeight, model.marketWeight);
    for (size_t i = 0; i < f.at.size(); ++i)
        out[f.at[i]] = p[i];
    return out;
}

// The chance is capped at 0.5, so 0.25 gives 5.5 and any chance from 0.5 up gives 11.
double winPointsOf(double chance) {
    return 22.0 * std::min(chance, 0.5);
}

double returnPointsOf(double chance, double odds) {
    return 5.5 * std::min(chance * odds, 2.0);
}

namespace {

// A race ready for the fit: covariates of the runners with a chance and the
// winner's place among them.
struct Prepared {
    Field field;
    size_t winner = 0;
};

// A race is rejected when its winner index is out of range, when fewer than two runners have odds,
// or when the winner has no odds. Otherwise the winner's index is re-expressed as a position in
// the compacted field.
std::optional<Prepared> prepare(const FitRace& race) {
    if (race.winner < 0 || static_cast<size_t>(race.winner) >= race.field.size())
        return std::nullopt;
    Prepared p{fieldOf(race.field), 0};
    if (p.field.at.size() < 2)
        return std::nullopt;
    const auto it = std::find(p.field.at.begin(), p.field.at.end(), size_t(race.winner));
    if (it == p.field.at.end())
        return std::nullopt;
    p.winner = static_cast<size_t>(it - p.field.at.begin());
    return p;
}

struct Derivatives {
    double logLik = 0;
    double g[2] = {0, 0};              // gradient in (a, b)
    double h[2][2] = {{0, 0}, {0, 0}}; // minus the Hessian (positive semi-definite)
};

// Per race, the gradient is the winner's covariates minus their chance-weighted means. h adds up
// the chance-weighted covariance of (z, ln q), which keeps h positive semi-definite and the
// log-likelihood concave.
Derivatives derivatives(const std::vector<Prepared>& races, double a, double b) {
    Derivatives d;
    for (const Prepared& r : races) {
        const auto p = softmax(r.field, a, b);
        double mz = 0, mq = 0, zz = 0, zq = 0, qq = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const double z = r.field.z[i], q = r.field.lnq[i];
            mz += p[i] * z;
            mq += p[i] * q;
            zz += p[i] * z * z;
            zq += p[i] * z * q;
            qq += p[i] * q * q;
        }
        d.logLik += std::log(p[r.winner]);
        d.g[0] += r.field.z[r.winner] - mz;
        d.g[1] += r.field.lnq[r.winner] - mq;
        d.h[0][0] += zz - mz * mz;
        d.h[0][1] += zq - mz * mq;
        d.h[1][1] += qq - mq * mq;
    }
    // Only the upper triangle is summed in the loop; symmetry fills the rest.
    d.h[1][0] = d.h[0][1];
    return d;
}

} // namespace

WinModel fitWinModel(const std::vector<FitRace>& races) {
    std::vector<Prepared> usable;
    usable.reserve(races.size());
    int32_t through = 0;
    for (const FitRace& race : races)
        if (auto p = prepare(race)) {
            usable.push_back(std::move(*p));
            through = std::max(through, race.ymd);
        }
    // `through` only counts usable races, so it is the last date the fit actually saw.
    if (usable.size() < static_cast<size_t>(kMinFittedRaces))
        return WinModel::market();

    // The fit starts at the market model. Each Newton step solves h·(da, db) = g with the 2×2
    // inverse, and because h is minus the Hessian, adding the step moves uphill.
    double a = 0, b = 1;
    Derivatives d = derivatives(usable, a, b);
    for (int iteration = 0; iteration < 100; ++iteration) {
        const double det = d.h[0][0] * d.h[1][1] - d.h[0][1] * d.h[1][0];
        double da = 0, db = 0;
        if (std::abs(det) > 1e-12) {
            da = (d.h[1][1] * d.g[0] - d.h[0][1] * d.g[1]) / det;
            db = (d.h[0][0] * d.g[1] - d.h[1][0] * d.g[0]) / det;
        } else if (d.h[1][1] > 1e-12) {
            // Ratings that never vary: only the market's weight is there to fit.
            db = d.g[1] / d.h[1][1];
        }
        // The likelihood is concave, yet a full step from far away can
        // overshoot: halve it until the likelihood does not fall.
        double step = 1;
        Derivatives next;
        for (int halving = 0; halving < 30; ++halving) {
            next = derivatives(usable, a + step * da, b + step * db);
            if (next.logLik >= d.logLik - 1e-12)
                break;
            step /= 2;
        }
        a += step * da;
        b += step * db;
        // Convergence is judged on the step actually applied after any halving; without it, the
        // loop stops after 100 iterations.
        const bool done = std::abs(step * da) < 1e-10 && std::abs(step * db) < 1e-10;
        d = next;
        if (done)
            break;
    }
    WinModel m;
    m.kind = WinModel::Kind::Fitted;
    m.ratingWeight = a;
    m.marketWeight = b;
    m.races = static_cast<int>(usable.size());
    m.through = through;
    m.logLikelihood = d.logLik;
    // The standard errors are the square roots of the diagonal of h's inverse: h11/det for a and
    // h00/det for b. They stay 0 when h is singular.
    const double det = d.h[0][0] * d.h[1][1] - d.h[0][1] * d.h[1][0];
    if (det > 0) {
        m.ratingError = std::sqrt(d.h[1][1] / det);
        m.marketError = std::sqrt(d.h[0][0] / det);
    }
    return m;
}

std::optional<double> winnerLogChance(const FitRace& race, const WinModel& model) {
    const auto p = prepare(race);
    if (!p)
        return std::nullopt;
    // This uses the same filter as the fit, so models can be compared on the same races.
    return std::log(softmax(p->field, model.ratingWeight, model.marketWeight)[p->winner]);
}

std::string winChanceLine(const std::optional<double>& chance,
                          const std::optional<double>& expectedReturn, const WinModel& model) {
    const std::string percent = chance ? data::format01(*chance * 100.0) + " %" : "-";
    std::string ret = "-";
    if (expectedReturn) {
        char buffer[32];
        // The expected return is shown with two decimals, so 0.953 appears as "0.95".
        std::snprintf(buffer, sizeof buffer, "%.2f", *expectedReturn);
        ret = buffer;
    }
    return "勝率 " + percent + "　期待値 " + ret + "　（" + winModelText(model) + "）";
}

WinModel modelBefore(const std::vector<WinModel>& models, int32_t ymd) {
    WinModel chosen = WinModel::market();
    for (const WinModel& m : models)
        if (m.kind == WinModel::Kind::Fitted && m.through < ymd && m.races >= kMinFittedRaces &&
            (chosen.kind == WinModel::Kind::Market || m.through > chosen.through))
            chosen = m;
    return chosen;
}

void fillWinChances(Prediction& prediction, const WinModel& model) {
    prediction.winModel = model;
    std::vector<ChanceInput> field;
    field.reserve(prediction.runners.size());
    for (const RunnerRecord& r : prediction.runners)
        field.push_back({r.rating, prediction.hasOdds ? numericOdds(r.oddsText) : std::nullopt});
    const auto chances = winChances(field, model);
    for (size_t i = 0; i < field.size(); ++i) {
        RunnerRecord& r = prediction.runners[i];
        r.winChance = chances[i];
        // Old values are cleared first so that a runner who lost its odds keeps nothing from an
        // earlier fill.
        r.expectedReturn.reset();
        r.winPoints = r.returnPoints = 0;
        if (!chances[i])
            continue;
        // field[i].odds is set whenever chances[i] is, because a chance exists only for runners
        // with numeric odds.
        r.expectedReturn = *chances[i] * *field[i].odds;
        r.winPoints = winPointsOf(*chances[i]);
        r.returnPoints = returnPointsOf(*chances[i], *field[i].odds);
    }
}

} // namespace velmar::engine
