// The review on a long season: 100 race days of 36 races with 16 runners,
// every race recorded and every runner's result stored in one history.
// VELMAR_BENCH_DAYS and VELMAR_BENCH_RACES set another season (the
// generator's longest, 500 days, of 28 races: the 14,000 races of five
// seasons). The
// fill records each race with the shape of a prediction (six marks, nine
// quinella and ten trio tickets) rather than predicting 3600 races: what the
// review costs depends on how many rows there are, not on their marks.
//
//   BM_ReadDay                the baseline: loading the season's last day
//   BM_HarvestDayResults      the last day's results read from its horse lines
//                             and stored (what an import adds)
//   BM_FullReview             every recorded race read back and counted
//   BM_FitWinModel            the win-chance model fitted on every race with a
//                             known winner ("x_reading": the fit against
//                             reading the records, "us_per_race")
//   BM_ReviewPerRunner/N      the review with its calibration over the first
//                             N days ("us_per_runner" should stay flat); skipped
//                             where the season is shorter
//   BM_RecordDayPredictions   the gap data of the last day with its history
//                             rows and the review's records (commits per race)
//   BM_GapDataWithoutHistory  the same run without a history
//
// Counters "x_read_day" give each time as a multiple of reading the day,
// measured in the same run. Run with FIREBIRD_LOCK set to a writable folder.

#include "bets/gap_data.h"
#include "bets/review_record.h"
#include "bets/review_report.h"
#include "data/race_day.h"
#include "data/text.h"
#include "history/history_store.h"
#include "history/review_tables.h"
#include "support/temp_dir.h"
#include "tools/day_files.h"
#include "tools/season.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace velmar;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

std::string code2(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// A recorded race with the shape of a prediction (marks on six horses, nine
// quinella and ten trio tickets, some trifectas) over the card's runners.
history::RecordedRace recordOf(const tools::Race& race) {
    history::RecordedRace r;
    r.ymd = std::atoi(race.date.c_str());
    r.venueCode = race.venueCode;
    r.raceNo = race.raceNo;
    r.pattern = race.raceNo % 5;
    const int n = static_cast<int>(race.runners.size());
    for (int i = 1; i <= n; ++i) {
        history::RecordedRunner x;
        x.horseNo = i;
        x.horseCode = race.runners[static_cast<size_t>(i - 1)].horse.horseCode;
        x.mark = i <= 6 ? i : 0;
        x.ratingRank = i;
        x.oddsRank = (i + 2) % n + 1;
        x.qvRank = (i + 1) % n + 1;
        x.gapHorse = i == n;
        // The win chance's inputs, as the prediction records them.
        const tools::Runner& card = race.runners[static_cast<size_t>(i - 1)];
        x.rating = card.rating;
        if (data::trim(card.winOdds) != "/" && card.oddsTenths > 0)
            x.oddsTenths = card.oddsTenths;
        r.runners.push_back(x);
    }
    for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 5 && r.quinella.size() < 9; ++b)
            r.quinella.push_back(code2(a) + code2(b) + "00");
    for (int a = 1; a <= 3; ++a)
        for (int b = a + 1; b <= 4; ++b)
            for (int c = b + 1; c <= 6 && r.trio.size() < 10; ++c)
                r.trio.push_back(code2(a) + code2(b) + code2(c));
    if (race.raceNo % 4 == 0)
        r.trifecta = {"010203", "010302", "020103", "030102"};
    return r;
}

