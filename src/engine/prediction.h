#pragma once
// The prediction of one race as a value: the runner records, the index
// engine's results, the order the runners are listed in and the ticket
// lists. predictRace builds it from the loaded race day; the presenter
// (present/) turns it into what the windows, the sheet and the files show.

#include "data/race_day.h"
#include "data/result.h"
#include "engine/bet_suggestions.h"
#include "engine/history_row.h"
#include "engine/race_pattern.h"
#include "engine/win_chance.h"

#include <array>
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmar::engine {

// A calendar date with a time of day; the dates of the data carry time 0.
struct DateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int secondOfDay = 0; // 0 .. 86399
    auto operator<=>(const DateTime&) const = default;
};

// How the horse ran in its last races (from the fourth-corner positions).
enum class RunningStyle { None, FrontRunner, Stalker, Closer, DeepCloser };

// Today's distance against the most recent race with a finishing code.
enum class DistanceChange { None, Longer, Shorter, Same, OtherTrack };

// One of the three most recent past races of a runner, as the grid needs it.
struct PastRaceRecord {
    bool listed = false;       // the block names a venue: the grid shows the race
    std::string meetingText;   // meeting number, venue (two characters), meeting day
    std::string monthDayText;  // "MM.DD" of the block's date
    std::string classText;     // race name and class as the card abbreviates them
    int32_t finish = 0;        // 1, 2, ...; 31-35 abnormal ends
    int32_t runnerCount = 0;   // 0 = not given
    int32_t surface = 0;       // 1 芝, 2 ダ, 3 障, 0 other
    int32_t distance = 0;      // metres
    std::string raceTime;      // the block's time field as stored (minutes, seconds, tenths)
    std::string jockey;        // short jockey name
    std::string weightCarried; // as stored
    std::string corners;       // the four corner marks
    bool ran = false;          // the race has a finishing code above 0
    DateTime date;             // "now" when the block has no date
    std::optional<HistoryRow> history; // how the system rated the horse that day
    bool operator==(const PastRaceRecord&) const = default;
};

// Runner record: one per runner of the race, index = horse number - 1.
struct RunnerRecord {
    std::array<PastRaceRecord, 3> pastRaces; // index 0 = most recent race
    DateTime raceDate;                       // date of the race predicted
    int32_t horseCode = 0;
    int32_t rating = 0;     // tenths, 0 = no rating
    int32_t ratingRank = 0; // R順位, 1 = best
    // Place of the runner on the pace map (x = return points, y = win points),
    // from its win chance and odds; a runner without a chance keeps 0 and 0
    // and the pace map plots no point for it.
    double winPoints = 0;
    double returnPoints = 0;
    RunningStyle runningStyle = RunningStyle::None;
    DistanceChange distanceChange = DistanceChange::None;
    int32_t oddsRank = 0;   // O順位, 1 = best
    std::string oddsText;   // "/", "*", "-" or "#0.0"
    int32_t weight = 0;     // weight carried, tenths of a kilogram
    std::string jockeyText; // short jockey name
    std::string jockeyName; // full jockey name of the card
    std::string frameNo;    // bracket number as the card gives it
    std::string sex;        // 牡 / 牝 / セ
    int32_t age = 0;
    std::optional<double> winChance;      // none without numeric odds
    std::optional<double> expectedReturn; // winChance * odds
    int32_t rIndex = 0;
    int32_t oIndex = 0;
    int32_t qvIndex = 0;
    std::string horseName;
    std::string cardName; // the name as the race card spells it
    // The popularity rank the user entered in user-odds mode: none before an
    // entry, 0 when the entry was emptied again.
    std::optional<int32_t> enteredOddsRank;

    bool operator==(const RunnerRecord&) const = default;
};

// Working table of the index engine, one row per runner in horse order.
struct RatingRow {
    int32_t horse = 0;
    std::string ratingCell; // rating as an integer text ("0" = no rating)
    int32_t ratingRank = 0;
    int32_t rIndex = 0;
    std::string oddsKey; // 5 raw bytes of the odds, "99999"/"99998"/"99997", or empty
    int32_t oddsRank = 0;
    int32_t oIndex = 0;
    int32_t qvIndex = 0;
    int32_t markPosition = 0; // 1 ◎ .. 6 × of the marked rows, 0 unmarked
    bool operator==(const RatingRow&) const = default;
};

