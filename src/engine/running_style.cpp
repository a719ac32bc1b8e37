/*
 * Maps the index engine's codes to the texts shown and judges a runner's running style and
 * distance change from its past races. normalizePosition turns raw corner codes into positions;
 * predictRace passes the positions of the two most recent races run to styleFromPositions, which
 * classes each position into one of four bands and reads a 4×4 table. distanceChangeOf compares
 * today's distance and race kind with a past race, and markWeight gives the sort weight of marked
 * horses.
 */
#include "engine/running_style.h"

#include "data/text.h"

namespace velmar::engine {

std::string_view patternName(RacePattern pattern) {
    static constexpr std::array<std::string_view, 5> names{"", "本命", "順当", "波乱", "大穴"};
    // The enum values 0..4 are the array indices; anything else gives an empty name.
    const auto i = static_cast<size_t>(pattern);
    return i < names.size() ? names[i] : std::string_view();
}

RacePattern patternOfNumber(int32_t number) {
    return number >= 1 && number <= 4 ? static_cast<RacePattern>(number) : RacePattern::None;
}

std::string markSymbol(int position) {
    static const char* const symbols[] = {"◎", "○", "▲", "△", "×", "×"};
    return position >= 1 && position <= 6 ? symbols[position - 1] : std::string();
}

// Position 1 (u = 0) gives 10, position 6 gives 5, so the two × marks still sort apart; horse 0 is
// excluded because empty slots of markedHorses hold 0.
int32_t markWeight(const std::array<int32_t, 6>& markedHorses, int32_t horse) {
    for (int u = 0; u < 6; ++u)
        if (markedHorses[u] == horse && horse != 0)
            return 10 - u;
    return 0;
}

// Examples: "03" gives 3, "35" gives 0, "42" gives 2.
int normalizePosition(std::string_view code) {
    int v = data::intOf(code);
    if (v >= 30 && v <= 39)
        return 0;
    if (v >= 40)
        return v - 40;
    return v;
}

namespace {

// A for 1-2, B for 3-4, C for 5-8, D otherwise.
int positionClass(int p) {
    if (p >= 1 && p <= 2)
        return 0;
    if (p >= 3 && p <= 4)
        return 1;
    if (p >= 5 && p <= 8)
        return 2;
    return 3;
}

} // namespace

RunningStyle styleFromPositions(int a, int b) {
    using S = RunningStyle;
    static constexpr S single[] = {S::FrontRunner, S::Stalker, S::Closer, S::DeepCloser};
    static constexpr S pair[4][4] = {{S::FrontRunner, S::FrontRunner, S::Stalker, S::Stalker},
                                     {S::FrontRunner, S::Stalker, S::Closer, S::Closer},
                                     {S::Stalker, S::Closer, S::Closer, S::DeepCloser},
                                     {S::Stalker, S::Closer, S::DeepCloser, S::DeepCloser}};
    // With one position missing: a of 0 or less gives None; otherwise the single position decides,
    // e.g. 5 gives Closer.
    if (a == 0 || b == 0) {
        if (a <= 0)
            return S::None;
        return single[positionClass(a)];
    }
    // Example: a = 1 and b = 6 fall in bands 0 and 2, giving Stalker.
    return pair[positionClass(a)][positionClass(b)];
}

std::string_view runningStyleName(RunningStyle style) {
    switch (style) {
    case RunningStyle::FrontRunner:
        return "逃げ";
    case RunningStyle::Stalker:
        return "先行";
    case RunningStyle::Closer:
        return "差し";
    case RunningStyle::DeepCloser:
        return "追込";
    case RunningStyle::None:
        break;
    }
    return {};
}

DistanceChange distanceChangeOf(int today, int past, std::string_view todaySurface,
                                std::string_view pastSurface) {
    if (todaySurface != pastSurface)
        return pastSurface.empty() ? DistanceChange::None : DistanceChange::OtherTrack;
    if (past == today)
        return DistanceChange::Same;
    // The past race was longer, so today's race is shorter for the horse.
    if (past > today)
        return DistanceChange::Shorter;
    return DistanceChange::Longer;
}

std::string_view distanceChangeName(DistanceChange change) {
    switch (change) {
    case DistanceChange::OtherTrack:
        return "別ﾄﾗｯｸ";
    case DistanceChange::Same:
        return "同距離";
    case DistanceChange::Shorter:
        return "短縮";
    case DistanceChange::Longer:
        return "延長";
    case DistanceChange::None:
        break;
    }
    return {};
}

} // namespace velmar::engine
