#pragma once
// A generated race day written into a temporary home and loaded; the home is
// removed again when the benchmark program ends.

#include "engine/prediction.h"
#include "support/generated_day.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <string>

namespace velmar::bench {

struct BenchDay {
    testing::TempDir dir;
    std::filesystem::path home;
    data::RaceDay day;
    engine::PredictOptions options;

    BenchDay(const std::string& tag, int races, int runners)
        : dir("velmar-" + tag), home(dir.path()) {
        testing::writeGeneratedDay(home, {.races = races, .runners = runners});
        day = testing::loadDay(home);
        options.home = home;
        options.now = {2026, 12, 13, 0};
    }
};

} // namespace velmar::bench
