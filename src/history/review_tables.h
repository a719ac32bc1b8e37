#pragma once
// The review's tables beside QV_DB, and the statements that write and read
// them. The gap-data run records its races through recordRace; the rest is
// the history store's. QV_DB is never touched here.
//
//   QV_RACE         one row per recorded race: YMD, VENUE, RACE_NO, PATTERN and
//                   its tickets QUINELLA, TRIO, TRIFECTA (codes separated by
//                   blanks); key (YMD, VENUE, RACE_NO)
//   QV_RACE_RUNNER  one row per runner of a recorded race: the race's key,
//                   HORSE_NO, UMACODE, MARK (1..6, 0 none), R_RANK, O_RANK,
//                   QV_RANK, GAP (1 a gap horse), RATING and ODDS (tenths, 0
//                   none), CHANCE (the win chance shown, millionths, NULL
//                   none); key (YMD, VENUE, RACE_NO, HORSE_NO)
//   QV_RESULT       one row per (UMACODE, YMD): FINISH_POS, POPULARITY as a
//                   later day reported them
//   QV_MODEL        one row per fitted win-chance model: THROUGH_YMD (the last
//                   race date it was fitted on, the key), RACES, RATING_WEIGHT,
//                   MARKET_WEIGHT, LOG_LIKELIHOOD, RATING_ERROR, MARKET_ERROR
//                   (round-trip decimal texts)

#include "data/result.h"
#include "engine/win_chance.h"
#include "history/firebird.h"
#include "history/history_store.h"
#include "history/review_records.h"

#include <span>
#include <vector>

namespace velmar::history::review {

// Creates the tables a database lacks (a database made before the review
// gains them on first use) and the runner columns an older runner table lacks;
// the rest stays as it is.
Status ensureTables(fb::Connection& connection);

// Records the race in its transaction as one step (all of it or nothing):
// an earlier copy of the race goes, this one comes, so recording a race again
// keeps the latest copy only. The review's tables must be there
// (HistoryStore::reviewReady).
Status recordRace(RaceTransaction& race, const RecordedRace& recorded);

// The statement that stores results, prepared once per connection.
class ResultWriter final {
  public:
    Status prepare(fb::Connection& connection);

    // Stores each (horse, date) once: a result already there stays, unless it
    // was "no result" (0) and this one is a real result. Returns the number
    // of results refused (skipped), or the error of a lock, of a result
    // another writer added meanwhile, or of a lost connection: the whole
    // batch is then to be written again in a new transaction.
    Result<int> write(fb::Transaction& transaction, std::span<const HorseResult> results);

  private:
    fb::Statement merge_;
    bool ready_ = false;
};

// The recorded races with dates in [from, to] (0: open) and their runners,
// each with its result when one is stored, ordered by date, venue and race.
Result<ReviewRecords> readRecords(fb::Connection& connection, int32_t from, int32_t to);

// Stores a fitted model, replacing one fitted through the same date.
Status storeModel(fb::Connection& connection, const engine::WinModel& model);

// The stored models, oldest first.
Result<std::vector<engine::WinModel>> readModels(fb::Connection& connection);

} // namespace velmar::history::review
