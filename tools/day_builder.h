#pragma once
// Builds a realistic CNX race day for tests, benchmarks and the shipped
// sample, as a model (generated_day.h) that day_lines.h writes out.
//
// Everything is deterministic from the seed: the same options give the same
// day on every machine (no std:: distributions, whose output differs between
// standard libraries).

#include "tools/gen_random.h"
#include "tools/generated_day.h"
#include "tools/race_plan.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmar::tools {

struct GenOptions {
    std::string date = "20261213"; // race day, YYYYMMDD
    int races = 36;                // races of the day, 12 per venue (at most 39)
    int runners = 0;               // 0: 8 to 18 per race; else every race has this many (1..18)
    std::uint64_t seed = 1;
    int meetingDay = 4;   // day of the meeting at every venue
    int meetingShift = 0; // later meetings of the year: added to each venue's meeting number
};

// Where a race's runners come from. A day on its own invents every horse; a
// season draws them from one pool, so that the same horses run again.
// The day builder calls abilities() once per race, then describe() and
// horse() for each runner in horse-number order.
class RunnerSource {
  public:
    virtual ~RunnerSource() = default;
    // The abilities (standard normal values) of the race's n runners, in
    // horse-number order; ratings, odds and results follow them.
    virtual std::vector<double> abilities(GenRandom& rng, const Race& race, const RacePlan& plan,
                                          int n) = 0;
    // Sex and age of runner `index` (0-based).
    virtual void describe(GenRandom& rng, const Race& race, const RacePlan& plan, int index,
                          Runner& runner) = 0;
    // The horse behind the otherwise complete runner.
    virtual Horse horse(GenRandom& rng, const Race& race, const RacePlan& plan,
                        const Runner& runner, double ability, int index) = 0;
};

// Sex and age of a new horse's runner, drawn as a day on its own draws them.
void inventSexAndAge(GenRandom& rng, const Race& race, const RacePlan& plan, Runner& runner);

// Builds the day. Options out of range are clamped (races 1..39, runners 0..18).
GeneratedDay generateRaceDay(const GenOptions& options);
// The same with the runners taken from `source`.
GeneratedDay generateRaceDay(const GenOptions& options, RunnerSource& source);

} // namespace velmar::tools
