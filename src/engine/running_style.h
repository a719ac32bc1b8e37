#pragma once
// The vocabulary the index engine's results are shown in (pattern names, mark
// symbols and weights) and the two per-runner judgements made from a horse's
// past races: running style and distance change.

#include "engine/prediction.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmar::engine {

// 本命, 順当, 波乱, 大穴; empty for None. The one table of the names: the
// indicator, the printed sheet and the review all read it.
std::string_view patternName(RacePattern pattern);
// The pattern of a stored number (1..4); None for any other value.
RacePattern patternOfNumber(int32_t number);

// Symbol of mark position 1..6 (◎ ○ ▲ △ × ×); empty otherwise.
std::string markSymbol(int position);

// 10 for the horse at mark position 1 down to 5 at position 6, 0 for an
// unmarked horse (or horse number 0).
int32_t markWeight(const std::array<int32_t, 6>& markedHorses, int32_t horse);

// Corner code -> position: 0 when not a number, 30-39 (abnormal ends) -> 0,
// 40 or more -> minus 40 (the data flags some positions by adding 40).
int normalizePosition(std::string_view code);

// Running style from the normalised fourth-corner positions of the two most
// recent races with a finishing code (0 where there is none).
RunningStyle styleFromPositions(int a, int b);
// 逃げ / 先行 / 差し / 追込; empty for None.
std::string_view runningStyleName(RunningStyle style);

// Other track, same distance, shorter, longer; None when the past race has
// no surface. Surfaces are race-kind texts.
DistanceChange distanceChangeOf(int today, int past, std::string_view todaySurface,
                                std::string_view pastSurface);
// 別ﾄﾗｯｸ / 同距離 / 短縮 / 延長; empty for None.
std::string_view distanceChangeName(DistanceChange change);

} // namespace velmar::engine
