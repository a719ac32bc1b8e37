#pragma once
// The title block of the printed race sheet.

#include "engine/prediction.h"

#include <string>
#include <vector>

namespace velmar::present {

// The title lines: title 1, title 2, an empty line and, for a race with bets,
// the pattern line, an empty line and three lines of the bet panel (quinella,
// trio and, when the race offers it, trifecta side by side in 32-byte
// columns). UTF-8, one entry per printed line.
std::vector<std::string> printTitleLines(const engine::Prediction& prediction);

} // namespace velmar::present
