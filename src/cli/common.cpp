/*
 * Holds the shared exit status and the helpers every command uses: fail reports on stderr and sets
 * the status, stopCallbacks ties day-wide runs to the platform's stop request, and loadDay and
 * predictOptionsFor prepare a home's day and options.
 */
#include "cli/commands.h"
#include "data/utf8_path.h"

#include "data/import.h"
#include "data/platform.h"
#include "session/clock.h"

#include <iostream>

namespace velmar::cli {

namespace {
int g_exit = 0;
}

void setExitCode(int code) {
    g_exit = code;
}
int exitCode() {
    return g_exit;
}

void fail(const std::string& message, int code) {
    std::cerr << message << std::endl;
    g_exit = code;
}

bets::DayRunCallbacks stopCallbacks() {
    bets::DayRunCallbacks cb;
    cb.abortRequested = [] { return data::platform::stopRequested(); };
    return cb;
}

void failStopped(const std::string& message) {
    fail(message, kStoppedExitCode);
}

Result<data::RaceDay> loadDay(const std::filesystem::path& home) {
    // Any interrupted import is finished before the day is read; a failure there ends the load
    // with its error.
    if (Status finished = data::finishInterruptedImports(home); !finished)
        return finished.error();
    auto loaded = data::loadRaceDay(home);
    if (!loaded)
        return loaded.error();
    // An incomplete load or one with zero races is returned as NotFound rather than as an empty
    // day.
    if (!loaded->complete || loaded->day.raceCount == 0)
        return Error{ErrorKind::NotFound, "レースデータがありません: " + data::utf8Of(home)};
    return std::move(loaded->day);
}

engine::PredictOptions predictOptionsFor(const std::filesystem::path& home) {
    engine::PredictOptions options;
    options.home = home;
    options.now = session::localNow();
    return options;
}

} // namespace velmar::cli
