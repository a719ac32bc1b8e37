#pragma once
// The bet panel of the main window: a title and two lines per bet type, and
// where the trio's lines stand.

#include "engine/prediction.h"

#include <array>
#include <string>

namespace velmar::present {

// x of the trio's two lines; in pattern 大穴 they move a few pixels left so
// their longer labels line up with the quinella's.
inline constexpr int kTrioLineX = 631;
inline constexpr int kLongshotTrioLine1X = 627;
inline constexpr int kLongshotTrioLine2X = 628;

// One bet type of the bet panel: the title label and its two line labels.
struct BetPanelGroup {
    std::string title;
    std::string line1;
    std::string line2;
    bool visible = false;
    bool operator==(const BetPanelGroup&) const = default;
};

struct BetPanel {
    bool shown = false; // false: the whole panel is hidden (no bets)
    BetPanelGroup quinella;
    BetPanelGroup trio;
    BetPanelGroup trifecta; // texts set even when hidden
    int trioLine1X = kTrioLineX;
    int trioLine2X = kTrioLineX;
    bool operator==(const BetPanel&) const = default;
};

// The bet panel for a race; hidden when M1 or M2 is 0 or the pattern is None.
// The counts in the titles are the tickets actually listed (fewer with fewer
// runners); the lines name only the non-zero marks.
BetPanel betPanel(const std::array<int, 6>& marks, engine::RacePattern pattern, bool quinellaFlow,
                  bool trifectaFlow, int raceNo);
BetPanel betPanel(const engine::Prediction& p);

} // namespace velmar::present
