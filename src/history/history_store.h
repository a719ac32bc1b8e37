#pragma once
// The local history of the program's own predictions: for each horse and race
// date the odds text, odds rank, rating and rating rank that were shown. Kept
// in the Firebird database Data/QV.FDB of the Velmar home (embedded engine),
// or on a Firebird server when several PCs share one history.

#include "data/result.h"
#include "engine/history_row.h"
#include "engine/win_chance.h"
#include "history/review_records.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::history {

namespace fb {
class Connection;
class Statement;
class Transaction;
} // namespace fb

inline constexpr const char* kConnectFailedMessage = "データベースの接続に失敗しました。";
inline constexpr const char* kDisconnectFailedMessage = "データベースの終了に失敗しました。";
inline constexpr const char* kDataSetErrorMessage = "DataSet Error...";
// Added to the connect message when another program holds the database file.
inline constexpr const char* kDatabaseBusyMessage =
    "データベースは他のプログラム（起動中のVelmar）が使用しています。"
    "Velmarを終了してから、もう一度実行してください。";

// A shared history on a server: the server cannot be reached (the host is
// put between the two parts), or it keeps the database busy.
inline constexpr const char* kServerUnreachablePrefix = "履歴データベースのサーバー ";
inline constexpr const char* kServerUnreachableSuffix =
    " に接続できません。サーバーが動いているか、サーバー名とネットワークを確かめてください。";
inline constexpr const char* kServerBusyMessage =
    "履歴データベースはサーバー上で使用中のまま空きませんでした。"
    "しばらくしてから、もう一度実行してください。";
// A race's rows that could not be committed after waiting for locks.
inline constexpr const char* kLockTimeoutMessage =
    "履歴データベースのロックが解けないまま待ち時間を過ぎました。";

// "履歴データベースのサーバー host に接続できません。…"
std::string serverUnreachableMessage(std::string_view host);

inline constexpr const char* kHistoryUser = "SYSDBA";
inline constexpr const char* kHistoryPassword = "plumtrees";
inline constexpr const char* kHistoryCharset = "SJIS_0208";

// Where the history lives: the file under the home, reached through the
// embedded engine, unless a server location ("host:path") is set.
struct HistoryLocation {
    std::filesystem::path home;
    std::string server; // empty: embedded
    std::string password = kHistoryPassword;
    // The user on a server (empty: kHistoryUser); the embedded file always
    // uses kHistoryUser.
    std::string user = {};
    // How long a lock conflict or a lost connection is retried before the
    // race (or the first connection) is given up.
    std::chrono::milliseconds retryLimit = std::chrono::seconds(30);
};

struct StoreReport {
    int stored = 0;         // rows written and committed
    int failed = 0;         // rows refused (a text too long ...), skipped silently
    int duplicates = 0;     // rows of that horse and date the history already held
    bool committed = false; // the race's transaction was committed
};

struct ResultsReport {
    int stored = 0; // results written, or found there already
    int failed = 0; // results that could not be written
};

// Time spent in the database while storing, for measurements.
struct StoreTimings {
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds commits{0};
    int64_t rows = 0;
    int64_t commitCount = 0; // transactions committed (one per race)
    int64_t retries = 0;     // attempts repeated after a lock conflict or a lost connection
};

// The writes of one race: one transaction, committed once when the race is
// done (a forced write costs far more than a row). Each step runs under a
// savepoint of its own, so a step that fails is undone alone and the race's
// other steps still count.
class RaceTransaction final {
  public:
    // Runs `work` under a savepoint; when it returns an error, everything it
    // did is undone and the error returned as it is.
    Status step(const std::function<Status()>& work);
    // Runs a statement that returns no rows, its parameters set by `bind`.
    // The statement is prepared once per race.
    Status execute(std::string_view sql, const std::function<void(fb::Statement&)>& bind = {});
    // The prepared statement of `sql` (prepared once per race), for reads
    // within the race's transaction.
    Result<fb::Statement*> statement(std::string_view sql);

