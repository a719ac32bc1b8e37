/*
 * Builds a season one day at a time. Each next() call creates the day's card from a shared
 * HorsePool, runs each race with runRace and records the run back into the pool, so later cards
 * carry earlier results. The day's seed comes from rng_.next(), results from a fork keyed by the
 * day index, and each race from a fork of that keyed by the race index.
 */
#include "tools/season.h"

#include "tools/day_builder.h"
#include "tools/gen_calendar.h"
#include "tools/horse_pool.h"

#include <algorithm>
#include <map>

namespace velmar::tools {

namespace {

// Days of one meeting at a venue: four weekends.
constexpr int kMeetingDays = 8;

} // namespace

// Scans days for the date and returns the first runner with the horse code. The pointer points
// into this season's data.
const RunnerResult* GeneratedSeason::resultOf(int horseCode, const std::string& date) const {
    for (const auto& day : days) {
        if (day.card.date != date)
            continue;
        for (const auto& race : day.results)
            for (const auto& r : race.runners)
                if (r.horseCode == horseCode)
                    return &r;
    }
    return nullptr;
}

// Walks day numbers from `from` and keeps days whose weekday code is "01" or "02". It stops only
// once `days` dates are found, so a value of 0 or less returns an empty list.
std::vector<std::string> seasonDates(const std::string& from, int days) {
    std::vector<std::string> dates;
    for (long d = dayNumber(from); static_cast<int>(dates.size()) < days; ++d) {
        const std::string date = dateOf(d);
        const std::string weekday = weekdayCodeOf(date);
        if (weekday == "01" || weekday == "02")
            dates.push_back(date);
    }
    return dates;
}

// dates_ is initialised before pool_ because it is declared first. The clamp to at least 1 day
// keeps dates_.front() valid for the pool.
SeasonGenerator::SeasonGenerator(const SeasonOptions& options)
    : options_(options), dates_(seasonDates(options.from, std::clamp(options.days, 1, kMaxDays))),
      rng_(options.seed), pool_(std::make_unique<HorsePool>(dates_.front())) {}

SeasonGenerator::~SeasonGenerator() = default;

size_t SeasonGenerator::horseCount() const {
    return pool_->size();
}

SeasonDay SeasonGenerator::next() {
    const int index = static_cast<int>(next_);
    GenOptions o;
    o.date = dates_.at(next_++);
    o.races = options_.races;
    o.runners = options_.runners;
    o.seed = rng_.next();
    // Eight days form a meeting. Index 9 is day 2 of meeting shift 1.
    o.meetingDay = index % kMeetingDays + 1;
    o.meetingShift = index / kMeetingDays;
    GenRandom results = rng_.fork(static_cast<std::uint64_t>(index) + 1);

    SeasonDay day;
    // beginDay is called before the card is built so the pool can prepare the day's runners.
    pool_->beginDay();
    day.card = generateRaceDay(o, *pool_);

    // One going per venue and surface for the whole day.
    static const std::vector<std::string> goings = {"0", "0", "0", "0", "0",
                                                    "0", "1", "1", "2", "3"};
    std::map<std::string, std::string> goingOf;
    for (size_t k = 0; k < day.card.races.size(); ++k) {
        const Race& race = day.card.races[k];
        // The going is drawn once per venue plus surface and reused for that day's later races on
        // it. "0" fills six of the ten entries.
        auto [it, added] = goingOf.try_emplace(race.venueCode + race.surfaceCode);
        if (added)
            it->second = results.pick(goings);
        // rr goes on to pool_->record after runRace, so recording continues that race's stream.
        GenRandom rr = results.fork(k + 1);
        const RaceRun run = runRace(rr, race, pool_->abilitiesOf(static_cast<int>(k)), it->second,
                                    options_.truth ? &*options_.truth : nullptr);
        pool_->record(rr, static_cast<int>(k), run);
        day.results.push_back(run.result);
    }
    return day;
}

GeneratedSeason generateSeason(const SeasonOptions& options) {
    GeneratedSeason season;
    SeasonGenerator gen(options);
    // Runs next() until done(), so all days are held in memory at once.
    while (!gen.done())
        season.days.push_back(gen.next());
    return season;
}

} // namespace velmar::tools
