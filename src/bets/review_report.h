#pragma once
// The review as a window or a script asks for it: the figures of a period
// read from the history (after the loaded day's results are recorded), and
// the review's tables written as a CSV file.

#include "bets/review_figures.h"
#include "bets/review_table.h"
#include "data/result.h"
#include "history/history_store.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmar::bets {

// The figures of the races recorded in the range. The history's message
// (kDataSetErrorMessage) when the store is not connected, lacks the review's
// tables or refuses the query; the caller then shows that nothing is recorded.
Result<ReviewFigures> reviewFigures(history::HistoryStore& store, const ReviewRange& range);

// The tables as CSV lines (UTF-8, without line ends): per table its title,
// its header and its rows, then an empty line. A cell holding a comma or a
// double quote is quoted.
std::vector<std::string> reviewCsvLines(const std::vector<ReviewTable>& tables);

// Writes the figures' tables to `file` as Shift-JIS with CR LF, replacing it
// atomically; an error names the file.
Status writeReviewCsv(const std::filesystem::path& file, const ReviewFigures& figures);

} // namespace velmar::bets
