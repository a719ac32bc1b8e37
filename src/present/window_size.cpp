/*
 * Computes the auto-resized window from the row count. For example, 3 runners plus the header give
 * rowCount 4 and a height of 4*41+150 = 314.
 */
#include "present/window_size.h"

#include "present/race_grid.h"

namespace velmar::present {

std::optional<WindowSize> autoResizeWindow(int rowCount, bool showThreeRaces, bool autoResize) {
    if (!autoResize)
        return std::nullopt;
    return WindowSize{showThreeRaces ? kWindowWidthThreeRaces : kWindowWidthTwoRaces,
                      rowCount * kGridRowHeight + kWindowHeightAroundGrid,
                      showThreeRaces ? kThirdRaceColumnWidth : 0};
}

} // namespace velmar::present
