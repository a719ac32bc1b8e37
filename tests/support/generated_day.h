#pragma once
// A generated race day in a test's home: the day files (or the archives the
// data service publishes) and the standard data of its courses, made by the
// sample-day generator. Tests and benchmarks that include this link velmar_gen.

#include "data/race_day.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::testing {

struct DayOptions {
    std::string date = "20261213";
    int races = 36;         // 12 per venue
    int runners = 0;        // 0: 8 to 18 per race; else every race has this many
    std::uint64_t seed = 1; // of the day and of its standard data
    tools::Generation generation = tools::Generation::Vd2;
    bool asArchives = false;  // the race-card archive and its odds companion, not the loose files
    bool standardData = true; // Data/ with the standard data of the day's courses
};

struct WrittenDay {
    tools::GeneratedDay model; // what the generator made
    std::vector<std::filesystem::path>
        archives; // with asArchives: the race card's, then its odds companion's
};

// Generates the day and writes it into `home` (made when missing). A failed
// write throws, naming the home.
inline WrittenDay writeGeneratedDay(const std::filesystem::path& home,
                                    const DayOptions& options = {}) {
    tools::GenOptions gen;
    gen.date = options.date;
    gen.races = options.races;
    gen.runners = options.runners;
    gen.seed = options.seed;
    WrittenDay written{tools::generateRaceDay(gen), {}};
    if (options.asArchives) {
        auto archives = tools::writeDayArchives(home, written.model, options.generation);
        if (!archives)
            throw std::runtime_error(archives.error().message);
        written.archives = std::move(*archives);
    } else if (Status s = tools::writeDayFiles(home, written.model, options.generation); !s) {
        throw std::runtime_error(s.error().message);
    }
    if (options.standardData) {
        if (Status s = tools::writeStandardData(home / "Data", written.model, options.seed); !s)
            throw std::runtime_error(s.error().message);
    }
    return written;
}

// The short forms most tests use: a day of `races` races on `date` (YYYYMMDD)
// with its standard data, written into `home`...
inline WrittenDay writeDay(const std::filesystem::path& home, const std::string& date, int races,
                           int runners = 0, std::uint64_t seed = 7) {
    return writeGeneratedDay(home,
                             {.date = date, .races = races, .runners = runners, .seed = seed});
}

// ...and the race-card archive and its odds companion of such a day, in `dir`.
inline std::vector<std::filesystem::path> writeArchives(const std::filesystem::path& dir,
                                                        const std::string& date, int races,
                                                        std::uint64_t seed = 9) {
    return writeGeneratedDay(dir, {.date = date,
                                   .races = races,
                                   .seed = seed,
                                   .asArchives = true,
                                   .standardData = false})
        .archives;
}

// The day files in `home`, loaded as the program loads them; a day that does
// not load completely throws.
inline data::RaceDay loadDay(const std::filesystem::path& home) {
    auto loaded = data::loadRaceDay(home);
    if (!loaded)
        throw std::runtime_error(loaded.error().message);
    if (!loaded->complete)
        throw std::runtime_error("the day in " + home.string() + " is not complete");
    return std::move(loaded->day);
}

} // namespace velmar::testing
