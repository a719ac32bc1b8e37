#include "history/history_store.h"

#include "data/home.h"
#include "data/sjis.h"
#include "data/utf8_path.h"
#include "history/firebird.h"
#include "history/review_tables.h"

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

namespace velmar::history {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kCreateTable = "CREATE TABLE QV_DB ("
                                     "UMACODE INTEGER, "
                                     "YMD INTEGER, "
                                     "ODDS VARCHAR(10), "
                                     "O_RANK INTEGER, "
                                     "RATING INTEGER, "
                                     "R_RANK INTEGER)";
// One row per horse and date; every prediction looks rows up by horse, which
// the key serves as well.
constexpr const char* kCreateKey = "CREATE UNIQUE INDEX QV_DB_KEY ON QV_DB (UMACODE, YMD)";
constexpr const char* kHasKey =
    "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'QV_DB_KEY'";
constexpr const char* kCountRows = "SELECT COUNT(*) FROM QV_DB";
// Of the copies of a horse and date, the one stored first stays (the one the
// history shows).
constexpr const char* kRemoveDuplicates =
    "DELETE FROM QV_DB a WHERE EXISTS (SELECT 1 FROM QV_DB b WHERE b.UMACODE = a.UMACODE "
    "AND b.YMD = a.YMD AND b.RDB$DB_KEY < a.RDB$DB_KEY)";
constexpr const char* kSelect =
    "SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM QV_DB WHERE UMACODE = ?";
constexpr const char* kInsert = "INSERT INTO QV_DB VALUES(?,?,?,?,?,?)";

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// What another attempt may cure: a lock held by another client, or a
// connection the server dropped.
bool retryable(const Error& e) {
    return e.kind == ErrorKind::Busy || e.kind == ErrorKind::Network;
}

// Waits between attempts: from 100 ms doubling to 2 s, each wait drawn from
// its upper half so that clients that collided do not collide again.
class Backoff final {
  public:
    explicit Backoff(std::chrono::milliseconds limit) : deadline_(Clock::now() + limit) {}

    // False once the window has closed; otherwise waits and returns true.
    bool wait() {
        const auto now = Clock::now();
        if (now >= deadline_)
            return false;
        thread_local std::minstd_rand random{std::random_device{}()};
        std::uniform_int_distribution<int> draw(delayMs_ / 2, delayMs_);
        const auto delay = std::chrono::milliseconds(draw(random));
        std::this_thread::sleep_for(
            std::min<Clock::duration>(delay, deadline_ - now + std::chrono::milliseconds(1)));
        delayMs_ = std::min(delayMs_ * 2, 2000);
        return true;
    }

  private:
    Clock::time_point deadline_;
    int delayMs_ = 100;
};

Result<int64_t> countOf(fb::Connection& connection, std::string_view sql) {
    int64_t n = 0;
    if (Status r = connection.query(sql, [&](const fb::Statement& s) { n = s.intAt(0); }); !r)
        return r.error();
    return n;
}

} // namespace

std::string serverUnreachableMessage(std::string_view host) {
    return std::string(kServerUnreachablePrefix) + std::string(host) + kServerUnreachableSuffix;
}

struct HistoryStore::Impl {
    // The live connection; it goes when the server drops it and comes back
    // at the next write or lookup.
    std::unique_ptr<fb::Connection> connection;
    fb::ConnectParams params;
    bool historyConnected = false;
    std::chrono::milliseconds retryLimit{30000};
    // A retry window ran out: later writes try once each, so that a server
    // gone for good does not cost every race the whole window.
    bool gaveUp = false;
    int notStored = 0;
    std::string notStoredReason;
    // The lookup of a horse runs once per runner of every prediction: its
    // statement is prepared once and runs in one read-only read-committed
    // transaction, which sees every committed row and holds nothing back.
    fb::Transaction reader;
    fb::Statement select;
    bool selectReady = false;
    StoreTimings timings;
    std::string lastError;
    // The review's result writer; unusable when its tables could not be made.
    review::ResultWriter review;
    bool reviewTables = false;

