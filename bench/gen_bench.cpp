// Generator: a long season (100 race days of 36 races with 16 runners, the
// benchmark season of the review), generated in memory and written as the
// data service's archives, day by day as velmar-gen writes it.

#include "support/temp_dir.h"
#include "tools/season.h"
#include "tools/season_files.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace velmar;

namespace {

tools::SeasonOptions benchSeason() {
    tools::SeasonOptions o;
    o.from = "20270102";
    o.days = 100;
    o.races = 36;
    o.runners = 16;
    return o;
}

// Runners of the season and the race days' runners that had run in it before.
struct Tally {
    double runners = 0, seasonBlocks = 0;
    void add(const tools::SeasonDay& day) {
        for (const auto& race : day.card.races)
            for (const auto& r : race.runners) {
                ++runners;
                for (const auto& p : r.horse.pastRaces)
                    seasonBlocks += p.raceDate >= "20270102";
            }
    }
};

void BM_SeasonInMemory(benchmark::State& state) {
    Tally tally;
    size_t horses = 0;
    for (auto _ : state) {
        tally = Tally{};
        tools::SeasonGenerator season(benchSeason());
        while (!season.done()) {
            const tools::SeasonDay day = season.next();
            tally.add(day);
            benchmark::DoNotOptimize(day.results.data());
        }
        horses = season.horseCount();
    }
    state.counters["runners"] = tally.runners;
    state.counters["horses"] = static_cast<double>(horses);
    state.counters["seasonBlocks"] = tally.seasonBlocks;
}
BENCHMARK(BM_SeasonInMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SeasonWrittenAsArchives(benchmark::State& state) {
    const testing::TempDir scratch("velmar-bench-season");
    const fs::path& dir = scratch.path();
    for (auto _ : state) {
        tools::SeasonGenerator season(benchSeason());
        std::string results = tools::seasonResultsHeader();
        while (!season.done()) {
            const tools::SeasonDay day = season.next();
            if (!tools::writeSeasonDay(dir, day, tools::Generation::Vd2, true)) {
                state.SkipWithError("cannot write the day");
                break;
            }
            results += tools::seasonResultsLines(day);
        }
        benchmark::DoNotOptimize(results.data());
    }
}
BENCHMARK(BM_SeasonWrittenAsArchives)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
