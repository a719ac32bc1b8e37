#pragma once
// A runner's past races as the prediction keeps them, and the break between
// two races.

#include "data/horse_line.h"
#include "engine/prediction.h"

#include <string>
#include <string_view>

namespace velmar::engine {

// Class part of line 1 of a past race: the short race name leads; outside
// the central venues it replaces the class.
std::string pastRaceClassText(const data::PastRace& race);

// The record of one past-race block; surface and distance as the runner
// record judges them. `listed` is left to the caller.
PastRaceRecord pastRaceRecord(const data::PastRace& race, int32_t surface, int32_t distance);

// Adds calendar months, the day clamped to the month's last day.
DateTime addMonths(const DateTime& d, int months);
// More than three months passed between a race on `d` and the next on `next`.
bool longBreak(const DateTime& d, const DateTime& next);

} // namespace velmar::engine
