#pragma once
// The history row of a past race: how the system rated the horse and how
// popular it predicted it to be on the day of that race.

#include "engine/history_row.h"

#include <optional>
#include <string_view>
#include <vector>

namespace velmar::engine {

// The first row whose YMD equals the block's 8-character RaceDate; none when
// no row matches.
std::optional<HistoryRow> historyRowOn(const std::vector<HistoryRow>& rows,
                                       std::string_view raceDate8);

} // namespace velmar::engine
