#include "history/history_store.h"

#include "data/home.h"
#include "data/sjis.h"
#include "data/utf8_path.h"
#include "history/firebird.h"
#include "history/review_tables.h"

#include <map>
#include <system_error>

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
// Every prediction looks rows up by horse; the table only grows.
constexpr const char* kCreateIndex = "CREATE INDEX QV_DB_UMACODE ON QV_DB (UMACODE)";
constexpr const char* kSelect =
    "SELECT YMD, ODDS, O_RANK, RATING, R_RANK FROM QV_DB WHERE UMACODE = ?";
constexpr const char* kInsert = "INSERT INTO QV_DB VALUES(?,?,?,?,?,?)";

std::string trimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

} // namespace

struct HistoryStore::Impl {
    std::unique_ptr<fb::Connection> connection;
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

    // After every successful connect: the review's tables, made when
    // missing. A failure leaves the history working without the review.
    void prepareReview() {
        review = review::ResultWriter();
        reviewTables = false;
        Status s = review::ensureTables(*connection);
        if (s.ok())
            s = review.prepare(*connection);
        if (!s.ok()) {
            lastError = s.error().message;
            review = review::ResultWriter();
            return;
        }
        reviewTables = true;
    }

    void dropReader() {
        select = fb::Statement();
        selectReady = false;
        if (reader.active())
            (void)reader.rollback();
    }

