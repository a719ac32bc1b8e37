#pragma once
// The import as both front ends run it: the archive into the home, the
// results the new day's horse lines carry into the history, then the day's
// gap data when they are missing (a day-wide run). The desktop session and
// velmar-cli call this one function, so the steps and their order live here.

#include "bets/gap_data.h"
#include "data/import.h"
#include "data/race_day.h"
#include "data/result.h"
#include "engine/win_chance.h"
#include "history/history_store.h"

#include <filesystem>
#include <functional>

namespace velmar::session {

struct DayImport {
    data::ImportedDay imported;
    bets::EnsuredGapData gapData;
    // The win-chance model for the new day (the market alone without history).
    engine::WinModel winModel = engine::WinModel::market();
};

// How an import meets its caller.
struct DayImportHost {
    // The extraction's gauge (0-100); called from the runner's thread.
    std::function<void(int percent)> progress;
    // Runs the extraction and returns once it is over; empty: right here.
    bets::WorkRunner runner;
    // Asked once the archive is in the home (so a refused import never
    // touches the history): the store to record into, or null.
    std::function<history::HistoryStore*()> history;
    // The day's gap data, when they are made.
    bets::GapDataHost gapData;
};

// An error of the import or of the gap data is returned as it is; the
// home's day files are then the imported ones only when the import itself
// passed (the gap data come after it).
Result<DayImport> importDay(const std::filesystem::path& home, const std::filesystem::path& archive,
                            const data::RaceDay& current, const DayImportHost& host);

} // namespace velmar::session