// A positive number from the environment, else `fallback`.
int settingOr(const char* name, int fallback) {
    const char* v = std::getenv(name);
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

struct Season {
    testing::TempDir folder{"velmar-review-bench"};
    fs::path home = folder.path();
    data::RaceDay lastDay;
    engine::PredictOptions options;
    history::HistoryLocation location;
    int days = 0, races = 0, runners = 0;
    double readDaySeconds = 0; // the baseline

    Season() {
        location.home = home;
        options.home = home;
        options.now = {2027, 12, 31, 0};

        tools::SeasonOptions o;
        o.from = "20270102";
        o.days = settingOr("VELMAR_BENCH_DAYS", 100);
        o.races = settingOr("VELMAR_BENCH_RACES", 36);
        o.runners = 16;
        tools::SeasonGenerator generator(o);
        history::HistoryStore store;
        if (!store.connectHistory(location).ok())
            throw std::runtime_error("cannot open the history");
        tools::SeasonDay day;
        while (!generator.done()) {
            day = generator.next();
            // A day's races in one transaction: the fill is not what is measured.
            bool recorded = true;
            (void)store.storeRaceHistory({}, [&](history::RaceTransaction& t) {
                for (const tools::Race& race : day.card.races)
                    recorded = recorded && history::review::recordRace(t, recordOf(race)).ok();
            });
            if (!recorded)
                throw std::runtime_error("cannot record " + day.card.date);
            std::vector<history::HorseResult> results;
            for (const auto& race : day.results)
                for (const auto& r : race.runners)
                    results.push_back(
                        {r.horseCode, std::atoi(race.date.c_str()), r.finishPos, r.popularity});
            if (store.storeResults(results).failed != 0)
                throw std::runtime_error("cannot store results");
            ++days;
            races += static_cast<int>(day.card.races.size());
            for (const auto& race : day.card.races)
                runners += static_cast<int>(race.runners.size());
        }
        (void)store.disconnectHistory();

        // The last day in the home, as an import leaves it.
        if (!tools::writeDayFiles(home, day.card, tools::Generation::Vd2).ok() ||
            !tools::writeStandardData(home / "Data", day.card, o.seed).ok())
            throw std::runtime_error("cannot write the day");
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            const auto started = Clock::now();
            auto loaded = data::loadRaceDay(home);
            best = std::min(best, seconds(Clock::now() - started));
            if (!loaded.ok() || !loaded->complete)
                throw std::runtime_error("cannot load the day");
            lastDay = std::move(loaded->day);
        }
        readDaySeconds = best;
    }
};

Season& season() {
    static Season s;
    return s;
}

// The season's history for one benchmark; the benchmark is skipped when it
// cannot be opened.
bool openHistory(history::HistoryStore& store, benchmark::State& state) {
    if (store.connectHistory(season().location).ok())
        return true;
    state.SkipWithError("cannot open the history");
    return false;
}

void ratioToReadingTheDay(benchmark::State& state, double total) {
    const double each =
        state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0;
    state.counters["x_read_day"] = season().readDaySeconds > 0 ? each / season().readDaySeconds : 0;
}

void BM_ReadDay(benchmark::State& state) {
    Season& s = season();
    double total = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        auto loaded = data::loadRaceDay(s.home);
        total += seconds(Clock::now() - started);
        benchmark::DoNotOptimize(loaded);
    }
    ratioToReadingTheDay(state, total);
    state.counters["season_days"] = s.days;
    state.counters["season_races"] = s.races;
    state.counters["season_runners"] = s.runners;
}
BENCHMARK(BM_ReadDay)->Unit(benchmark::kMillisecond);

void BM_HarvestDayResults(benchmark::State& state) {
    Season& s = season();
    history::HistoryStore store;
    if (!openHistory(store, state))
        return;
    double total = 0;
    bets::RecordedResults last;
    for (auto _ : state) {
        const auto started = Clock::now();
        last = bets::recordDayResults(store, s.lastDay);
        total += seconds(Clock::now() - started);
    }
    ratioToReadingTheDay(state, total);
    state.counters["results"] = last.harvested;
    state.counters["stored"] = last.stored.stored;
    (void)store.disconnectHistory();
}
BENCHMARK(BM_HarvestDayResults)->Unit(benchmark::kMillisecond)->Iterations(5);

// Each iteration reads the recorded races of [from, to] (0: open) and hands
// them to `work`; the seconds of the reading and of the work are added to
// `reading` and `working`. The benchmark is skipped when they cannot be read.
template <class Work>
void eachReading(benchmark::State& state, history::HistoryStore& store, int32_t from, int32_t to,
                 double& reading, double& working, Work&& work) {
    for (auto _ : state) {
        const auto started = Clock::now();
        auto records = store.loadReviewRecords(from, to);
        const auto read = Clock::now();
        if (!records.ok()) {
            state.SkipWithError("cannot read the records");
            return;
        }
        work(*records);
        working += seconds(Clock::now() - read);
        reading += seconds(read - started);
    }
}

void BM_FullReview(benchmark::State& state) {
    history::HistoryStore store;
    if (!openHistory(store, state))
        return;
    double reading = 0, counting = 0;
    bets::ReviewFigures figures;
    eachReading(state, store, 0, 0, reading, counting, [&](const history::ReviewRecords& records) {
        figures = bets::computeReview(records, {});
    });
    const double total = reading + counting;
    ratioToReadingTheDay(state, total);
    state.counters["races"] = figures.races;
    state.counters["runners"] = figures.runners;
    state.counters["known"] = figures.known;
    state.counters["read_share"] = total > 0 ? reading / total : 0;
    (void)store.disconnectHistory();
}
BENCHMARK(BM_FullReview)->Unit(benchmark::kMillisecond)->Iterations(3);

