/*
 * Simulates one race of the generated data. A "/" in a runner's odds field scratches it. Without a
 * ChanceTruth, one runner may be excluded at the gate and some starters fall, are disqualified or
 * do not finish. Finishers are then ordered either by ability plus normal noise or, with a truth,
 * by a Plackett-Luce draw over truthChances. A separate noisy ranking on the predicted odds gives
 * each starter its popularity. From the placed order the code derives a winner time, margins in
 * tenths, sectional times and corner positions, and fills one GeneratedPastRace block per runner
 * in horse-number order.
 */
#include "tools/race_outcome.h"

#include "data/sjis.h"
#include "data/text.h"
#include "tools/gen_calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>

namespace velmar::tools {

using data::sjisLeft;

namespace {

// Share of races in which one runner is excluded at the gate, and of runners
// that start but end without a place.
constexpr double kExclusionShare = 0.1;
// These are chances per starter, not per race, so a 16-runner flat field loses 0.32 runners to an
// abnormal end on average, and a jump field four times as many.
constexpr double kFlatAbnormalShare = 0.02;
constexpr double kJumpAbnormalShare = 0.08;

// Only the first "ステークス" becomes "Ｓ", and it is replaced before sjisLeft cuts the name to 14. This
// keeps more of the name itself within the cut.
std::string shortRaceName(std::string name) {
    const std::string stakes = "ステークス";
    if (auto at = name.find(stakes); at != std::string::npos)
        name.replace(at, stakes.size(), "Ｓ");
    return sjisLeft(name, 14);
}

// Turns tenths of a second into minute, two-digit seconds and tenth digits. For example, 1234
// tenths gives 1234/600 = 2, (1234%600)/10 = 3 and 1234%10 = 4, so "2034" (2:03.4).
std::string timeText(int tenths) {
    return zeroPadded(tenths / 600, 1) + zeroPadded((tenths % 600) / 10, 2) +
           zeroPadded(tenths % 10, 1);
}

// Indices of `members` ordered by `key`, ascending; equal keys keep the
// horse-number order.
std::vector<size_t> orderBy(std::vector<size_t> members, const std::vector<double>& key) {
    // Callers pass indices in ascending order, so stable_sort settles ties by horse number. The
    // performance key is negated ability, so the best runner sorts first.
    std::stable_sort(members.begin(), members.end(),
                     [&](size_t a, size_t b) { return key[a] < key[b]; });
    return members;
}

// The odds field as a number; none for "/", "*", "-" or a non-positive value.
std::optional<double> numericOdds(const std::string& field) {
    // Only a field that strtod consumes completely counts. "12.5" gives 12.5, while "12.5a", "/"
    // and "" give none. The !(v > 0) test also rejects zero, negatives and NaN.
    const std::string t = data::trim(field);
    char* end = nullptr;
    const double v = t.empty() ? 0 : std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size() || !(v > 0))
        return std::nullopt;
    return v;
}

// A Plackett-Luce order of `members` by `strength`.
std::vector<size_t> drawnOrder(GenRandom& rng, std::vector<size_t> members,
                               const std::vector<double>& strength) {
    // Each round removes one member, chosen with probability strength / remaining total. The pick
    // walks the cumulative strengths until u turns negative. With strengths 0.5, 0.3 and 0.2 and u
    // = 0.6, the first step leaves 0.1 and the second -0.2, so the second member is taken. The
    // last member is the fallback if u never drops below zero. A zero-strength member can only be
    // taken that way.
    std::vector<size_t> order;
    while (!members.empty()) {
        double total = 0;
        for (size_t i : members)
            total += strength[i];
        double u = rng.unit() * total;
        size_t pick = members.size() - 1;
        for (size_t j = 0; j < members.size(); ++j) {
            u -= strength[members[j]];
            if (u < 0) {
                pick = j;
                break;
            }
        }
        order.push_back(members[pick]);
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return order;
}

} // namespace

// Runners without numeric odds get no strength, and with no numeric odds at all every chance is 0.
// Example with a = 0 and b = 2: odds 2.0 and 4.0 give q = 0.667 and 0.333, strengths 0.444 and
// 0.111, normalised to 0.8 and 0.2.
std::vector<double> truthChances(const Race& race, const ChanceTruth& truth) {
    const size_t n = race.runners.size();
    std::vector<std::optional<double>> odds(n);
    double inverse = 0, sum = 0, sumSq = 0;
    int rated = 0;
    for (size_t i = 0; i < n; ++i) {
        odds[i] = numericOdds(race.runners[i].winOdds);
        if (!odds[i])
            continue;
        inverse += 1.0 / *odds[i];
        if (race.runners[i].rating != 0) {
            sum += race.runners[i].rating;
            ++rated;
        }
    }
    // Mean and standard deviation use only runners that have numeric odds and a nonzero rating, so
    // a zero rating never drags the mean.
    const double mean = rated ? sum / rated : 0;
    for (size_t i = 0; i < n; ++i)
        if (odds[i] && race.runners[i].rating != 0)
            sumSq += (race.runners[i].rating - mean) * (race.runners[i].rating - mean);
    const double sd = rated ? std::sqrt(sumSq / rated) : 0;
    std::vector<double> strength(n, 0.0);
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!odds[i])
            continue;
        const double z =
            race.runners[i].rating != 0 && sd > 1e-9 ? (race.runners[i].rating - mean) / sd : 0.0;
        const double q = (1.0 / *odds[i]) / inverse;
        strength[i] = std::exp(truth.ratingWeight * z + truth.marketWeight * std::log(q));
        total += strength[i];
    }
    for (double& v : strength)
        v = total > 0 ? v / total : 0;
    return strength;
}

