#pragma once
// The main window's size after a prediction when it follows the race.

#include <optional>

namespace velmar::present {

// Width with two or three past-race columns, the third column's width, and
// the height around the grid's rows.
inline constexpr int kWindowWidthTwoRaces = 947;
inline constexpr int kWindowWidthThreeRaces = 1175;
inline constexpr int kThirdRaceColumnWidth = 228;
inline constexpr int kWindowHeightAroundGrid = 150;

struct WindowSize {
    int width = 0;
    int height = 0;
    int column3Width = 0;
    bool operator==(const WindowSize&) const = default;
};

// The window size after a prediction; none when auto-resize is off.
// `rowCount` counts the header row.
std::optional<WindowSize> autoResizeWindow(int rowCount, bool showThreeRaces, bool autoResize);

} // namespace velmar::present
