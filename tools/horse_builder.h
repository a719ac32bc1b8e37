#pragma once
// The horse behind a generated runner: name, pedigree, connections, career,
// prize money, statistics and up to five past races, all consistent with the
// race it runs in and with its ability.

#include "tools/gen_random.h"
#include "tools/generated_day.h"
#include "tools/race_plan.h"

#include <limits>
#include <set>
#include <string>

namespace velmar::tools {

class HorseBuilder final {
  public:
    // The horse of `runner` in `race`; `strength` is the runner's ability (a
    // standard normal value), which its past results follow.
    Horse make(GenRandom& rng, const Race& race, const RacePlan& plan, const Runner& runner,
               double strength);

    // Invented past races lie at least two weeks before this day (a day
    // number), even when the horse's race is later: a season's newcomers get
    // a history from before the season only.
    void datePastRacesBefore(long day) { pastBefore_ = day; }

  private:
    std::string uniqueHorseName(GenRandom& rng);
    std::string anyHorseName(GenRandom& rng);
    GeneratedPastRace makePastRace(GenRandom& rng, const Race& race, const RacePlan& plan,
                                   const Runner& runner, const Horse& horse, double strength,
                                   const std::string& date, bool oldest, int& wins,
                                   int allowedWins);
    static void makeStats(GenRandom& rng, Horse& h, int total, bool turfHorse);

    std::set<std::string> usedNames_; // one name, one horse (a day's, or a season's pool)
    int horseSerial_ = 10000;
    long pastBefore_ = std::numeric_limits<long>::max();
};

} // namespace velmar::tools
