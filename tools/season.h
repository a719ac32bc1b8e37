#pragma once
// A generated racing season: consecutive race days on which the same horses
// run again, so that later days' horse lines carry, as their most recent past
// races, what the horses did on earlier days of the season. Each race has one
// finishing order; the season keeps it as data, so a test can check what the
// program reads from the files against the season's own truth.
//
// The race days are the Saturdays and Sundays from the first date on. Every
// day has the program of a day on its own (the same options: races, runners);
// its runners come from one pool of horses. Deterministic from the seed.

#include "tools/generated_day.h"
#include "tools/race_outcome.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmar::tools {

class HorsePool;

struct SeasonOptions {
    std::string from = "20270102"; // YYYYMMDD; the first race day is the first Saturday or Sunday
    int days = 8;                  // race days, 1..500 (beyond, horse codes would repeat)
    int races = 36;                // per day, 12 per venue (1..39)
    int runners = 0;               // 0: 8 to 18 per race; else every race has this many (1..18)
    std::uint64_t seed = 1;
    // Set: each race's finishing order is drawn from these known chances.
    std::optional<ChanceTruth> truth;
};

// One race day: the day's files as written and, for each of its races, the result.
struct SeasonDay {
    GeneratedDay card;
    std::vector<RaceResult> results; // results[k] belongs to card.races[k]
};

struct GeneratedSeason {
    std::vector<SeasonDay> days;

    // The result of the horse's race on `date` (YYYYMMDD): a horse runs at
    // most once a day, so the two name the race. Null when it did not run then.
    const RunnerResult* resultOf(int horseCode, const std::string& date) const;
};

// The race days of a season: `days` Saturdays and Sundays, the first on or
// after `from`.
std::vector<std::string> seasonDates(const std::string& from, int days);

// Makes a season day by day, so that a long season need not be held in memory.
class SeasonGenerator final {
  public:
    static constexpr int kMaxDays = 500;

    explicit SeasonGenerator(const SeasonOptions& options);
    ~SeasonGenerator();
    SeasonGenerator(const SeasonGenerator&) = delete;
    SeasonGenerator& operator=(const SeasonGenerator&) = delete;

    const std::vector<std::string>& dates() const { return dates_; }
    bool done() const { return next_ >= dates_.size(); }
    // Builds and runs the next race day. Only while !done().
    SeasonDay next();
    // Horses that have run so far.
    size_t horseCount() const;

  private:
    SeasonOptions options_;
    std::vector<std::string> dates_;
    size_t next_ = 0;
    GenRandom rng_;
    std::unique_ptr<HorsePool> pool_;
};

// A whole season at once (small seasons: tests). Options out of range are
// clamped, as for a day.
GeneratedSeason generateSeason(const SeasonOptions& options);

} // namespace velmar::tools