    bool server() const { return fb::isServerLocation(params.location); }

    // After every successful connect: the review's tables, made when
    // missing. Clients that reach a database at once may make the same table:
    // the loser's attempt fails and its next look finds the table there. A
    // failure leaves the history working without the review.
    void prepareReview() {
        review = review::ResultWriter();
        reviewTables = false;
        Status s = okStatus();
        for (int attempt = 0; attempt < 4; ++attempt) {
            s = review::ensureTables(*connection);
            if (s.ok())
                s = review.prepare(*connection);
            if (s.ok() || s.error().kind == ErrorKind::Network)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50 << attempt));
        }
        if (!s.ok()) {
            lastError = s.error().message;
            review = review::ResultWriter();
            return;
        }
        reviewTables = true;
    }

    // The key of one row per horse and date, added where the database
    // allows it: a database holding duplicates (or a user without the right)
    // keeps working without it.
    void ensureKey() {
        auto has = countOf(*connection, kHasKey);
        if (!has || *has > 0)
            return;
        if (Status s = connection->executeImmediate(kCreateKey); !s)
            lastError = s.error().message;
    }

    void dropReader() {
        select = fb::Statement();
        selectReady = false;
        // The reader only read: ending its transaction either way loses nothing.
        if (reader.active())
            (void)reader.rollback();
    }

    // The statements go before the connection they were prepared on.
    void dropConnection() {
        review = review::ResultWriter();
        dropReader();
        connection.reset();
    }

    Status prepareReader() {
        if (selectReady && reader.active())
            return okStatus();
        dropReader();
        if (!connection)
            if (Status r = reattach(); !r)
                return r;
        auto t = connection->begin(true);
        if (!t)
            return t.error();
        reader = std::move(t.value());
        auto s = fb::Statement::prepare(*connection, reader, kSelect);
        if (!s) {
            dropReader();
            return s.error();
        }
        select = std::move(s.value());
        selectReady = true;
        return okStatus();
    }

    // The user sees the fixed messages; the database's own text is kept for
    // diagnostics. Whether another program holds the file, or the server
    // does not answer, is told by the kind Firebird's codes gave the error.
    Error connectFailure(const Error& why) {
        lastError = why.message;
        dropConnection();
        historyConnected = false;
        if (why.kind == ErrorKind::Network && server())
            return Error{ErrorKind::Network,
                         serverUnreachableMessage(fb::serverHost(params.location))};
        if (why.kind == ErrorKind::Busy)
            return Error{ErrorKind::Busy,
                         std::string(kConnectFailedMessage) + "\n" +
                             (server() ? kServerBusyMessage : kDatabaseBusyMessage)};
        return Error{ErrorKind::Database, kConnectFailedMessage};
    }

    // Creates a new database with the history table and its key, made in one
    // transaction so that a client attaching meanwhile finds all or nothing.
    // A half-made embedded file is removed again so that the next start does
    // not find a broken history.
    Status createDatabase(bool embedded) {
        auto created = fb::Connection::create(params);
        if (!created)
            return created.error();
        connection = std::move(created.value());
        Status table = [&]() -> Status {
            auto t = connection->begin();
            if (!t)
                return t.error();
            if (Status s = connection->execute(*t, kCreateTable); !s)
                return s;
            if (Status s = connection->execute(*t, kCreateKey); !s)
                return s;
            return t->commit();
        }();
        if (!table.ok()) {
            // The table's error is the one to report; the half-made connection goes.
            (void)connection->detach();
            connection.reset();
            if (embedded) {
                std::error_code ec;
                std::filesystem::remove(data::pathFromUtf8(params.location), ec);
            }
            return table.error();
        }
        return okStatus();
    }

    // The history table must be there with the columns the program reads.
    Status checkTable() {
        auto t = connection->begin(true);
        if (!t)
            return t.error();
        auto s = fb::Statement::prepare(*connection, *t, kSelect);
        if (!s)
            return s.error();
        return t->commit();
    }

    // A server's database, created when it is not there. Of several clients
    // that find it missing at once, one creates it; the others fail to
    // create it (or attach before its table is committed) and try again
    // after a pause, up to the retry window.
    Status openServer() {
        Backoff backoff(retryLimit);
        int createTries = 0;
        int tableTries = 0;
        for (;;) {
            auto attached = fb::Connection::attach(params);
            Error why;
            if (attached) {
                connection = std::move(attached.value());
                Status table = checkTable();
                if (table.ok())
                    return table;
                connection.reset();
                why = table.error();
                // A database without the table may be one a client is still
                // making; one that stays without it is not Velmar's.
                if (why.kind != ErrorKind::NotFound || ++tableTries > 6)
                    return why;
            } else {
                why = attached.error();
                // The server names a missing file only in its own words (the
                // system's error number stays on the server); creating never
                // replaces an existing file.
                if (why.kind != ErrorKind::NotFound && why.kind != ErrorKind::Io &&
                    why.kind != ErrorKind::Busy)
                    return why;
                if (why.kind != ErrorKind::Busy) {
                    Status created = createDatabase(false);
                    if (created.ok())
                        return created;
                    // Another client made it first, or the place cannot hold
                    // a database at all: a few more looks tell which.
                    if (++createTries > 4)
                        return Error{created.error().kind,
                                     why.message + "\n" + created.error().message};
                }
            }
            if (!backoff.wait())
                return why;
        }
    }

    // The connection for a review read or write, attached again when it was
    // lost on the way; null (the reason kept) when it cannot be.
    fb::Connection* reviewConnection() {
        if (!connection)
            if (Status r = reattach(); !r) {
                lastError = r.error().message;
                return nullptr;
            }
        return connection.get();
    }

    // A review read or write that failed: the reason kept, a lost connection
    // dropped (attached again next time); the caller's error.
    Error reviewFailed(const Error& e) {
        lastError = e.message;
        if (e.kind == ErrorKind::Network)
            dropConnection();
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    }

    // Attaches again after the server dropped the connection.
    Status reattach() {
        auto attached = fb::Connection::attach(params);
        if (!attached)
            return attached.error();
        connection = std::move(attached.value());
        if (Status s = checkTable(); !s) {
            connection.reset();
            return s;
        }
        prepareReview();
        return okStatus();
    }

    // Runs `work` in a new write transaction and commits it. A lock conflict
    // or a lost connection repeats the whole of it after a pause, up to the
    // retry window; what `work` did in a failed attempt is rolled back.
    Status write(const std::function<Status(fb::Transaction&)>& work) {
        Backoff backoff(gaveUp ? std::chrono::milliseconds(0) : retryLimit);
        for (;;) {
            Status s = attempt(work);
            if (s.ok()) {
                gaveUp = false;
                return s;
            }
            lastError = s.error().message;
            if (!retryable(s.error()))
                return s;
            if (!backoff.wait()) {
                gaveUp = true;
                return s;
            }
            ++timings.retries;
        }
    }

    Status attempt(const std::function<Status(fb::Transaction&)>& work) {
        if (!connection)
            if (Status r = reattach(); !r)
                return r;
        auto t = connection->begin();
        Status s = t ? work(*t) : Status(t.error());
        if (s.ok()) {
            const auto commitStarted = Clock::now();
            s = t->commit();
            timings.commits += Clock::now() - commitStarted;
            ++timings.commitCount;
        }
        if (!s.ok()) {
            if (t)
                (void)t->rollback();
            if (s.error().kind == ErrorKind::Network)
                dropConnection();
        }
        return s;
    }

    // Something the caller meant to store is not stored.
    void noteNotStored(const Error& why) {
        ++notStored;
        if (why.kind == ErrorKind::Network && server())
            notStoredReason = serverUnreachableMessage(fb::serverHost(params.location));
        else if (why.kind == ErrorKind::Busy)
            notStoredReason = kLockTimeoutMessage;
        else
            notStoredReason = "履歴データベースに書き込めません: " + why.message;
    }
};

