/*
 * Looks up a horse's stored history row for one past race date, comparing each row's YYYYMMDD
 * number as decimal text.
 */
#include "engine/history_line.h"

#include <string>

namespace velmar::engine {

std::optional<HistoryRow> historyRowOn(const std::vector<HistoryRow>& rows,
                                       std::string_view raceDate8) {
    for (const HistoryRow& row : rows)
        if (std::to_string(row.ymd) == raceDate8)
            return row;
    return std::nullopt;
}

} // namespace velmar::engine
