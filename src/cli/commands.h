#pragma once
// Command groups of velmar-cli. Each registers its subcommands; a command
// stores its exit status through setExitCode.

#include "bets/day_export.h"
#include "bets/gap_data.h"
#include "data/race_day.h"
#include "data/result.h"
#include "engine/prediction.h"
#include "history/history_store.h"
#include "session/day_import.h"

#include <filesystem>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace velmar::cli {

void registerDataCommands(CLI::App& app);
void registerEngineCommands(CLI::App& app);
void registerExportCommands(CLI::App& app);
void registerImportCommands(CLI::App& app);
// gapdata, history, and "export gapkmi" (register after the export group).
void registerHistoryCommands(CLI::App& app);
void registerDownloadCommands(CLI::App& app);

// review: the figures of the recorded predictions.
void registerReviewCommands(CLI::App& app);

// Imports an archive into the home as the desktop program does
// (session::importDay): the results the day's horse lines carry go into the
// history, and the day's gap data and history rows are made when missing,
// printing what was made.
Result<session::DayImport> importIntoHome(const std::filesystem::path& home,
                                          const std::filesystem::path& archive);

class GapDataHistory;
// The same over a history the caller opens once for several archives (and
// closes after the last).
Result<session::DayImport> importIntoHome(const std::filesystem::path& home,
                                          const std::filesystem::path& archive,
                                          GapDataHistory& history);

// The history while a day is taken in: its results are recorded and its gap
// data made. It is optional, as in the desktop program: a refused connection
// is reported once on stderr and the gap file is still made.
class GapDataHistory final {
  public:
    explicit GapDataHistory(history::HistoryLocation location);
    // Connects on the first call; the store even when refused (it then
    // stores nothing).
    history::HistoryStore* open();
    // Opens the history and records the results the day's horse lines carry.
    history::HistoryStore* openWithResults(const data::RaceDay& day);
    void close();

  private:
    history::HistoryLocation location_;
    history::HistoryStore store_;
    bool opened_ = false;
    bool connectFailed_ = false;
};

// "<gap file>" and "GAP馬 n 頭、履歴 n 行を保存しました" on stdout.
void printCreatedGapData(const std::filesystem::path& gapFile, const bets::GapDataResult& r);

// history-server init: a history shared on a Firebird server, with its own user.
void registerHistoryServerCommands(CLI::App& app);

// A command that writes history (gapdata, import) and made its files but
// could not store all of its history ends with this status.
inline constexpr int kHistoryNotStoredExitCode = 3;
// After such a command: when something was not stored (or the history could
// not be opened at all), says what on stderr and sets that status.
void reportHistoryNotStored(const history::HistoryStore& store, bool connectFailed);
// history --dedupe: the extra copies of a horse and date go, the key comes.
void runHistoryDedupe(const history::HistoryLocation& location);

// The history of a command: the server location of --db, else
// VELMAR_HISTORY_DB, else Data/QV.FDB of the home; on a server the user of
// --db-user, else VELMAR_HISTORY_USER; the password of
// VELMAR_HISTORY_PASSWORD when set; the retry window of
// VELMAR_HISTORY_RETRY_SECONDS when set.
history::HistoryLocation historyLocation(const std::filesystem::path& home,
                                         const std::string& dbOption);
// --db and --db-user (the user is kept until historyLocation reads it).
void addHistoryDbOption(CLI::App* cmd, std::string& db);
// For commands that only look at the history (and so never create it): the
// message when the home's database file is not there.
std::optional<std::string> missingHistoryMessage(const history::HistoryLocation& location);

// The race-day files of the home; an error when they are missing, unreadable
// or hold no race.
Result<data::RaceDay> loadDay(const std::filesystem::path& home);

// Prediction options of a command: the home's standard data and the local
// date and time as "now".
engine::PredictOptions predictOptionsFor(const std::filesystem::path& home);

// Ctrl+C, SIGTERM or SIGHUP stop a command at the next race or file; a
// second one ends the program at once (both with exit status 130).
inline constexpr int kStoppedExitCode = 130;
// The day-wide run's callbacks that stop it on such a request.
bets::DayRunCallbacks stopCallbacks();
// A command stopped on request: the message on stderr, exit status 130.
void failStopped(const std::string& message);

void setExitCode(int code);
int exitCode();

// Prints a message (UTF-8) to stderr and sets a non-zero exit status.
void fail(const std::string& message, int code = 1);

} // namespace velmar::cli
