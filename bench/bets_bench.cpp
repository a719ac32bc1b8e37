// Day exports on a full day: 36 races of 16 runners, generated in-process.
// BM_PredictDay is the floor (every race predicted, nothing collected);
// the index file adds collecting the lines, encoding and the atomic write.

#include "bets/day_export.h"
#include "data/race_day.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"

#include "bench_day.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace velmar;

namespace {

struct Day : bench::BenchDay {
    Day() : BenchDay("bets-bench", 36, 16) {}
};

// A function-local static, so the day is generated, written and loaded once per run, outside every
// timed loop; each benchmark shares the same home and files.
Day& fullDay() {
    static Day d;
    return d;
}

// Each iteration predicts every race of the day and keeps nothing, giving the floor that the three
// export benchmarks add to.
void BM_PredictDay(benchmark::State& state) {
    Day& d = fullDay();
    for (auto _ : state) {
        for (int k = 0; k < d.day.raceCount; ++k) {
            auto p = engine::predictRace(d.day, k, d.options);
            // Without this the unused prediction could be optimised away and the loop would time
            // nothing.
            benchmark::DoNotOptimize(p);
        }
    }
}
BENCHMARK(BM_PredictDay)->Unit(benchmark::kMillisecond);

void BM_IndexFileDay(benchmark::State& state) {
    Day& d = fullDay();
    // The path is computed once, so each iteration overwrites the same file in the home.
    const fs::path out = d.home / bets::indexFileName(d.day);
    for (auto _ : state) {
        auto run = bets::exportDayFile(bets::DayExportKind::Index, out, d.day, 0, d.options);
        // A failed export reports its message and marks the run as skipped, so its times are not
        // read as valid.
        if (!run.ok())
            state.SkipWithError(run.error().message.c_str());
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_IndexFileDay)->Unit(benchmark::kMillisecond);

// Same shape as the index benchmark; only the export kind and the file name differ.
void BM_CsvFileDay(benchmark::State& state) {
    Day& d = fullDay();
    const fs::path out = d.home / bets::csvFileName(d.day);
    for (auto _ : state) {
        auto run = bets::exportDayFile(bets::DayExportKind::Csv, out, d.day, 0, d.options);
        if (!run.ok())
            state.SkipWithError(run.error().message.c_str());
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_CsvFileDay)->Unit(benchmark::kMillisecond);

void BM_BulkFileDay(benchmark::State& state) {
    Day& d = fullDay();
    const fs::path out = d.home / bets::bulkFileName(d.day);
    for (auto _ : state) {
        auto run = bets::exportDayFile(bets::DayExportKind::Bulk, out, d.day, 0, d.options);
        if (!run.ok())
            state.SkipWithError(run.error().message.c_str());
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_BulkFileDay)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();