    fb::Connection& connection();
    fb::Transaction& transaction();

    struct Impl;
    explicit RaceTransaction(Impl& impl) : impl_(impl) {}
    RaceTransaction(const RaceTransaction&) = delete;
    RaceTransaction& operator=(const RaceTransaction&) = delete;

  private:
    Impl& impl_;
};

// Further work of the caller in a race's transaction, after its rows.
using RaceWork = std::function<void(RaceTransaction&)>;

class HistoryStore final {
  public:
    HistoryStore();
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Opens the history. An embedded file that does not exist yet is created
    // with its table; so is a server's, by exactly one of the clients that
    // reach it at once (the others wait for it and attach). A database that
    // allows it gains the key of one row per horse and date; one without the
    // review's tables gains them
    // (without them the history still works, the review has nothing). Any
    // failure, a file that is not a database, or a
    // database without the history table gives kConnectFailedMessage
    // (ErrorKind::Database), or kConnectFailedMessage and kDatabaseBusyMessage
    // (ErrorKind::Busy) when another program holds the file, or
    // serverUnreachableMessage (ErrorKind::Network) when a server does not
    // answer within its connect timeout; the store stays disconnected.
    Status connectHistory(const HistoryLocation& location);
    // Closes the history; a failure gives kDisconnectFailedMessage. Does
    // nothing when not connected.
    Status disconnectHistory();
    bool connected() const; // historyConnected

    // The stored rows of one horse in the order the database returns them. A
    // failing query gives kDataSetErrorMessage.
    Result<std::vector<engine::HistoryRow>> fetchHorseHistory(int32_t horseCode);

    // The rows of one race, in the given (horse-number) order, then `more`,
    // all in one transaction committed once. Each row is a step of its own
    // (see RaceTransaction): a refused row is skipped silently and never stops
    // the others, and a row of a horse and date already there is refused
    // silently. A lock conflict or a lost connection repeats the whole race
    // (with back-off, up to the location's retryLimit); when it still cannot
    // be committed no row of the race is stored, and the race counts in
    // racesNotStored(). Nothing happens when not connected, or when there is
    // neither a row nor further work.
    StoreReport storeRaceHistory(std::span<const engine::HistoryRow> rows,
                                 const RaceWork& more = {});

    // The review's tables are there (see review_tables.h).
    bool reviewReady() const;

    // Stores results of earlier races, each (horse, date) once, in one
    // committed transaction. Nothing happens when not connected.
    ResultsReport storeResults(std::span<const HorseResult> results);

    // The recorded races with dates in [from, to] (0: that end open), their
    // runners and the runners' stored results, and the stored win-chance
    // models. An error when not connected,
    // without the review's tables, or when the database refuses a query.
    Result<ReviewRecords> loadReviewRecords(int32_t from = 0, int32_t to = 0);

    // The fitted win-chance models, oldest first (none stored: empty). An
    // error when not connected, without the review's tables, or when the
    // database refuses the query.
    Result<std::vector<engine::WinModel>> loadWinModels();
    // Stores a fitted model (one per last race date fitted on).
    Status storeWinModel(const engine::WinModel& model);

    // A supplier for the prediction: empty when not connected. It refers to
    // this store and is valid while the store lives and stays connected.
    engine::HistorySupplier supplier();

    // Races and result sets that could not be stored since the connection,
    // and what the user is told about it.
    int racesNotStored() const;
    const std::string& notStoredReason() const;

    // Removes the extra copies of a horse and date (the copy the history shows
    // stays), then adds the key that keeps them out. Returns the rows removed.
    Result<int64_t> removeDuplicates();

    const StoreTimings& timings() const;
    void resetTimings();

    // The database's own text of the last connect or query failure, for
    // diagnostics (the user sees the fixed messages above).
    const std::string& lastDatabaseError() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velmar::history
