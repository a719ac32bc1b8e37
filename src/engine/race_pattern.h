#pragma once
// The four race patterns the index engine tells apart.

#include <cstdint>

namespace velmar::engine {

// None for a race the engine cannot judge (no ratings or no odds). The
// values are the numbers the review records store.
enum class RacePattern : int32_t {
    None = 0,
    Favourite = 1,
    FormHolds = 2,
    Upset = 3,
    Longshot = 4
};

} // namespace velmar::engine