// ---------------------------------------------------------------- RaceTransaction

struct RaceTransaction::Impl {
    fb::Connection& connection;
    fb::Transaction& transaction;
    // Prepared once per race, by their text.
    std::map<std::string, fb::Statement, std::less<>> statements;
    int depth = 0; // steps inside steps get savepoints of their own
    // The first step that failed on a lock or a lost connection: the whole
    // race is repeated rather than stored without that step.
    std::optional<Error> retry = std::nullopt;
};

Status RaceTransaction::step(const std::function<Status()>& work) {
    const std::string name = "VELMAR_STEP" + std::to_string(impl_.depth);
    if (Status s = impl_.connection.execute(impl_.transaction, "SAVEPOINT " + name); !s)
        return s;
    ++impl_.depth;
    Status done = work();
    --impl_.depth;
    if (!done) {
        if (retryable(done.error()) && !impl_.retry)
            impl_.retry = done.error();
        // The work's error is returned; should the undo fail too, the
        // transaction's own rollback at the end still discards the work.
        (void)impl_.connection.execute(impl_.transaction, "ROLLBACK TO SAVEPOINT " + name);
        (void)impl_.connection.execute(impl_.transaction, "RELEASE SAVEPOINT " + name + " ONLY");
        return done;
    }
    return impl_.connection.execute(impl_.transaction, "RELEASE SAVEPOINT " + name + " ONLY");
}

