#pragma once
// Writes a generated race day as ".vd2" lines, straight from the column
// tables of the layouts, so the program's readers are checked against an
// independent writer. Lines are raw CP932 bytes without line ends.

#include "tools/generated_day.h"

#include <string>

namespace velmar::tools {

constexpr int kRaceLineWidth = 777;
constexpr int kEntryLineWidth = 741;
constexpr int kHorseLineWidth = 4014;
constexpr int kOddsLineWidth = 1502;

std::string raceLine(const Race& race);             // 777 columns
std::string entryLine(const Race& race, int index); // 741 columns
std::string horseLine(const Race& race, int index); // 4014 columns
std::string oddsLine(const Race& race);             // 1502 columns, column 161 blank
std::string odds2Line(const Race& race);            // the ".vd3" generation's second odds file

} // namespace velmar::tools
