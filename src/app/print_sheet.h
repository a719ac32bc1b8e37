#pragma once
// The printed race sheet: the title block above the main grid and the grid
// itself painted cell by cell on the printer (real text, not a picture).

#include "widgets/markup_grid.h"

#include <QPrinter>

#include <string>
#include <vector>

namespace velmar::app {

// The sheet's layout in grid pixels: the header area free at the top of
// every page, the left and right margins, and the title lines' font height
// (the grid prints at its own 12).
inline constexpr int kSheetHeaderArea = 80;
inline constexpr int kSheetSideMargin = 50;
inline constexpr int kSheetTitlePixels = 15;

// Prints the title lines (present::printTitleLines) and then the grid: fixed header row repeated on
// every page, columns shrunk to the page width when wider. False when the printer could not be
// started.
bool printRaceSheet(QPrinter& printer, const std::vector<std::string>& titleLines,
                    const widgets::MarkupGrid& grid);

} // namespace velmar::app