Result<fb::Statement*> RaceTransaction::statement(std::string_view sql) {
    if (auto it = impl_.statements.find(sql); it != impl_.statements.end())
        return &it->second;
    auto prepared = fb::Statement::prepare(impl_.connection, impl_.transaction, sql);
    if (!prepared)
        return prepared.error();
    auto added = impl_.statements.emplace(std::string(sql), std::move(prepared.value()));
    return &added.first->second;
}

Status RaceTransaction::execute(std::string_view sql,
                                const std::function<void(fb::Statement&)>& bind) {
    auto s = statement(sql);
    if (!s)
        return s.error();
    fb::Statement& statement = **s;
    statement.clearBindings();
    if (bind)
        bind(statement);
    return statement.execute(impl_.transaction);
}

fb::Connection& RaceTransaction::connection() {
    return impl_.connection;
}
fb::Transaction& RaceTransaction::transaction() {
    return impl_.transaction;
}

// ---------------------------------------------------------------- HistoryStore

HistoryStore::HistoryStore() : impl_(std::make_unique<Impl>()) {}
HistoryStore::~HistoryStore() = default;

Status HistoryStore::connectHistory(const HistoryLocation& location) {
    // The old connection is dropped for the new one; its closing error has
    // no one left to act on it.
    if (impl_->historyConnected)
        (void)disconnectHistory();

    const bool embedded = location.server.empty();
    fb::ConnectParams& params = impl_->params;
    params = fb::ConnectParams{};
    params.user = embedded || location.user.empty() ? kHistoryUser : location.user;
    params.password = location.password;
    params.charset = kHistoryCharset;
    params.dialect = 3;
    impl_->retryLimit = location.retryLimit;
    impl_->gaveUp = false;
    impl_->notStored = 0;
    impl_->notStoredReason.clear();

    if (embedded) {
        auto path = data::historyDatabasePath(location.home);
        params.location = data::utf8Of(path);
        std::error_code ec;
        const bool exists = std::filesystem::exists(path, ec);
        if (ec)
            return impl_->connectFailure(Error{ErrorKind::Io, ec.message()});
        if (!exists) {
            std::filesystem::create_directories(path.parent_path(), ec);
            if (ec)
                return impl_->connectFailure(Error{ErrorKind::Io, ec.message()});
            if (Status s = impl_->createDatabase(true); !s.ok())
                return impl_->connectFailure(s.error());
        } else {
            auto attached = fb::Connection::attach(params);
            if (!attached)
                return impl_->connectFailure(attached.error());
            impl_->connection = std::move(attached.value());
            if (Status s = impl_->checkTable(); !s.ok())
                return impl_->connectFailure(s.error());
        }
    } else {
        params.location = location.server;
        if (Status s = impl_->openServer(); !s.ok())
            return impl_->connectFailure(s.error());
    }
    impl_->historyConnected = true;
    impl_->ensureKey();
    impl_->prepareReview();
    return okStatus();
}