    Status prepareReader() {
        if (selectReady && reader.active())
            return okStatus();
        dropReader();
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
    // diagnostics. Whether another program holds the file is told by the
    // kind Firebird's codes gave the error.
    Error connectFailure(const Error& why) {
        lastError = why.message;
        dropReader();
        connection.reset();
        if (why.kind == ErrorKind::Busy)
            return Error{ErrorKind::Busy,
                         std::string(kConnectFailedMessage) + "\n" + kDatabaseBusyMessage};
        return Error{ErrorKind::Database, kConnectFailedMessage};
    }

    // Creates a new database with the history table; a half-made file is
    // removed again so that the next start does not find a broken history.
    Status createDatabase(const fb::ConnectParams& params, bool embedded) {
        auto created = fb::Connection::create(params);
        if (!created)
            return created.error();
        connection = std::move(created.value());
        Status table = connection->executeImmediate(kCreateTable);
        if (table.ok())
            table = connection->executeImmediate(kCreateIndex);
        if (!table.ok()) {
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
};

// ---------------------------------------------------------------- RaceTransaction

struct RaceTransaction::Impl {
    fb::Connection& connection;
    fb::Transaction& transaction;
    // Prepared once per race, by their text.
    std::map<std::string, fb::Statement, std::less<>> statements;
    int depth = 0; // steps inside steps get savepoints of their own
};

Status RaceTransaction::step(const std::function<Status()>& work) {
    const std::string name = "VELMAR_STEP" + std::to_string(impl_.depth);
    if (Status s = impl_.connection.execute(impl_.transaction, "SAVEPOINT " + name); !s)
        return s;
    ++impl_.depth;
    Status done = work();
    --impl_.depth;
    if (!done) {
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
    if (impl_->connection)
        (void)disconnectHistory();

    const bool embedded = location.server.empty();
    fb::ConnectParams params;
    params.user = kHistoryUser;
    params.password = location.password;
    params.charset = kHistoryCharset;
    params.dialect = 3;

    if (embedded) {
        auto path = data::historyDatabasePath(location.home);
        params.location = data::utf8Of(path);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            if (ec)
                return impl_->connectFailure(Error{ErrorKind::Io, ec.message()});
            std::filesystem::create_directories(path.parent_path(), ec);
            if (ec)
                return impl_->connectFailure(Error{ErrorKind::Io, ec.message()});
            if (Status s = impl_->createDatabase(params, true); !s.ok())
                return impl_->connectFailure(s.error());
            impl_->prepareReview();
            return okStatus();
        }
    } else {
        params.location = location.server;
    }

    auto attached = fb::Connection::attach(params);
    if (!attached) {
        // A server that cannot open the file gets a new history: it names a
        // missing file only in its own words (the system's error number stays
        // on the server), and creating never replaces an existing file.
        const Error& attachError = attached.error();
        if (embedded ||
            (attachError.kind != ErrorKind::NotFound && attachError.kind != ErrorKind::Io))
            return impl_->connectFailure(attachError);
        if (Status s = impl_->createDatabase(params, false); !s.ok())
            return impl_->connectFailure(
                Error{s.error().kind, attachError.message + "\n" + s.error().message});
        impl_->prepareReview();
        return okStatus();
    }
    impl_->connection = std::move(attached.value());
    if (Status s = impl_->checkTable(); !s.ok())
        return impl_->connectFailure(s.error());
    impl_->prepareReview();
    return okStatus();
}

Status HistoryStore::disconnectHistory() {
    if (!impl_->connection)
        return okStatus();
    impl_->review = review::ResultWriter();
    impl_->reviewTables = false;
    impl_->select = fb::Statement();
    impl_->selectReady = false;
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
    return impl_->connection != nullptr;
}

Result<std::vector<engine::HistoryRow>> HistoryStore::fetchHorseHistory(int32_t horseCode) {
    if (!impl_->connection)
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    auto fail = [this](const Error& e) -> Error {
        impl_->lastError = e.message;
        // Prepared again by the next lookup, which may then succeed.
        impl_->dropReader();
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
    if (!impl_->connection || (rows.empty() && !more))
        return report;
    const auto started = Clock::now();
    auto finish = [&] {
        impl_->timings.total += Clock::now() - started;
        impl_->timings.rows += report.stored;
    };
    auto t = impl_->connection->begin();
    if (!t) {
        report.failed = static_cast<int>(rows.size());
        finish();
        return report;
    }

    int stored = 0;
    {
        RaceTransaction::Impl unit{*impl_->connection, *t, {}, 0};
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
        }
        if (more)
            more(race);
    } // the race's statements go before its transaction ends

    const auto commitStarted = Clock::now();
    const bool committed = t->commit().ok();
    impl_->timings.commits += Clock::now() - commitStarted;
    ++impl_->timings.commitCount;
    report.committed = committed;
    report.stored = committed ? stored : 0;
    report.failed = static_cast<int>(rows.size()) - report.stored;
    finish();
    return report;
}

bool HistoryStore::reviewReady() const {
    return impl_->connection && impl_->reviewTables;
}

ResultsReport HistoryStore::storeResults(std::span<const HorseResult> results) {
    ResultsReport report;
    if (!impl_->connection || results.empty())
        return report;
    const int all = static_cast<int>(results.size());
    auto t = impl_->connection->begin();
    if (!reviewReady() || !t) {
        report.failed = all;
        return report;
    }
    report.failed = impl_->review.write(*t, results);
    report.stored = all - report.failed;
    if (Status c = t->commit(); !c) {
        impl_->lastError = c.error().message;
        report = {0, all};
    }
    return report;
}

Result<ReviewRecords> HistoryStore::loadReviewRecords(int32_t from, int32_t to) {
    if (!reviewReady())
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    auto records = review::readRecords(*impl_->connection, from, to);
    if (!records) {
        impl_->lastError = records.error().message;
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    }
    auto models = review::readModels(*impl_->connection);
    if (!models) {
        impl_->lastError = models.error().message;
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    }
    records->models = std::move(*models);
    return records;
}

Result<std::vector<engine::WinModel>> HistoryStore::loadWinModels() {
    if (!reviewReady())
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    auto models = review::readModels(*impl_->connection);
    if (!models) {
        impl_->lastError = models.error().message;
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    }
    return models;
}

Status HistoryStore::storeWinModel(const engine::WinModel& model) {
    if (!reviewReady())
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    if (Status s = review::storeModel(*impl_->connection, model); !s) {
        impl_->lastError = s.error().message;
        return Error{ErrorKind::Database, kDataSetErrorMessage};
    }
    return okStatus();
}

engine::HistorySupplier HistoryStore::supplier() {
    if (!impl_->connection)
        return {};
    return [this](int32_t horseCode) { return fetchHorseHistory(horseCode); };
}

const StoreTimings& HistoryStore::timings() const {
    return impl_->timings;
}
void HistoryStore::resetTimings() {
    impl_->timings = {};
}
const std::string& HistoryStore::lastDatabaseError() const {
    return impl_->lastError;
}

} // namespace velmar::history
