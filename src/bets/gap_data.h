#pragma once
// The day's gap data: one day-wide run that lists the gap horses of every race
// into the gap file (Gap/YYMMDD.gap) and stores every qualifying race's
// runners in the history. This run is the only writer of history rows.
//
// Gap file: CP932, CR LF after every line; each line has exactly four fields
// separated by ",": venue (first line of a venue only), race label (first line
// of a race only), gap-horse entry, race index.

#include "bets/day_export.h"
#include "data/race_day.h"
#include "data/result.h"
#include "engine/prediction.h"
#include "history/history_store.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmar::bets {

inline constexpr const char* kOddsNotSameDayMessage =
    "同日のオッズデータがありません。オッズデータを読み込んでから実行してください。";

// "YYYY年MM月DD日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？"
// for the first race's date.
std::string gapDataQuestion(const data::RaceDay& day);

// Race label of the gap file: race number right-aligned in two characters,
// "R ", the short title (" 1R 有馬記念").
std::string gapRaceLabel(const data::RaceTexts& texts);

// Builds the gap lines race by race. The last venue is kept across races, the
// last race number only within a race.
class GapLineWriter final {
  public:
    // Appends the lines of one predicted race.
    void addRace(const data::RaceTexts& texts, int raceIndex,
                 const std::array<std::string, 4>& gapHorses);
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
    std::string lastVenue_;
};

// True when the race's runners go into the history: ratings and odds were
// there, the race is not a newcomers' race (新馬) and not withheld.
bool qualifiesForHistory(const data::RaceTexts& texts, const engine::Prediction& prediction);

// The history rows of a predicted race on date `ymd` (YYYYMMDD), in
// horse-number order.
std::vector<engine::HistoryRow> historyRows(const engine::Prediction& prediction, int32_t ymd);

struct GapDataResult {
    // False: the loaded odds are not of the loaded day; nothing was run or
    // written (the caller shows kOddsNotSameDayMessage where it asked).
    bool oddsOfSameDay = false;
    bool cancelled = false;
    // The gap file was written (only a run that was not cancelled writes it).
    bool written = false;
    int gapLines = 0;
    int racesStored = 0;   // races whose runners went to the history
    int racesRecorded = 0; // of them, races also recorded for the review
    int rowsStored = 0;
    int rowsFailed = 0;
    DayRunResult run;
};

// Creates the day's gap data into `gapFile` (its folder is created when
// missing). Runs like the day exports: every race predicted in turn with the
// progress callbacks, then the remembered race again. History rows are stored
// only when `store` is connected. A cancelled run writes no gap file, but the
// rows stored before the cancel stay. An error (a race that cannot be
// predicted, a file that cannot be written) leaves an earlier gap file as it
// was.
Result<GapDataResult> createGapData(const data::RaceDay& day, const std::filesystem::path& gapFile,
                                    std::optional<int> rememberedRace,
                                    const engine::PredictOptions& options,
                                    history::HistoryStore* store,
                                    const DayRunCallbacks& callbacks = {});

// Runs a day-wide run's work and returns once it is over (the desktop runs
// it on a worker thread, so its windows stay live meanwhile).
using WorkRunner = std::function<void(const std::function<void()>& work)>;

// What a gap-data run uses.
struct GapDataRun {
    engine::PredictOptions options;
    history::HistoryStore* store = nullptr; // none: no history rows are stored
    DayRunCallbacks callbacks;
    WorkRunner runner; // empty: the run works right here
};

// The caller's part of ensureGapData. `begin` is called only when the gap
// data are really created, right before the run (a caller may open the
// history or show its progress dialog there); `end` after that run, whatever
// its outcome.
struct GapDataHost {
    std::function<GapDataRun()> begin;
    std::function<void()> end;
};

struct EnsuredGapData {
    std::filesystem::path file;           // the day's gap file; empty when the day has none
    std::optional<GapDataResult> created; // set when this call created it
};

// After an import: creates the day's gap data when the day has a race with a
// proper date, its gap file is missing and the loaded odds are of the same
// day (otherwise nothing is done and that is no error). The Gap folder is
// created first; no race is predicted again afterwards. An error of the
// folder or the run is returned as it is; the run then wrote no gap file.
Result<EnsuredGapData> ensureGapData(const std::filesystem::path& home, const data::RaceDay& day,
                                     const GapDataHost& host);

} // namespace velmar::bets