struct RatingTable {
    std::vector<RatingRow> rows;      // horse order
    std::vector<int32_t> ratingOrder; // horse numbers, best first
    std::vector<int32_t> oddsOrder;
    std::vector<int32_t> qvOrder;
    bool operator==(const RatingTable&) const = default;
};

// The orders the runners can be listed in; the values are the codes the
// settings and the command line use.
enum class SortCode : int32_t {
    Frame = 0,
    Horse = 1,
    Weight = 2,
    RIndex = 6,
    RRank = 7,
    OIndex = 8,
    ORank = 9,
    QvIndex = 10,
    Mark = 11,
    Rating = 66,
    Odds = 88,
};

// The columns of the race table, left to right.
enum class Column : int32_t {
    Frame,
    Horse,
    Name,
    ThirdLastRace,
    SecondLastRace,
    LastRace,
    RIndex,
    RRank,
    OIndex,
    ORank,
    QvIndex,
    Mark,
};
inline constexpr int kColumnCount = 12;

// What the rows are sorted by, one row per runner: plain numbers, 0 where a
// value is not shown.
struct SortKeys {
    int32_t horse = 0;
    int32_t markWeight = 0; // 10 for ◎ down to 5 for the second ×
    int32_t weight = 0;     // tenths
    int32_t rating = 0;     // tenths
    int32_t ratingRank = 0;
    int32_t rIndex = 0;
    int64_t odds = 0; // tenths; 99999 / 99998 / 99997 for "/" "*" "-"
    int32_t oddsRank = 0;
    int32_t oIndex = 0;
    int32_t qvIndex = 0;
    bool operator==(const SortKeys&) const = default;
};

// The current sort: its code, the column whose header shows the marker and
// the direction.
struct SortState {
    SortCode code = SortCode::Horse;
    Column marker = Column::Horse;
    bool ascending = true;
    bool operator==(const SortState&) const = default;
};

// standardValues[v][r][g] in tenths: v = 0 first value, 1 second value; row
// r, group g.
using StandardValues = std::array<std::array<std::array<int32_t, 4>, 4>, 2>;

struct Prediction {
    int raceIndex = -1; // k
    int raceNo = 0;     // raceNoText as an integer
    int firstRunner = 0;
    int lastRunner = -1;
    std::vector<RunnerRecord> runners;
    std::vector<std::string> runnerHintText; // per runner: sex+age (6 bytes) + coat (6 bytes)
    int frontRunnerCount = 0;
    StandardValues standardValues{};

    bool hasRatings = false;
    bool hasOdds = false;
    bool favouritesRated = false;
    RacePattern racePattern = RacePattern::None;
    bool betsShown = false; // the race gets suggested bets (its pattern is lit)
    std::array<int32_t, 6> markedHorses{};
    std::array<std::string, 4> gapHorses;
    bool quinellaFlow = false;
    bool trifectaFlow = false;
    bool trioFlow = false;
    RatingTable rating; // the index engine's working table
    WinModel winModel;  // the model that gave the runners' win chances

    // The runners in the order shown (after the sort), with what they sort by.
    std::vector<SortKeys> sortTable;
    SortState sort;
    std::string titleText1;
    std::string titleText2;

    TicketLists tickets;

    // Messages the prediction showed on its way (standard data, history
    // lookups), in order; the prediction itself completed.
    std::vector<std::string> messages;

    bool operator==(const Prediction&) const = default;
};

struct PredictOptions {
    SortCode sortCode = SortCode::Horse; // current sort (see grid_sort.h)
    HistorySupplier history;             // empty when the history store is not connected
    bool skipHistory = false;            // a day-wide run: no history lookups
    DateTime now;                        // stands in for a past race without a date
    std::filesystem::path home;          // Velmar home (Data/ holds the standard data)
    WinModel winModel;                   // the win-chance model for the day (the market by default)
};

// Predicts race k (0-based) of the day. A field that must be a number and is
// not (RunnerCount of race k or an earlier race, WeightCarried, the favourite's
// odds, standard-data counts) gives an error naming race, horse and field.
Result<Prediction> predictRace(const data::RaceDay& day, int k, const PredictOptions& options);

} // namespace velmar::engine
