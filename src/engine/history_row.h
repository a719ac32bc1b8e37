#pragma once
// One history row: how the system rated a horse and how popular it predicted
// it to be on one race day. The gap-data run stores one per runner; the
// prediction reads a horse's rows back.

#include "data/result.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmar::engine {

struct HistoryRow {
    int32_t horseCode = 0;
    int32_t ymd = 0;        // race date as the number YYYYMMDD
    std::string odds;       // odds text as shown (UTF-8, ASCII in practice): "/", "*", "-", "3.5"
    int32_t oddsRank = 0;   // O rank
    int32_t rating = 0;     // rating in tenths, 0 = no rating
    int32_t ratingRank = 0; // R rank

    bool operator==(const HistoryRow&) const = default;
};

// Supplies the stored rows of one horse, in the order the store returns them.
// An error means the lookup failed: the caller reports it once for that runner
// and builds the runner without history lines.
using HistorySupplier = std::function<Result<std::vector<HistoryRow>>(int32_t horseCode)>;

} // namespace velmar::engine
