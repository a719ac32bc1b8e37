#pragma once
// What the review records: each stored race as the prediction showed it, and
// the results that a loaded race day's horse lines report about earlier races.

#include "data/race_day.h"
#include "data/result.h"
#include "engine/prediction.h"
#include "history/history_store.h"
#include "history/review_records.h"

#include <vector>

namespace velmar::bets {

// A predicted race as the review keeps it: date (raceDateKey), venue code,
// race number, pattern, the tickets without "000000", and per runner its mark
// position (as the prediction reports its marks, none when the race shows
// none), R rank, O rank, QV rank, whether it is one of the gap horses, and
// what its win chance was made of (rating, odds) with the chance shown.
history::RecordedRace recordedRace(const engine::Prediction& prediction, const data::RaceDay& day,
                                   int raceIndex);

struct HarvestedResults {
    // One result per (horse, date), ordered by horse code and date.
    std::vector<history::HorseResult> results;
    // Past-race blocks that hold a race but were skipped: a broken date or
    // finishing position, or a horse line whose code is not a number.
    int skipped = 0;
};

// The results in the day's horse lines: every past-race block in use with a
// proper date gives (horse code, date, FinishPos, Popularity). A popularity
// that is not 1..18, 34 or 35 is kept as 0 (unknown).
HarvestedResults harvestResults(const data::RaceDay& day);

struct RecordedResults {
    int harvested = 0; // results found in the day
    int skipped = 0;   // broken blocks left out
    history::ResultsReport stored;
};

// Records the day's results in the history (after an import, and whenever a
// day is loaded for the review or the gap data), then fits the win-chance
// model again on the races whose winner is now known. Nothing happens when the
// store is not connected.
RecordedResults recordDayResults(history::HistoryStore& store, const data::RaceDay& day);

// A recorded race as the win-chance fit reads it: its runners' ratings and
// odds, and the winner when exactly one runner is reported first.
engine::FitRace fitRaceOf(const history::RecordedRace& race);

// Fits the model on every recorded race with a known winner and stores it
// when there are enough of them; returns the model (the market when not).
Result<engine::WinModel> refitWinModel(history::HistoryStore& store);

// The model for predicting the day: the stored model fitted on races before
// the day's date, else the market.
engine::WinModel winModelForDay(history::HistoryStore& store, const data::RaceDay& day);

} // namespace velmar::bets
