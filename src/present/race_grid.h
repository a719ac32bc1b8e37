#pragma once
// What the main grid shows of a prediction: every cell text with its markup,
// colours and borders, the headers and the sort marker.

#include "engine/prediction.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::present {

inline constexpr int kGridColumns = engine::kColumnCount;
inline constexpr int kGridHeaderHeight = 18;
inline constexpr int kGridRowHeight = 41;
inline constexpr const char* kBreakBorderColor = "#C0C0C0";

struct GridCell {
    std::string text;                   // with cell markup
    std::string background = "#FFFFFF"; // "#RRGGBB"
    std::string fontColor = "#000000";
    int rightBorderWidth = 0;     // 2 where more than three months passed before the next race
    std::string rightBorderColor; // kBreakBorderColor when drawn
    std::string hint;             // the tooltip; empty: none
    bool operator==(const GridCell&) const = default;
};

struct GridRow {
    int32_t horse = 0; // horse number of the row
    std::array<GridCell, kGridColumns> cells;
    bool operator==(const GridRow&) const = default;
};

// The main grid: header texts and hints, data rows in display order (after
// the sort).
struct MainGrid {
    std::array<std::string, kGridColumns> headers;
    std::array<std::string, kGridColumns> headerHints;
    std::vector<GridRow> rows;
    int sortMarkerColumn = 1;
    bool sortAscending = true;
    std::string sortStatusText; // status bar panel text of the sort
    bool operator==(const MainGrid&) const = default;
};

// "枠" "馬" "馬　名" "3走前" "2走前" "前走" "R" "R順位" "O" "O順位" "QV" "印".
const std::array<std::string, kGridColumns>& gridHeaders();
// Header hints; empty for the columns without one.
const std::array<std::string, kGridColumns>& gridHeaderHints();

// Status text of a sort ("" for the frame and horse orders).
std::string sortStatusText(engine::SortCode code);

// The grid of a prediction, rows in the order of its sort.
MainGrid mainGrid(const engine::Prediction& p);
// The row of one runner (horse 1..n).
GridRow gridRow(const engine::Prediction& p, int32_t horse);

std::string frameCell(std::string_view frameNo);
std::string horseCell(int32_t horse);
// Sex and age, the blue linked horse name, weight and jockey.
std::string nameCell(const engine::RunnerRecord& runner, int32_t horse);
// The three-line past-race cell: the race, its time and jockey, and the
// history line (when the day is in the history).
std::string pastRaceCell(const engine::PastRaceRecord& race);
// The history line: the rating and R rank, the odds and O rank the system
// gave on the day of the race.
std::string historyLine(const engine::HistoryRow& row);
// Rank text: 1 to 4 in their colours, e.g. <FONT COLOR="#FF0000"> 1位</FONT>;
// any other rank padded to two characters + "位".
std::string historyRankText(int32_t rank);

// Columns R, R順位, O, O順位, QV of a runner; `oddsRank` the O rank shown.
std::array<std::string, 5> indexCells(const engine::RunnerRecord& runner, int32_t oddsRank);
// The O rank the odds gave a runner: the grid and the newsletter keep
// showing it after the user entered ranks of their own.
int32_t predictedOddsRank(const engine::Prediction& p, int32_t horse);
// The 印 cell of mark position 1..6.
std::string markCell(int position);

struct CellColors {
    std::string background;
    std::string font;
};
// Bracket colours by the digit at character `digitAt` (1-based) of the cell.
CellColors frameColors(std::string_view cell, size_t digitAt = 23);
// Background of past race `index` (0 = most recent) of a runner.
std::string pastRaceBackground(const engine::RunnerRecord& runner, int index);

// User-odds entry: the drop-down items (an empty item, then "1位" ..
// "<rows>位"), the rank an item stands for (0 for the empty item) and the
// cell of an entered rank (empty for 0).
std::vector<std::string> userOddsItems(int dataRows);
int32_t userOddsRankOfItem(std::string_view item);
std::string userOddsCell(int32_t rank);

// Opening colour tag of a running style ("<font color=\"#FF3333\">" for 逃げ
// ...); empty for None.
std::string styleColorTag(engine::RunningStyle style);
// Style in its colour plus "・" plus the change; the change alone when there
// is no style; empty otherwise.
std::string styledText(engine::RunningStyle style, std::string_view change);

} // namespace velmar::present