// The win-chance model fitted on every recorded race with a known winner.
// Counters: "x_reading" the fit (without the reading) as a multiple of
// reading the records, "us_per_race" the fit's cost per race fitted.
void BM_FitWinModel(benchmark::State& state) {
    history::HistoryStore store;
    if (!openHistory(store, state))
        return;
    double reading = 0, fitting = 0;
    engine::WinModel model;
    eachReading(state, store, 0, 0, reading, fitting, [&](const history::ReviewRecords& records) {
        std::vector<engine::FitRace> races;
        races.reserve(records.races.size());
        for (const history::RecordedRace& race : records.races)
            races.push_back(bets::fitRaceOf(race));
        model = engine::fitWinModel(races);
    });
    state.counters["x_reading"] = reading > 0 ? fitting / reading : 0;
    state.counters["races_fitted"] = model.races;
    state.counters["us_per_race"] = model.races > 0 && state.iterations() > 0
                                        ? 1e6 * fitting / double(state.iterations()) / model.races
                                        : 0;
    (void)store.disconnectHistory();
}
BENCHMARK(BM_FitWinModel)->Unit(benchmark::kMillisecond)->Iterations(3);

// The review with its calibration over the first 10, 100 and 500 days:
// the cost per recorded runner must stay flat as the period grows.
void BM_ReviewPerRunner(benchmark::State& state) {
    if (state.range(0) > season().days) {
        state.SkipWithError("the season is shorter than the period");
        return;
    }
    history::HistoryStore store;
    if (!openHistory(store, state))
        return;
    const std::vector<std::string> dates = tools::seasonDates("20270102", season().days);
    const bets::ReviewRange range{20270102,
                                  std::atoi(dates.at(size_t(state.range(0)) - 1).c_str())};
    double reading = 0, counting = 0;
    bets::ReviewFigures figures;
    eachReading(state, store, range.from, range.to, reading, counting,
                [&](const history::ReviewRecords& records) {
                    figures = bets::computeReview(records, range);
                });
    const double total = reading + counting;
    state.counters["runners"] = figures.runners;
    state.counters["us_per_runner"] =
        figures.runners > 0 && state.iterations() > 0
            ? 1e6 * total / double(state.iterations()) / figures.runners
            : 0;
    state.counters["calibrated_races"] = figures.calibration.races;
    (void)store.disconnectHistory();
}
BENCHMARK(BM_ReviewPerRunner)
    ->Arg(10)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_RecordDayPredictions(benchmark::State& state) {
    Season& s = season();
    history::HistoryStore store;
    if (!openHistory(store, state))
        return;
    const fs::path gap = s.home / "Gap" / "bench.gap";
    double total = 0;
    int64_t commits = 0, races = 0, recorded = 0;
    for (auto _ : state) {
        store.resetTimings();
        const auto started = Clock::now();
        auto r = bets::createGapData(s.lastDay, gap, std::nullopt, s.options, &store);
        total += seconds(Clock::now() - started);
        if (!r.ok() || !r->written) {
            state.SkipWithError("gap data not created");
            break;
        }
        commits += store.timings().commitCount;
        races += r->racesStored;
        recorded += r->racesRecorded;
    }
    ratioToReadingTheDay(state, total);
    state.counters["races_stored"] =
        benchmark::Counter(static_cast<double>(races), benchmark::Counter::kAvgIterations);
    state.counters["races_recorded"] =
        benchmark::Counter(static_cast<double>(recorded), benchmark::Counter::kAvgIterations);
    state.counters["commits"] =
        benchmark::Counter(static_cast<double>(commits), benchmark::Counter::kAvgIterations);
    state.counters["commits_per_race"] =
        races > 0 ? static_cast<double>(commits) / static_cast<double>(races) : 0;
    (void)store.disconnectHistory();
}
BENCHMARK(BM_RecordDayPredictions)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GapDataWithoutHistory(benchmark::State& state) {
    Season& s = season();
    const fs::path gap = s.home / "Gap" / "bench-nohistory.gap";
    double total = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        auto r = bets::createGapData(s.lastDay, gap, std::nullopt, s.options, nullptr);
        total += seconds(Clock::now() - started);
        benchmark::DoNotOptimize(r);
    }
    ratioToReadingTheDay(state, total);
}
BENCHMARK(BM_GapDataWithoutHistory)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
