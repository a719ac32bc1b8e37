#pragma once
// Writes the days of a generated season as the data service publishes them,
// and the season's results as a table for scripts.

#include "data/result.h"
#include "tools/day_files.h"
#include "tools/season.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmar::tools {

// With `archives`, the day's race-card archive and its odds companion under
// their dated names straight into `dir` (so one folder holds the season, and
// each race card finds its companion beside it); otherwise the loose files in
// the folder `dir`/YYYYMMDD. Returns what was written: the two archives, or
// the day's folder.
Result<std::vector<std::filesystem::path>> writeSeasonDay(const std::filesystem::path& dir,
                                                          const SeasonDay& day, Generation gen,
                                                          bool archives);

// The results table: a header line, then one line per runner of each race in
// card order: date, venue code, race number, horse number, horse code,
// finishing position, popularity. ASCII, CR LF.
std::string seasonResultsHeader();
std::string seasonResultsLines(const SeasonDay& day);

} // namespace velmar::tools
