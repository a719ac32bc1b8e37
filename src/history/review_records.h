#pragma once
// What the review keeps beside the history rows: the prediction of each
// stored race (pattern, tickets, every runner's mark and ranks) and the
// results that later race days report for (horse, date). A horse runs at most
// once a day, so the two name its race and join the prediction to its result.

#include "engine/win_chance.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmar::history {

// Finishing codes besides the places 1..18.
inline constexpr int32_t kFinishFell = 31;
inline constexpr int32_t kFinishDisqualified = 32;
inline constexpr int32_t kFinishDidNotFinish = 33;
inline constexpr int32_t kFinishScratched = 34;
inline constexpr int32_t kFinishExcluded = 35;

// One finishing result of a horse, as a later day's past-race block tells it.
struct HorseResult {
    int32_t horseCode = 0;
    int32_t ymd = 0;        // YYYYMMDD
    int32_t finishPos = 0;  // 1..18 placed, 31..33 started without a place, 34/35 did not
                            // start, 0 no result
    int32_t popularity = 0; // 1..18, 34/35 for a horse that did not start, 0 unknown

    // It ran: a place, or a fall, a disqualification or a pull-up.
    bool ran() const { return finishPos >= 1 && finishPos <= kFinishDidNotFinish; }
    // It never left the gate: scratched or excluded.
    bool didNotStart() const {
        return finishPos == kFinishScratched || finishPos == kFinishExcluded;
    }
    bool operator==(const HorseResult&) const = default;
};

// One runner of a recorded race as the prediction showed it.
struct RecordedRunner {
    int32_t horseNo = 0;
    int32_t horseCode = 0;
    int32_t mark = 0; // position in mark order 1..6 (◎ ○ ▲ △ × ×), 0 unmarked
    int32_t ratingRank = 0;
    int32_t oddsRank = 0;
    int32_t qvRank = 0; // position in the QV order, 1 = best
    bool gapHorse = false;
    // What the win chance was made of: the rating and the odds (tenths, 0
    // none), and the chance shown (millionths; none without odds, or for a
    // race recorded before chances were kept).
    int32_t rating = 0;
    int32_t oddsTenths = 0;
    std::optional<int32_t> chanceMillionths;
    // Filled when the review's records are read: the horse's result on the
    // race's date, when a later day reported one.
    std::optional<HorseResult> result;
    bool operator==(const RecordedRunner&) const = default;
};

// One recorded race: the key (date, venue, race number), the pattern, the
// tickets as the prediction listed them ("000000" left out) and the runners
// in horse-number order.
struct RecordedRace {
    int32_t ymd = 0; // YYYYMMDD
    std::string venueCode;
    int32_t raceNo = 0;
    int32_t pattern = 0; // 0 none, 1 本命, 2 順当, 3 波乱, 4 大穴
    std::vector<std::string> quinella;
    std::vector<std::string> trio;
    std::vector<std::string> trifecta;
    std::vector<RecordedRunner> runners;
    bool operator==(const RecordedRace&) const = default;
};

// A snapshot of the recorded races with their runners' results, ordered by
// date, venue and race number. A plain value: the figures are computed from
// it on any thread.
struct ReviewRecords {
    std::vector<RecordedRace> races;
    // The win-chance models stored so far, oldest first: each race is scored
    // with the one fitted before its day.
    std::vector<engine::WinModel> models;
};

} // namespace velmar::history
