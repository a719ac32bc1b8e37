// predictRace of one 18-runner race (runner records, past-race cells, standard
// data, index engine, grid cells, bets, sort), with two baselines from the
// same run: loading the same one-race day from its file contents, and a plain
// copy of the race's lines. BM_WinChances18 gives the win chances' share of
// predictRace.

#include "data/race_day.h"
#include "engine/prediction.h"
#include "present/newsletter_grid.h"
#include "present/race_grid.h"
#include "support/temp_dir.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velmar;

namespace {

struct Fixture {
    testing::TempDir dir{"velmar-bench-engine"};
    fs::path home = dir.path();
    std::vector<tools::DayFile> files;
    data::RaceDay day;

    Fixture() {
        tools::GenOptions o;
        o.races = 1;
        o.runners = 18;
        o.seed = 7;
        const tools::GeneratedDay generated = tools::generateRaceDay(o);
        files = tools::raceCardFiles(generated, tools::Generation::Vd2);
        for (auto& f : tools::oddsFiles(generated, tools::Generation::Vd2))
            files.push_back(f);
        if (!tools::writeStandardData(home / "Data", generated, 7))
            throw std::runtime_error("cannot write standard data");
        auto loaded = data::loadRaceDay(dayFiles());
        if (!loaded || !loaded->complete)
            throw std::runtime_error("cannot load the day");
        day = std::move(loaded->day);
    }
    data::RaceDayFiles dayFiles() const {
        data::RaceDayFiles f;
        for (const tools::DayFile& d : files) {
            if (d.name == data::kRaceFileName)
                f.races = d.bytes;
            else if (d.name == data::kEntryFileName)
                f.entries = d.bytes;
            else if (d.name == data::kHorseFileName)
                f.horses = d.bytes;
            else if (d.name == data::kOddsFileName)
                f.odds = d.bytes;
        }
        return f;
    }
};

const Fixture& fixture() {
    static Fixture f;
    return f;
}

engine::PredictOptions options() {
    engine::PredictOptions o;
    o.home = fixture().home;
    o.now = {2026, 12, 13, 36000};
    return o;
}

void BM_PredictRace18(benchmark::State& state) {
    const Fixture& f = fixture();
    const engine::PredictOptions o = options();
    for (auto _ : state) {
        auto p = engine::predictRace(f.day, 0, o);
        if (!p) {
            state.SkipWithError(p.error().message.c_str());
            return;
        }
        const present::MainGrid grid = present::mainGrid(*p);
        benchmark::DoNotOptimize(grid.rows.data());
    }
}
BENCHMARK(BM_PredictRace18)->Unit(benchmark::kMicrosecond);

// The same with the developer newsletter grid and a sort by QV index.
void BM_PredictRace18Html(benchmark::State& state) {
    const Fixture& f = fixture();
    engine::PredictOptions o = options();
    o.sortCode = engine::SortCode::QvIndex;
    for (auto _ : state) {
        auto p = engine::predictRace(f.day, 0, o);
        const present::HtmlGrid html = present::newsletterGrid(*p);
        benchmark::DoNotOptimize(html.rows.data());
    }
}
BENCHMARK(BM_PredictRace18Html)->Unit(benchmark::kMicrosecond);

// What the win chances add to predictRace: the chances, expected returns and
// points of the 18 runners under a fitted model, alone. Counter
// "x_predict": the time as a share of the whole predictRace (which includes
// them), both measured in this run.
void BM_WinChances18(benchmark::State& state) {
    const Fixture& f = fixture();
    engine::PredictOptions o = options();
    o.winModel.kind = engine::WinModel::Kind::Fitted;
    o.winModel.ratingWeight = 0.5;
    o.winModel.marketWeight = 0.9;
    o.winModel.races = 1000;
    auto p = engine::predictRace(f.day, 0, o);
    if (!p) {
        state.SkipWithError(p.error().message.c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    double predictSeconds = 1e9;
    for (int i = 0; i < 200; ++i) {
        const auto started = Clock::now();
        auto again = engine::predictRace(f.day, 0, o);
        predictSeconds =
            std::min(predictSeconds, std::chrono::duration<double>(Clock::now() - started).count());
        benchmark::DoNotOptimize(again);
    }
    double total = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        engine::fillWinChances(*p, o.winModel);
        total += std::chrono::duration<double>(Clock::now() - started).count();
        benchmark::DoNotOptimize(p->runners.data());
    }
    const double each = state.iterations() ? total / double(state.iterations()) : 0;
    state.counters["x_predict"] = predictSeconds > 0 ? each / predictSeconds : 0;
}
BENCHMARK(BM_WinChances18)->Unit(benchmark::kMicrosecond);

// Baseline: loadRaceDay of the same one-race day from the file contents.
void BM_LoadOneRaceDay(benchmark::State& state) {
    const Fixture& f = fixture();
    const data::RaceDayFiles files = f.dayFiles();
    for (auto _ : state) {
        auto loaded = data::loadRaceDay(files);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadOneRaceDay)->Unit(benchmark::kMicrosecond);

// Baseline: a plain copy of the race's lines (race, 18 runner, 18 horse, odds).
void BM_CopyRaceLines(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        std::vector<std::string> lines;
        lines.reserve(38);
        lines.emplace_back(f.day.raceLine(0));
        for (int i = 0; i < 18; ++i) {
            lines.emplace_back(f.day.entryLine(i));
            lines.emplace_back(f.day.horseLine(i));
        }
        lines.emplace_back(f.day.oddsLine(0));
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_CopyRaceLines)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