Status HistoryStore::disconnectHistory() {
    if (!impl_->historyConnected)
        return okStatus();
    impl_->historyConnected = false;
    impl_->review = review::ResultWriter();
    impl_->reviewTables = false;
    impl_->select = fb::Statement();
    impl_->selectReady = false;
    if (!impl_->connection)
        return okStatus();
    Status s = impl_->reader.active() ? impl_->reader.commit() : okStatus();
    if (Status d = impl_->connection->detach(); s.ok())
        s = d;
    impl_->connection.reset();
    if (!s.ok()) {
        impl_->lastError = s.error().message;
        return Error{ErrorKind::Database, kDisconnectFailedMessage};
    }
    return okStatus();
}

bool HistoryStore::connected() const {
    return impl_->historyConnected;
}

Result<std::vector<engine::HistoryRow>> HistoryStore::fetchHorseHistory(int32_t horseCode) {
    if (!impl_->historyConnected)
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    auto fail = [this](const Error& e) -> Error {
        impl_->lastError = e.message;
        // Prepared again by the next lookup, which may then succeed.
        impl_->dropReader();
        if (e.kind == ErrorKind::Network)
            impl_->dropConnection();
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    };
    if (Status r = impl_->prepareReader(); !r.ok())
        return fail(r.error());
    fb::Statement& s = impl_->select;
    s.bindInt(0, horseCode);
    std::vector<engine::HistoryRow> rows;
    const Status read = s.forEachRow(impl_->reader, [&] {
        engine::HistoryRow row;
        row.horseCode = horseCode;
        row.ymd = static_cast<int32_t>(s.intAt(0));
        row.odds = trimRight(data::sjisToUtf8(s.textAt(1)));
        row.oddsRank = static_cast<int32_t>(s.intAt(2));
        row.rating = static_cast<int32_t>(s.intAt(3));
        row.ratingRank = static_cast<int32_t>(s.intAt(4));
        rows.push_back(std::move(row));
    });
    if (!read.ok())
        return fail(read.error());
    s.close();
    return rows;
}

StoreReport HistoryStore::storeRaceHistory(std::span<const engine::HistoryRow> rows,
                                           const RaceWork& more) {
    StoreReport report;
    if (!impl_->historyConnected || (rows.empty() && !more))
        return report;
    const auto started = Clock::now();
    int stored = 0;
    int duplicates = 0;
    const Status written = impl_->write([&](fb::Transaction& t) -> Status {
        stored = 0;
        duplicates = 0;
        // The race's statements go before its transaction ends.
        RaceTransaction::Impl unit{*impl_->connection, t, {}, 0};
        RaceTransaction race(unit);
        for (const engine::HistoryRow& r : rows) {
            Status s = race.step([&] {
                return race.execute(kInsert, [&](fb::Statement& insert) {
                    insert.bindInt(0, r.horseCode);
                    insert.bindInt(1, r.ymd);
                    insert.bindText(2, data::utf8ToSjis(r.odds));
                    insert.bindInt(3, r.oddsRank);
                    insert.bindInt(4, r.rating);
                    insert.bindInt(5, r.ratingRank);
                });
            });
            // A refused row is skipped; the race goes on.
            if (s)
                ++stored;
            else if (s.error().kind == ErrorKind::Duplicate)
                ++duplicates;
            if (unit.retry)
                return *unit.retry;
        }
        if (more)
            more(race);
        if (unit.retry)
            return *unit.retry;
        return okStatus();
    });
    report.committed = written.ok();
    report.stored = report.committed ? stored : 0;
    report.duplicates = report.committed ? duplicates : 0;
    report.failed = static_cast<int>(rows.size()) - report.stored - report.duplicates;
    if (!written.ok())
        impl_->noteNotStored(written.error());
    impl_->timings.total += Clock::now() - started;
    impl_->timings.rows += report.stored;
    return report;
}

