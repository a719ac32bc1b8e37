/*
 * Keeps a season's pool of horses for HorsePool and lends them to races. For each race abilities()
 * draws the runners, then describe() and horse() are called per runner index and act on the most
 * recent draw, so they must follow that race's abilities() and come before the next one. horse()
 * turns each newcomer slot into the index of a newly built pool horse, which record() needs, so it
 * must run for every runner before record(). beginDay() clears the per-day draws that
 * abilitiesOf() and record() index by race.
 */
#include "tools/horse_pool.h"

#include "tools/gen_calendar.h"

#include <algorithm>

namespace velmar::tools {

namespace {

// Share of the runners of an ordinary race that are new to the pool.
constexpr double kNewcomerShare = 0.1;

// Days until a horse may run again: mostly one, two or three to five weeks.
long restDays(GenRandom& rng) {
    const double u = rng.unit();
    if (u < 0.4)
        return rng.between(6, 8);
    if (u < 0.7)
        return rng.between(13, 15);
    return rng.between(20, 35);
}

} // namespace

HorsePool::HorsePool(const std::string& firstDay) {
    builder_.datePastRacesBefore(dayNumber(firstDay));
}

void HorsePool::beginDay() {
    dayDraws_.clear();
    dayAbilities_.clear();
}

// A horse is available once its rest has ended, only for races of its kind (jump or flat), at age
// 2 for two-year-old races and 3 or more otherwise, and, in races for fillies, only with sex code
// "1".
bool HorsePool::canRun(const PoolHorse& h, const RacePlan& plan, long day, int year) const {
    if (h.restUntil > day || h.jumper != (plan.surface == 'J'))
        return false;
    const int age = year - h.birthYear;
    if (plan.breedAge == "1" ? age != 2 : age < 3)
        return false;
    return !plan.fillies || h.sexCode == "1";
}

std::vector<double> HorsePool::abilities(GenRandom& rng, const Race& race, const RacePlan& plan,
                                         int n) {
    const long day = dayNumber(race.date);
    const int year = digitsOf(race.date, 0, 4);
    std::vector<size_t> candidates;
    if (plan.classCode != "00001") // a 新馬 race is every runner's first
        for (size_t k = 0; k < horses_.size(); ++k)
            if (canRun(horses_[k], plan, day, year))
                candidates.push_back(k);

    std::vector<size_t> draws(static_cast<size_t>(n), kNewcomer);
    std::vector<double> ability(static_cast<size_t>(n));
    for (size_t i = 0; i < draws.size(); ++i) {
        // A slot stays a newcomer when no candidate is left or one time in ten; its ability is a
        // fresh standard normal value.
        if (candidates.empty() || rng.chance(kNewcomerShare)) {
            ability[i] = rng.normal();
            continue;
        }
        const size_t at =
            static_cast<size_t>(rng.between(0, static_cast<int>(candidates.size()) - 1));
        draws[i] = candidates[at];
        // Swapping in the last candidate and popping draws without replacement, so one race never
        // gets the same horse twice.
        candidates[at] = candidates.back();
        candidates.pop_back();
        PoolHorse& h = horses_[draws[i]];
        // restUntil = day + 1 makes canRun() refuse the horse for the rest of this day.
        h.restUntil = day + 1; // once a day
        ability[i] = h.ability;
    }
    dayDraws_.push_back(std::move(draws));
    dayAbilities_.push_back(ability);
    return ability;
}

void HorsePool::describe(GenRandom& rng, const Race& race, const RacePlan& plan, int index,
                         Runner& runner) {
    const size_t k = dayDraws_.back().at(static_cast<size_t>(index));
    if (k == kNewcomer) {
        inventSexAndAge(rng, race, plan, runner);
        return;
    }
    runner.sexCode = horses_[k].sexCode;
    runner.age = digitsOf(race.date, 0, 4) - horses_[k].birthYear;
}

Horse HorsePool::horse(GenRandom& rng, const Race& race, const RacePlan& plan, const Runner& runner,
                       double ability, int index) {
    size_t& k = dayDraws_.back().at(static_cast<size_t>(index));
    // A pool horse is returned as it stands, with its past races from before this race; record()
    // adds the new one afterwards.
    if (k != kNewcomer)
        return horses_[k].horse;
    PoolHorse h;
    h.horse = builder_.make(rng, race, plan, runner, ability);
    h.ability = ability;
    h.birthYear = digitsOf(race.date, 0, 4) - runner.age;
    h.sexCode = runner.sexCode;
    h.jumper = race.jump;
    h.bodyWeight = rng.between(420, 520);
    h.restUntil = dayNumber(race.date) + 1;
    // The slot in the draw now holds the newcomer's pool index, so record() finds it like any
    // other drawn horse.
    k = horses_.size();
    horses_.push_back(std::move(h));
    return horses_.back().horse;
}

std::vector<double> HorsePool::abilitiesOf(int raceIndex) const {
    return dayAbilities_.at(static_cast<size_t>(raceIndex));
}

void HorsePool::record(GenRandom& rng, int raceIndex, const RaceRun& run) {
    const auto& draws = dayDraws_.at(static_cast<size_t>(raceIndex));
    for (size_t i = 0; i < draws.size(); ++i) {
        PoolHorse& h = horses_.at(draws[i]);
        const RunnerResult& r = run.result.runners.at(i);
        GeneratedPastRace block = run.blocks.at(i);
        // The race-day body weight varies by up to 8 kg around the horse's own; a horse that did
        // not start gets 0.
        block.bodyWeight = r.started() ? h.bodyWeight + rng.between(-8, 8) : 0;
        auto& past = h.horse.pastRaces;
        past.insert(past.begin(), std::move(block));
        if (past.size() > 5)
            past.resize(5);

        if (r.started()) {
            // First to third count in career slots 0 to 2 and any other finish in slot 3, with the
            // group-0 statistics kept equal to the career, capped at 99.
            const size_t slot = r.finishPos <= 3 ? static_cast<size_t>(r.finishPos - 1) : 3;
            h.horse.career[slot] += 1;
            h.horse.stats[slot] = std::min(99, h.horse.career[slot]);
            // The same fixed prizes are added for first, second and third whatever the class of
            // the race.
            static const long long prize[] = {7000000, 2800000, 1750000};
            if (slot < 3) {
                h.horse.mainPrize += prize[slot];
                h.horse.prizeA += prize[slot];
            }
        }
        h.restUntil = dayNumber(run.result.date) + restDays(rng);
    }
}

} // namespace velmar::tools
