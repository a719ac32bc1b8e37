#pragma once
// Builds a realistic CNX race day for tests, benchmarks and the shipped
// sample, as a model (generated_day.h) that day_lines.h writes out.
//
// Everything is deterministic from the seed: the same options give the same
// day on every machine (no std:: distributions, whose output differs between
// standard libraries).

#include "tools/generated_day.h"

#include <cstdint>
#include <string>

namespace velmar::tools {

struct GenOptions {
    std::string date = "20261213"; // race day, YYYYMMDD
    int races = 36;                // races of the day, 12 per venue (at most 39)
    int runners = 0;               // 0: 8 to 18 per race; else every race has this many (1..18)
    std::uint64_t seed = 1;
};

// Builds the day. Options out of range are clamped (races 1..39, runners 0..18).
GeneratedDay generateRaceDay(const GenOptions& options);

} // namespace velmar::tools
