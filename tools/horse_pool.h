#pragma once
// The horses of a season. Each race draws its runners from one pool: a horse
// runs at most once a day and rests some days after a run; newcomers (every
// runner of a 新馬 race, and some in every other race) join the pool. After a
// race, each runner's result becomes the first of its past races.

#include "tools/day_builder.h"
#include "tools/horse_builder.h"
#include "tools/race_outcome.h"

#include <string>
#include <vector>

namespace velmar::tools {

class HorsePool final : public RunnerSource {
  public:
    // Invented past races of newcomers lie before `firstDay` (YYYYMMDD).
    explicit HorsePool(const std::string& firstDay);

    // Starts a race day: the draws of the previous day are forgotten.
    void beginDay();

    std::vector<double> abilities(GenRandom& rng, const Race& race, const RacePlan& plan,
                                  int n) override;
    void describe(GenRandom& rng, const Race& race, const RacePlan& plan, int index,
                  Runner& runner) override;
    Horse horse(GenRandom& rng, const Race& race, const RacePlan& plan, const Runner& runner,
                double ability, int index) override;

    // The abilities of the runners of the day's race `raceIndex` (0-based, in
    // the order the races were drawn).
    std::vector<double> abilitiesOf(int raceIndex) const;
    // Records the day's race `raceIndex`: each runner's block goes first into
    // its horse's past races, its career counts the result, and it rests.
    void record(GenRandom& rng, int raceIndex, const RaceRun& run);

    size_t size() const { return horses_.size(); }

  private:
    struct PoolHorse {
        Horse horse; // its past races as the next horse line shows them
        double ability = 0;
        int birthYear = 0;
        std::string sexCode;
        bool jumper = false;
        int bodyWeight = 0; // kilograms, around which its weight on race days varies
        long restUntil = 0; // day number from which it may run again
    };
    static constexpr size_t kNewcomer = static_cast<size_t>(-1);

    bool canRun(const PoolHorse& h, const RacePlan& plan, long day, int year) const;

    std::vector<PoolHorse> horses_;
    std::vector<std::vector<size_t>> dayDraws_; // per race of the day, per runner: pool index
    std::vector<std::vector<double>> dayAbilities_;
    HorseBuilder builder_;
};

} // namespace velmar::tools
