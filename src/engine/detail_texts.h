#pragma once
// What the detail window shows for one runner, as plain texts built from its
// horse line (no Qt, so tests and the window share one builder).

#include "data/horse_line.h"

#include <array>
#include <string>
#include <string_view>

namespace velmar::engine {

enum class PastRowColor { Normal, OtherVenue, NoTime };

struct DetailPastRow {
    bool used = false;
    std::array<std::string, 16> cells; // the past-race grid's 16 columns
    PastRowColor color = PastRowColor::Normal;
};

struct DetailTexts {
    std::string sexAge; // sex, age and coat as the race card gives them
    std::string horseMark, birthplace, breeder, owner, trainer, totalPrize, mainPrize;
    std::string sire, dam, damSire, damDam;
    std::string runningStyles; // running styles of the top-two finishes (連対脚質)
    // Wins, seconds, thirds and others: overall, turf, dirt, turf heavy, dirt
    // heavy, turf right-handed, turf left-handed, dirt right-handed, dirt
    // left-handed, straight course; then turf and dirt by distance: up to
    // 1000 m, ... up to 2200 m, over 2200 m.
    std::array<std::string, 26> records;
    // Row r (0 = "5走前" .. 4 = "1走前") shows past race 5 - r.
    std::array<DetailPastRow, 5> rows;
};

// Four counts, each padded to three columns ("  0  0  0  0").
std::string recordText(const std::array<int32_t, 4>& counts);
DetailPastRow pastRow(const data::PastRace& race);
DetailTexts detailTexts(const data::HorseLine& horse, std::string_view runnerHint);

// The runner list entry of a runner: number padded to two columns, a blank, the name.
std::string runnerEntry(int horse, std::string_view horseName);

} // namespace velmar::engine
