// A history shared on a Firebird server: eight clients writing five days
// each at once, against one client writing the same forty days alone. Each
// client has its own connection, as each PC has; every run starts on a new
// database. Counters: the lock retries the clients made, and rows stored.
//
// Needs root (the server runs as the firebird user) and the server package;
// compare the two wall times of one run (their ratio is the figure).

#include "bets/gap_data.h"
#include "bets/review_record.h"
#include "data/race_day.h"
#include "history/history_store.h"
#include "support/firebird_server.h"
#include "support/generated_day.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace velmar;

namespace {

constexpr int kDays = 40;

struct Setup {
    testing::TempDir dir{"velmar-shared-bench"};
    std::vector<fs::path> homes;
    std::vector<data::RaceDay> days;
    testing::FirebirdServer server;
    std::string password;
    std::string why; // empty: ready
    int databases = 0;

    Setup() {
        passwd* fb = getpwnam("firebird");
        password = testing::sysdbaPassword();
        if (geteuid() != 0 || !fb || password.empty()) {
            why = "needs root, the firebird user and the SYSDBA password file";
            return;
        }
        const fs::path lock = dir.path() / "lock";
        fs::create_directories(lock);
        fs::permissions(dir.path(), fs::perms(0755));
        if (chown(dir.path().c_str(), fb->pw_uid, fb->pw_gid) != 0 ||
            chown(lock.c_str(), fb->pw_uid, fb->pw_gid) != 0) {
            why = "cannot hand the folder to the firebird user";
            return;
        }
        if (!testing::portAccepts(testing::kFirebirdPort))
            why = server.start(lock, dir.path() / "server.log");
        for (int i = 0; i < kDays; ++i) {
            testing::DayOptions o;
            o.date = "20260" + std::to_string(1 + i / 20) + (i % 20 < 9 ? "0" : "") +
                     std::to_string(1 + i % 20);
            o.races = 12;
            o.runners = 14;
            o.seed = 100 + static_cast<std::uint64_t>(i);
            homes.push_back(dir.path() / ("day" + std::to_string(i)));
            testing::writeGeneratedDay(homes.back(), o);
            days.push_back(testing::loadDay(homes.back()));
        }
    }

    history::HistoryLocation freshDatabase() {
        history::HistoryLocation l;
        l.server =
            "localhost:" + (dir.path() / ("DB" + std::to_string(databases++) + ".FDB")).string();
        l.password = password;
        return l;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// One client: its own connection, its days in turn, as velmar-cli gapdata.
void client(const history::HistoryLocation& location, const std::vector<int>& days,
            std::atomic<int64_t>& retries, std::atomic<int64_t>& rows, std::atomic<int>& failures) {
    Setup& s = setup();
    history::HistoryStore store;
    if (!store.connectHistory(location).ok()) {
        ++failures;
        return;
    }
    for (int d : days) {
        (void)bets::recordDayResults(store, s.days[d]);
        engine::PredictOptions options;
        options.home = s.homes[d];
        options.now = {2026, 12, 13, 0};
        auto r = bets::createGapData(s.days[d], s.homes[d] / "Gap" / "bench.gap", std::nullopt,
                                     options, &store);
        if (!r)
            ++failures;
    }
    failures += store.racesNotStored();
    retries += store.timings().retries;
    rows += store.timings().rows;
    (void)store.disconnectHistory();
}

void BM_SharedHistory(benchmark::State& state) {
    Setup& s = setup();
    if (!s.why.empty()) {
        state.SkipWithError(s.why.c_str());
        return;
    }
    const int clients = static_cast<int>(state.range(0));
    std::atomic<int64_t> retries = 0, rows = 0;
    std::atomic<int> failures = 0;
    for (auto _ : state) {
        const history::HistoryLocation location = s.freshDatabase();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            std::vector<int> mine;
            for (int d = c; d < kDays; d += clients)
                mine.push_back(d);
            threads.emplace_back(client, location, mine, std::ref(retries), std::ref(rows),
                                 std::ref(failures));
        }
        for (auto& t : threads)
            t.join();
    }
    if (failures > 0)
        state.SkipWithError("a client could not store its days");
    state.counters["lock_retries"] =
        benchmark::Counter(static_cast<double>(retries), benchmark::Counter::kAvgIterations);
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SharedHistory)
    ->ArgName("clients")
    ->Arg(1)
    ->Arg(8)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