// Results are built in three steps: who starts, then the order and popularity, then per-runner
// blocks. A nonzero finishPos set in an earlier step is how later steps tell non-starters and
// abnormal ends apart.
RaceRun runRace(GenRandom& rng, const Race& race, const std::vector<double>& abilities,
                const std::string& goingCode, const ChanceTruth* truth) {
    const size_t n = race.runners.size();
    RaceRun run;
    RaceResult& res = run.result;
    res.raceKey = race.raceKey();
    res.date = race.date;
    res.venueCode = race.venueCode;
    res.raceNo = race.raceNo;
    res.runners.resize(n);
    for (size_t i = 0; i < n; ++i) {
        res.runners[i].horseNo = race.runners[i].horseNo;
        res.runners[i].horseCode = race.runners[i].horse.horseCode;
    }

    // Who does not start: the scratched, known when the odds were made, and
    // now and then one excluded at the gate.
    std::vector<size_t> notScratched;
    for (size_t i = 0; i < n; ++i) {
        // A scratched runner's finishPos becomes nonzero here, so the starter loop below skips it.
        if (data::trim(race.runners[i].winOdds) == "/")
            res.runners[i].finishPos = kScratched;
        else
            notScratched.push_back(i);
    }
    // At most one runner is excluded, picked among those not scratched, and only without a truth,
    // so a truth run keeps every unscratched runner.
    if (!truth && !notScratched.empty() && rng.chance(kExclusionShare))
        res.runners[notScratched[static_cast<size_t>(
                        rng.between(0, static_cast<int>(notScratched.size()) - 1))]]
            .finishPos = kExcluded;

    // Starters that end without a place.
    static const std::vector<int> jumpEnds = {kFell, kFell, kDidNotFinish, kDisqualified};
    // Listing a code twice makes it the likelier end when an entry is picked evenly: falls in jump
    // races, non-finishes on the flat.
    static const std::vector<int> flatEnds = {kDidNotFinish, kDidNotFinish, kDisqualified, kFell};
    std::vector<size_t> starters;
    // Starters are the runners not scratched or excluded. Runners given an abnormal end stay in
    // this list because they did start.
    for (size_t i = 0; i < n; ++i) {
        if (res.runners[i].finishPos != 0)
            continue;
        starters.push_back(i);
        if (!truth && rng.chance(race.jump ? kJumpAbnormalShare : kFlatAbnormalShare))
            res.runners[i].finishPos = rng.pick(race.jump ? jumpEnds : flatEnds);
    }

    // The finishing order follows ability with the luck of the day; the
    // market follows the predicted odds with its own opinion.
    std::vector<double> performance(n), market(n);
    for (size_t i = 0; i < n; ++i) {
        // Computed for every runner, starters or not. abilities.at throws if fewer abilities than
        // runners are given.
        performance[i] = -(abilities.at(i) + 0.9 * rng.normal());
        // A smaller value means more favoured. Odds in tenths are floored at 11 before the log, so
        // a zero or tiny field does not yield log(0) or a negative base.
        market[i] = std::log(std::max(race.runners[i].oddsTenths, 11)) + 0.35 * rng.normal();
    }
    std::vector<size_t> finishers;
    for (size_t i : starters)
        if (res.runners[i].finishPos == 0)
            finishers.push_back(i);
    std::vector<size_t> placed;
    // Finishers with zero chance, meaning no numeric odds, cannot be drawn. They follow the drawn
    // ones, ordered by performance.
    if (truth) {
        // Runners with a chance first, in the drawn order; the rest behind
        // them by performance.
        const std::vector<double> chances = truthChances(race, *truth);
        std::vector<size_t> withChance, without;
        for (size_t i : finishers)
            (chances[i] > 0 ? withChance : without).push_back(i);
        placed = drawnOrder(rng, withChance, chances);
        for (size_t i : orderBy(without, performance))
            placed.push_back(i);
    } else {
        placed = orderBy(finishers, performance);
    }
    for (size_t p = 0; p < placed.size(); ++p)
        res.runners[placed[p]].finishPos = static_cast<int>(p) + 1;
    // Popularity ranks every starter, including those that fell, were disqualified or did not
    // finish.
    const std::vector<size_t> favourites = orderBy(starters, market);
    for (size_t p = 0; p < favourites.size(); ++p)
        res.runners[favourites[p]].popularity = static_cast<int>(p) + 1;
    for (auto& r : res.runners)
        if (!r.started())
            r.popularity = r.finishPos;

    // Race-wide facts of the blocks: pace, times, the winner and runner-up.
    const std::string paceCode(1, static_cast<char>('0' + rng.between(0, 2)));
    // The rate is seconds per metre by race type and surface code. Each going step adds 0.6% and
    // an empty going counts as 0. For 1600 m on surface "1" at going 0: 1600 × 0.0593 = 94.88 s,
    // about 949 tenths before noise, shown as "1349".
    const double rate = race.jump ? 0.0665 : (race.surfaceCode == "1" ? 0.0593 : 0.0625);
    const int going = goingCode.empty() ? 0 : goingCode[0] - '0';
    const int winnerTenths = static_cast<int>(
        std::lround((race.distance * rate * (1.0 + 0.006 * going) + 0.6 * rng.normal()) * 10));
    std::vector<int> behind(placed.size(), 0); // tenths behind the winner, by place
    // Each place is 0 to 4 tenths behind the one before, tripled in jump races. Places in the back
    // 30% may add 0 to 5 more: with 10 placed, p = 8 qualifies because 80 > 70, but p = 7 does
    // not.
    for (size_t p = 1; p < placed.size(); ++p) {
        int step = rng.between(0, 4) + (p * 10 > placed.size() * 7 ? rng.between(0, 5) : 0);
        behind[p] = behind[p - 1] + step * (race.jump ? 3 : 1);
    }
    const std::string first3F =
        zeroPadded(race.distance <= 1400 ? rng.between(330, 355) : rng.between(345, 380), 3);
    const std::string winnerName = placed.empty() ? "" : race.runners[placed[0]].horse.name;
    const std::string runnerUpName = placed.size() < 2 ? "" : race.runners[placed[1]].horse.name;
    // Positions are shown for the last cornersRun of the four corner slots. A 1000 m race at venue
    // "07" gets none.
    int cornersRun = race.jump ? 4 : (race.distance <= 1600 ? 2 : 4);
    if (race.distance == 1000 && race.venueCode == "07")
        cornersRun = 0;
    const int fieldStarted = static_cast<int>(starters.size());

    run.blocks.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Runner& runner = race.runners[i];
        const RunnerResult& r = res.runners[i];
        GeneratedPastRace& b = run.blocks[i];
        b.venueCode = race.venueCode;
        b.meetingNo = zeroPadded(race.meetingNo, 2);
        b.meetingDay = zeroPadded(race.meetingDay, 2);
        b.raceDate = race.date;
        b.jump = race.jump;
        b.raceName = shortRaceName(race.raceName);
        b.gradeCode = race.gradeCode;
        b.weightRuleCode = race.weightRuleCode;
        b.classCode = race.classCode;
        b.surfaceCode = race.surfaceCode;
        b.courseLayoutCode = race.courseLayoutCode;
        b.railCode = race.railCode;
        b.distance = race.distance;
        b.runnerCount = static_cast<int>(n);
        b.paceCode = paceCode;
        b.goingCode = goingCode;
        b.horseNo = runner.horseNo;
        b.weightCarried = runner.weightCarried;
        b.jockeyName = sjisLeft(runner.jockeyShortName, 8);
        b.popularity = r.popularity;
        b.finishPos = r.finishPos;

        const bool ranThrough = r.placed() || r.finishPos == kDisqualified;
        // The winner's margin is its lead over the runner-up, capped at 997. A lone finisher and
        // every runner that is not placed keep 998.
        b.margin = 998;
        if (r.finishPos == 1)
            b.margin = placed.size() > 1 ? std::min(997, behind[1]) : 998;
        else if (r.placed())
            b.margin = std::min(997, behind[static_cast<size_t>(r.finishPos - 1)]);
        if (ranThrough) {
            // A disqualified runner has no place, so its time is the last placed runner's deficit
            // plus 0 to 10 tenths. It is 0 when nobody placed.
            const int lost = r.placed() ? behind[static_cast<size_t>(r.finishPos - 1)]
                                        : (behind.empty() ? 0 : behind.back()) + rng.between(0, 10);
            b.raceTime = timeText(winnerTenths + lost);
            b.first3F = first3F;
            b.last3F = zeroPadded(race.jump ? rng.between(380, 430) : rng.between(332, 400), 3);
        } else {
            // Non-starters, fallers and non-finishers carry zero times.
            b.raceTime = "0000";
            b.first3F = "000";
            b.last3F = "000";
        }

        // Corners; a fall or a pull-up shows its code at the corner where it
        // happened, the corners after it are empty.
        const int eventCorner = (r.finishPos == kFell || r.finishPos == kDidNotFinish)
                                    ? rng.between(4 - cornersRun, 3)
                                    : 9;
        for (int c = 0; c < 4; ++c) {
            std::string code = "00";
            if (c >= 4 - cornersRun && r.started()) {
                if (c == eventCorner) {
                    code = zeroPadded(r.finishPos, 2);
                } else if (c < eventCorner) {
                    // Placed runners circle around their final place; others take a random spot in
                    // the field. The spread shrinks towards the last corner because dev × (3 - c)
                    // / 2 uses integer division: dev 4 gives 6 at c = 0 and 0 at c = 3, so the
                    // last corner shows the finishing place.
                    const int base = r.placed() ? r.finishPos : rng.between(1, fieldStarted);
                    int at = std::clamp(base + rng.between(-4, 4) * (3 - c) / 2, 1, fieldStarted);
                    // Added after the clamp, so such a code can exceed the field size; 5 becomes
                    // 45.
                    if (rng.chance(0.06))
                        at += 40;
                    code = zeroPadded(at, 2);
                }
            }
            b.corners[static_cast<size_t>(c)] = code;
        }
        // Blank for non-starters and for about 10% of starters; otherwise one digit from 0 to 4.
        b.straightPos = !r.started() || rng.chance(0.1)
                            ? " "
                            : std::string(1, static_cast<char>('0' + rng.between(0, 4)));
        // The winner's opponent is the runner-up and every other starter's is the winner. Both are
        // empty when too few runners were placed.
        b.opponentName = !r.started() ? "" : (r.finishPos == 1 ? runnerUpName : winnerName);
    }
    return run;
}

} // namespace velmar::tools