bool HistoryStore::reviewReady() const {
    return impl_->historyConnected && impl_->reviewTables;
}

ResultsReport HistoryStore::storeResults(std::span<const HorseResult> results) {
    ResultsReport report;
    if (!impl_->historyConnected || results.empty())
        return report;
    const int all = static_cast<int>(results.size());
    if (!reviewReady()) {
        report.failed = all;
        return report;
    }
    const Status written = impl_->write([&](fb::Transaction& t) -> Status {
        if (!impl_->reviewTables)
            return Error{ErrorKind::Database, impl_->lastError};
        // A lock or a lost connection repeats the whole batch; a refused
        // result is skipped like a refused row.
        auto failed = impl_->review.write(t, results);
        if (!failed)
            return failed.error();
        report.failed = *failed;
        return okStatus();
    });
    report.stored = all - report.failed;
    if (!written) {
        impl_->noteNotStored(written.error());
        report = {0, all};
    }
    return report;
}

Result<ReviewRecords> HistoryStore::loadReviewRecords(int32_t from, int32_t to) {
    fb::Connection* c = reviewReady() ? impl_->reviewConnection() : nullptr;
    if (!c)
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    auto records = review::readRecords(*c, from, to);
    if (!records)
        return impl_->reviewFailed(records.error());
    auto models = review::readModels(*c);
    if (!models)
        return impl_->reviewFailed(models.error());
    records->models = std::move(*models);
    return records;
}

Result<std::vector<engine::WinModel>> HistoryStore::loadWinModels() {
    fb::Connection* c = reviewReady() ? impl_->reviewConnection() : nullptr;
    if (!c)
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    auto models = review::readModels(*c);
    if (!models)
        return impl_->reviewFailed(models.error());
    return models;
}

Status HistoryStore::storeWinModel(const engine::WinModel& model) {
    fb::Connection* c = reviewReady() ? impl_->reviewConnection() : nullptr;
    if (!c)
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    if (Status s = review::storeModel(*c, model); !s)
        return impl_->reviewFailed(s.error());
    return okStatus();
}

Result<int64_t> HistoryStore::removeDuplicates() {
    if (!impl_->historyConnected)
        return Error{ErrorKind::Database, kConnectFailedMessage};
    if (!impl_->connection)
        if (Status r = impl_->reattach(); !r)
            return r.error();
    impl_->dropReader();
    auto before = countOf(*impl_->connection, kCountRows);
    if (!before)
        return before.error();
    if (Status s = impl_->write(
            [&](fb::Transaction& t) { return impl_->connection->execute(t, kRemoveDuplicates); });
        !s)
        return s.error();
    fb::Connection& c = *impl_->connection;
    auto after = countOf(c, kCountRows);
    if (!after)
        return after.error();
    auto has = countOf(c, kHasKey);
    if (!has)
        return has.error();
    if (*has == 0)
        if (Status s = c.executeImmediate(kCreateKey); !s)
            return s.error();
    return *before - *after;
}

engine::HistorySupplier HistoryStore::supplier() {
    if (!impl_->historyConnected)
        return {};
    return [this](int32_t horseCode) { return fetchHorseHistory(horseCode); };
}

const StoreTimings& HistoryStore::timings() const {
    return impl_->timings;
}
void HistoryStore::resetTimings() {
    impl_->timings = {};
}
int HistoryStore::racesNotStored() const {
    return impl_->notStored;
}
const std::string& HistoryStore::notStoredReason() const {
    return impl_->notStoredReason;
}
const std::string& HistoryStore::lastDatabaseError() const {
    return impl_->lastError;
}

} // namespace velmar::history
