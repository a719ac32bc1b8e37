// The history store against real embedded Firebird databases, each created in
// the test's own folder.

#include "data/home.h"
#include "history/firebird.h"
#include "history/history_store.h"
#include "support/embedded_history.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <optional>
#include <vector>

// Declared for posix_spawnp below, which hands the test's own environment, locale included, to the
// isql-fb child.
extern char** environ;

namespace velmar::history {
namespace {

using engine::HistoryRow;

// The programs take the character type from the environment (a UTF-8 locale),
// which is how the engine turns a Japanese folder name into the file name.
const bool localeFromEnvironment = std::setlocale(LC_ALL, "") != nullptr;

using testing::embeddedAt;
using testing::TempDir;

// A day's race: a scratched runner, unrated runners, the odds forms the
// program shows.
std::vector<HistoryRow> sampleRace(int32_t ymd) {
    // Seven rows on the one given date with the distinct horse codes 1010001 to 1010007, so
    // storing it on a date not yet written reports stored 7 and gives each of those horses exactly
    // one row.
    return {
        {1010001, ymd, "3.5", 1, 553, 2},   {1010002, ymd, "/", 0, 0, 0},
        {1010003, ymd, "12.0", 3, 601, 1},  {1010004, ymd, "*", 4, 0, 5},
        {1010005, ymd, "-", 5, 420, 4},     {1010006, ymd, "9999.9", 6, 0, 6},
        {1010007, ymd, "120.5", 2, 505, 3},
    };
}

// Each test gets its own temporary home, removed with the fixture, and a store that starts
// disconnected until a test connects it to an embedded database under that home.
class HistoryStoreTest : public ::testing::Test {
  protected:
    TempDir home{"velmar-history"};
    HistoryStore store;
};

TEST_F(HistoryStoreTest, CreatesDatabaseAndTableOnFirstUse) {
    // Home without Data/ yet, and a home whose name is Japanese.
    for (std::string sub : {"plain", "競馬データ"}) {
        // Failures of the loop body name the sub-home they came from.
        SCOPED_TRACE(sub);
        auto dir = home.path() / sub;
        std::filesystem::create_directories(dir);
        HistoryStore s;
        // Without the environment's UTF-8 locale the Japanese folder name could not become the
        // database's file name, so the second case would fail for another reason.
        ASSERT_TRUE(localeFromEnvironment);
        // Neither Data/ nor the database file exists yet: connecting has to make both.
        ASSERT_TRUE(s.connectHistory(embeddedAt(dir)).ok()) << s.lastDatabaseError();
        EXPECT_TRUE(s.connected());
        EXPECT_TRUE(std::filesystem::exists(data::historyDatabasePath(dir)));
        // A horse with no stored rows is an ok result holding an empty vector, not an error.
        auto rows = s.fetchHorseHistory(12345);
        ASSERT_TRUE(rows.ok());
        EXPECT_TRUE(rows->empty());
        ASSERT_TRUE(s.disconnectHistory().ok());
        EXPECT_FALSE(s.connected());

        // The second start attaches to the file made by the first, and a third
        // finds what the second stored.
        ASSERT_TRUE(s.connectHistory(embeddedAt(dir)).ok()) << s.lastDatabaseError();
        // The file exists now, so this connect attaches instead of creating, and all seven rows
        // are new.
        EXPECT_EQ(s.storeRaceHistory(sampleRace(20240101)).stored, 7);
        ASSERT_TRUE(s.disconnectHistory().ok());
        ASSERT_TRUE(s.connectHistory(embeddedAt(dir)).ok()) << s.lastDatabaseError();
        auto kept = s.fetchHorseHistory(1010001);
        ASSERT_TRUE(kept.ok());
        // Only the one stored row comes back for the horse, which shows the third connect reads
        // the second's commit.
        EXPECT_EQ(*kept, std::vector<HistoryRow>{sampleRace(20240101)[0]});
        ASSERT_TRUE(s.disconnectHistory().ok());
    }
}

TEST_F(HistoryStoreTest, StoresARaceAndReadsItBackAfterReopening) {
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    const auto race = sampleRace(20240428);
    StoreReport report = store.storeRaceHistory(race);
    EXPECT_EQ(report.stored, 7);
    EXPECT_EQ(report.failed, 0);
    // A later day of two of the horses.
    const std::vector<HistoryRow> later = {{1010003, 20240512, "2.1", 1, 610, 1},
                                           {1010001, 20240512, "45.0", 9, 0, 1}};
    // Both rows have a date not stored before, so neither clashes with a (horse, date) of the
    // first race.
    EXPECT_EQ(store.storeRaceHistory(later).stored, 2);
    ASSERT_TRUE(store.disconnectHistory().ok());

    HistoryStore again;
    ASSERT_TRUE(again.connectHistory(embeddedAt(home.path())).ok());
    // For each horse the expected history is its row of 20240428 followed by its row of 20240512,
    // if any: the reading order must put the earlier date first.
    for (const auto& r : race) {
        SCOPED_TRACE(r.horseCode);
        auto rows = again.fetchHorseHistory(r.horseCode);
        ASSERT_TRUE(rows.ok());
        std::vector<HistoryRow> expected = {r};
        for (const auto& l : later)
            if (l.horseCode == r.horseCode)
                expected.push_back(l);
        EXPECT_EQ(*rows, expected);
    }
    // An unknown horse code is ok and empty after reopening too.
    auto none = again.fetchHorseHistory(999);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST_F(HistoryStoreTest, SameHorseAndDateTwiceIsRefusedSilentlyAndTheFirstStays) {
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    const HistoryRow first{777, 20240101, "4.2", 2, 530, 1};
    const HistoryRow second{777, 20240101, "8.8", 5, 480, 3};
    const HistoryRow nextDay{777, 20240102, "8.8", 5, 480, 3};
    EXPECT_EQ(store.storeRaceHistory(std::vector{first}).stored, 1);
    // `second` repeats the horse and date of `first`, `nextDay` does not: one duplicate and one
    // stored, and a duplicate neither fails the commit nor counts as failed or as a race not
    // stored.
    const StoreReport again = store.storeRaceHistory(std::vector{second, nextDay});
    EXPECT_TRUE(again.committed);
    EXPECT_EQ(again.stored, 1);
    EXPECT_EQ(again.duplicates, 1);
    EXPECT_EQ(again.failed, 0);
    EXPECT_EQ(store.racesNotStored(), 0);
    auto rows = store.fetchHorseHistory(777);
    ASSERT_TRUE(rows.ok());
    // The first row stays as it was; the later one with other odds does not replace it.
    EXPECT_EQ(*rows, (std::vector<HistoryRow>{first, nextDay}));
}

TEST_F(HistoryStoreTest, AnOldDatabaseWithDuplicatesWorksUntilTheyAreRemovedAndTheKeyAdded) {
    const auto file = data::historyDatabasePath(home.path());
    std::filesystem::create_directories(file.parent_path());
    const HistoryRow first{777, 20240101, "4.2", 2, 530, 1};
    const HistoryRow second{777, 20240101, "8.8", 5, 480, 3};
    const HistoryRow other{778, 20240101, "2.0", 1, 600, 1};
    {
        // As databases were made before the key: the table and a plain index.
        fb::ConnectParams p;
        p.location = file.string();
        // Made straight through the Firebird wrapper, not through HistoryStore, so the table gets
        // only a plain index on UMACODE and no key on horse and date.
        auto c = fb::Connection::create(p);
        ASSERT_TRUE(c.ok()) << c.error().message;
        // Horse 777 gets `first` and two copies of `second`; horse 778 gets one row.
        for (const char* sql :
             {"CREATE TABLE QV_DB (UMACODE INTEGER, YMD INTEGER, ODDS VARCHAR(10), "
              "O_RANK INTEGER, RATING INTEGER, R_RANK INTEGER)",
              "CREATE INDEX QV_DB_UMACODE ON QV_DB (UMACODE)",
              "INSERT INTO QV_DB VALUES (777, 20240101, '4.2', 2, 530, 1)",
              "INSERT INTO QV_DB VALUES (777, 20240101, '8.8', 5, 480, 3)",
              "INSERT INTO QV_DB VALUES (777, 20240101, '8.8', 5, 480, 3)",
              "INSERT INTO QV_DB VALUES (778, 20240101, '2.0', 1, 600, 1)"})
            ASSERT_TRUE((*c)->executeImmediate(sql).ok()) << sql;
    }
    // Connecting accepts the old table as it is, without the key.
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok()) << store.lastDatabaseError();
    auto rows = store.fetchHorseHistory(777);
    ASSERT_TRUE(rows.ok());
    // All three rows of 777 are read back, duplicates included, in the order they were inserted.
    EXPECT_EQ(*rows, (std::vector<HistoryRow>{first, second, second}));
    // Without the key a day written again is stored again, as before.
    EXPECT_EQ(store.storeRaceHistory(std::vector{other}).stored, 1);

    // A failed lookup becomes an empty vector, so the comparisons below fail instead of
    // dereferencing an error.
    auto rowsOf = [&](int32_t horse) {
        auto r = store.fetchHorseHistory(horse);
        return r.ok() ? *r : std::vector<HistoryRow>{};
    };
    // Counting removals: 777 has three rows for one date and keeps one (2 removed); 778 has the
    // row of the setup plus the one just stored (1 removed); 2 + 1 = 3.
    auto removed = store.removeDuplicates();
    ASSERT_TRUE(removed.ok()) << removed.error().message;
    EXPECT_EQ(*removed, 3);
    // The row kept is the first one, not a later copy.
    EXPECT_EQ(rowsOf(777), std::vector<HistoryRow>{first});
    EXPECT_EQ(rowsOf(778), std::vector<HistoryRow>{other});
    // After the removal the key refuses both rows as duplicates, and 777 keeps its single row.
    const StoreReport again = store.storeRaceHistory(std::vector{second, other});
    EXPECT_EQ(again.duplicates, 2);
    EXPECT_EQ(rowsOf(777).size(), 1u);
    // Nothing left to remove.
    auto none = store.removeDuplicates();
    // A second run finds no duplicate left and removes 0.
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, 0);
}

TEST_F(HistoryStoreTest, ARefusedRowDoesNotStopTheOthers) {
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    // An odds text far beyond the column's size: the third row is refused.
    const std::vector<HistoryRow> race = {{1, 20240303, "3.5", 1, 500, 1},
                                          {2, 20240303, "4.5", 2, 490, 2},
                                          {3, 20240303, std::string(40, '9'), 3, 480, 3},
                                          {4, 20240303, "6.5", 4, 470, 4}};
    // The refused row is counted as failed while the three others are still stored.
    StoreReport report = store.storeRaceHistory(race);
    EXPECT_EQ(report.stored, 3);
    EXPECT_EQ(report.failed, 1);
    // In this data each oddsRank equals its horse code, so the check also proves the right row was
    // kept.
    for (int32_t code : {1, 2, 4}) {
        auto rows = store.fetchHorseHistory(code);
        ASSERT_TRUE(rows.ok());
        ASSERT_EQ(rows->size(), 1u) << code;
        EXPECT_EQ((*rows)[0].oddsRank, code);
    }
    auto refused = store.fetchHorseHistory(3);
    ASSERT_TRUE(refused.ok());
    EXPECT_TRUE(refused->empty());
}

TEST_F(HistoryStoreTest, FilesThatAreNotAHistoryDatabaseAreRefusedAndLeftAlone) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Three kinds of file that Firebird cannot open as a database: zero bytes, a line of text, and
    // 16 KiB of one repeated byte.
    const std::vector<Case> cases = {
        {"empty file", ""},
        {"text file", "This is not a database.\r\n"},
        {"random bytes", std::string(16384, '\x5a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir h{"velmar-history"};
        // The bytes are put exactly where the home's history database would be.
        testing::writeBytes(data::historyDatabasePath(h.path()), c.bytes);
        HistoryStore s;
        Status st = s.connectHistory(embeddedAt(h.path()));
        ASSERT_FALSE(st.ok());
        // Every case reports the same kind and the fixed user message, while lastDatabaseError
        // keeps the engine's own text.
        EXPECT_EQ(st.error().kind, ErrorKind::Database);
        EXPECT_EQ(st.error().message, kConnectFailedMessage);
        EXPECT_FALSE(s.connected());
        EXPECT_FALSE(s.lastDatabaseError().empty());
        // Never created over, never changed.
        EXPECT_EQ(testing::readBytes(data::historyDatabasePath(h.path())), c.bytes);
        // A disconnected store stores and supplies nothing.
        EXPECT_EQ(s.storeRaceHistory(sampleRace(20240101)).stored, 0);
        // With no connection there is no supplier to hand to the engine.
        EXPECT_FALSE(static_cast<bool>(s.supplier()));
        // Disconnecting a store that never connected is still ok.
        EXPECT_TRUE(s.disconnectHistory().ok());
    }
}

TEST_F(HistoryStoreTest, AFirebirdDatabaseWithoutTheHistoryTableIsRefused) {
    auto path = data::historyDatabasePath(home.path());
    std::filesystem::create_directories(path.parent_path());
    {
        fb::ConnectParams p;
        p.location = path.string();
        auto c = fb::Connection::create(p);
        ASSERT_TRUE(c.ok()) << c.error().message;
        ASSERT_TRUE((*c)->executeImmediate("CREATE TABLE OTHER (A INTEGER)").ok());
        // The creating connection is detached here, before the store tries the file.
        ASSERT_TRUE((*c)->detach().ok());
    }
    Status st = store.connectHistory(embeddedAt(home.path()));
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().message, kConnectFailedMessage);
    EXPECT_FALSE(store.connected());
}

TEST_F(HistoryStoreTest, AQueryErrorIsADataSetErrorAndStoringStaysSilent) {
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    ASSERT_EQ(store.storeRaceHistory(sampleRace(20240101)).stored, 7);
    {
        // Someone removes the table while the program runs.
        fb::ConnectParams p;
        p.location = data::historyDatabasePath(home.path()).string();
        // A second embedded connection to the file, made while the store is still attached to it.
        auto c = fb::Connection::attach(p);
        ASSERT_TRUE(c.ok()) << c.error().message;
        Status dropped = (*c)->executeImmediate("DROP TABLE QV_DB");
        ASSERT_TRUE(dropped.ok()) << dropped.error().message;
    }
    // With the table gone, a lookup fails with the data-set message rather than looking like an
    // empty history.
    auto rows = store.fetchHorseHistory(1010001);
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().kind, ErrorKind::Database);
    EXPECT_EQ(rows.error().message, kDataSetErrorMessage);
    EXPECT_FALSE(store.lastDatabaseError().empty());

    // The store is still connected, so a supplier exists; it passes the same failure on.
    auto supplier = store.supplier();
    ASSERT_TRUE(static_cast<bool>(supplier));
    auto viaSupplier = supplier(1010001);
    ASSERT_FALSE(viaSupplier.ok());
    EXPECT_EQ(viaSupplier.error().message, kDataSetErrorMessage);

    // Storing does not stop at the first failing row: all seven are tried and counted as failed.
    StoreReport report = store.storeRaceHistory(sampleRace(20240102));
    EXPECT_EQ(report.stored, 0);
    EXPECT_EQ(report.failed, 7);

    {
        // The table is back: the next lookup works again on the same connection.
        fb::ConnectParams p;
        p.location = data::historyDatabasePath(home.path()).string();
        auto c = fb::Connection::attach(p);
        ASSERT_TRUE(c.ok()) << c.error().message;
        // The table comes back with the same columns, created from outside the store.
        ASSERT_TRUE((*c)->executeImmediate("CREATE TABLE QV_DB (UMACODE INTEGER, YMD INTEGER, "
                                           "ODDS VARCHAR(10), O_RANK INTEGER, RATING INTEGER, "
                                           "R_RANK INTEGER)")
                        .ok());
    }
    // The store's existing connection works again without reconnecting.
    EXPECT_EQ(store.storeRaceHistory(sampleRace(20240103)).stored, 7);
    auto back = store.fetchHorseHistory(1010001);
    ASSERT_TRUE(back.ok()) << store.lastDatabaseError();
    EXPECT_EQ(*back, std::vector<HistoryRow>{sampleRace(20240103)[0]});
    EXPECT_TRUE(store.disconnectHistory().ok());
}

TEST_F(HistoryStoreTest, SupplierReturnsTheStoredRowsOfAHorse) {
    // Before connecting, supplier() is empty.
    EXPECT_FALSE(static_cast<bool>(store.supplier()));
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    ASSERT_EQ(store.storeRaceHistory(sampleRace(20240101)).stored, 7);
    auto supplier = store.supplier();
    ASSERT_TRUE(static_cast<bool>(supplier));
    auto rows = supplier(1010002);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(*rows, std::vector<HistoryRow>{sampleRace(20240101)[1]});
}

// A second connection of the test, seeing only what was committed.
std::unique_ptr<fb::Connection> observer(const std::filesystem::path& home) {
    fb::ConnectParams p;
    // The embedded history file of the given home, attached as a separate connection of the test
    // process.
    p.location = data::historyDatabasePath(home).string();
    auto c = fb::Connection::attach(p);
    EXPECT_TRUE(c.ok()) << c.error().message;
    // On a failed attach the expectation above is already marked failed, and callers get nullptr.
    return c ? std::move(c.value()) : nullptr;
}

// Returns the first column of the first row of a one-row query, or -1 when preparing, opening or
// fetching fails or no row comes; each call starts its own transaction.
int64_t countRows(fb::Connection& c, std::string_view sql) {
    auto t = c.begin(true);
    EXPECT_TRUE(t.ok());
    auto s = fb::Statement::prepare(c, *t, sql);
    EXPECT_TRUE(s.ok()) << s.error().message;
    if (!s || !s->open(*t).ok())
        return -1;
    auto more = s->fetch();
    return more && *more ? s->intAt(0) : -1;
}

TEST_F(HistoryStoreTest, ARaceIsOneCommitWhateverItsRefusedRows) {
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    auto second = sampleRace(20240102);
    // Forty characters are far longer than the odds column allows, so only this row of the second
    // race is refused.
    second[3].odds = std::string(40, '9'); // refused
    EXPECT_EQ(store.storeRaceHistory(sampleRace(20240101)).stored, 7);
    const StoreReport report = store.storeRaceHistory(second);
    EXPECT_EQ(report.stored, 6);
    EXPECT_EQ(report.failed, 1);
    // One commit per storeRaceHistory call, the race with a refused row included; rows is the
    // stored count, 7 + 6 = 13.
    EXPECT_EQ(store.timings().commitCount, 2);
    EXPECT_EQ(store.timings().rows, 13);
    EXPECT_GT(store.timings().commits.count(), 0);
    // The time spent in commits is part of the total time.
    EXPECT_LE(store.timings().commits, store.timings().total);
    // Resetting zeroes the counters, rows and commits alike.
    store.resetTimings();
    EXPECT_EQ(store.timings().rows, 0);
    EXPECT_EQ(store.timings().commitCount, 0);
}

// The caller's own statements run in the race's transaction, after its rows:
// they see the race's rows before anyone else does, a failing step is undone
// alone, and everything becomes visible with the one commit.
TEST_F(HistoryStoreTest, TheCallersWorkJoinsTheRaceTransaction) {
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    auto other = observer(home.path());
    ASSERT_TRUE(other);
    // Made and committed through the other connection before the race, so the race transaction can
    // insert into it; B holds at most three characters.
    ASSERT_TRUE(other->executeImmediate("CREATE TABLE EXTRA (A INTEGER, B VARCHAR(3))").ok());
    const char* insertExtra = "INSERT INTO EXTRA VALUES(?,?)";
    // Binds the two parameters of the insert and runs it in the race's transaction.
    auto extra = [&](RaceTransaction& race, int32_t a, std::string b) {
        return race.execute(insertExtra, [&](fb::Statement& s) {
            s.bindInt(0, a);
            s.bindText(1, b);
        });
    };

    // -1 stays if the callback never reaches the counts.
    int64_t seenInside = -1, seenOutside = -1;
    std::vector<bool> steps;
    // The callback runs after the race's seven rows are inserted and before its commit.
    const StoreReport report =
        store.storeRaceHistory(sampleRace(20240303), [&](RaceTransaction& race) {
            auto count = race.statement("SELECT COUNT(*) FROM QV_DB WHERE YMD = 20240303");
            ASSERT_TRUE(count.ok()) << count.error().message;
            // Opened in the race's own transaction, which already holds its uncommitted rows.
            ASSERT_TRUE((*count)->open(race.transaction()).ok());
            auto row = (*count)->fetch();
            ASSERT_TRUE(row.ok() && *row);
            seenInside = (*count)->intAt(0);
            (*count)->close();
            // The other connection's fresh transaction cannot see those rows yet.
            seenOutside = countRows(*other, "SELECT COUNT(*) FROM QV_DB");

            steps.push_back(race.step([&] { return extra(race, 1, "a"); }).ok());
            // Two statements in one step: the second is refused, so the first goes too.
            steps.push_back(race.step([&]() -> Status {
                                    if (Status s = extra(race, 2, "b"); !s)
                                        return s;
                                    // "too long" has eight characters, more than B allows, so this
                                    // insert fails and the step is undone, row 2 with it.
                                    return extra(race, 3, "too long");
                                })
                                .ok());
            // A step after a failed one still runs and keeps its row.
            steps.push_back(race.step([&] { return extra(race, 4, "d"); }).ok());
        });
    EXPECT_EQ(report.stored, 7);
    EXPECT_EQ(seenInside, 7);
    EXPECT_EQ(seenOutside, 0);
    EXPECT_EQ(steps, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(store.timings().commitCount, 1);
    EXPECT_EQ(countRows(*other, "SELECT COUNT(*) FROM QV_DB"), 7);
    EXPECT_EQ(countRows(*other, "SELECT COUNT(*) FROM EXTRA"), 2);
    // Rows 1 and 4 remain, from the first and third steps: 1 + 4 = 5, and row 2 of the failed step
    // is gone.
    EXPECT_EQ(countRows(*other, "SELECT SUM(A) FROM EXTRA"), 5);
}

// Another program (here isql) holds the file through its own embedded engine.
class DatabaseHolder {
  public:
    explicit DatabaseHolder(const std::filesystem::path& db) {
        // `in` becomes the child's standard input; `out` takes both its standard output and its
        // standard error.
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, out[1], 2);
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        std::string path = db.string();
        // isql-fb is given the SYSDBA user and the database path; the query is sent later on its
        // standard input.
        std::vector<char*> argv = {const_cast<char*>("isql-fb"), const_cast<char*>("-user"),
                                   const_cast<char*>("SYSDBA"), path.data(), nullptr};
        // posix_spawnp looks isql-fb up on PATH.
        int rc = posix_spawnp(&pid_, "isql-fb", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The parent closes the child's ends of the pipes, so reading sees end of file once isql
        // exits.
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        // If spawning failed, pid_ is -1, ready_ stays false and the destructor only closes the
        // descriptors.
        if (rc != 0) {
            pid_ = -1;
            return;
        }
        // Wait until isql answers a query, so the file is really open.
        const std::string query = "SELECT COUNT(*) FROM QV_DB;\n";
        if (write(toChild_, query.data(), query.size()) < 0)
            return;
        // Reads for up to 20 seconds, waiting at most 200 ms on each poll.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fromChild_, POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buf[512];
                ssize_t n = read(fromChild_, buf, sizeof buf);
                // End of file or a read error means isql is gone, and the holder is not ready.
                if (n <= 0)
                    break;
                output_.append(buf, static_cast<size_t>(n));
                // Both the column title and isql's underline in the output mean the query ran, so
                // the file is open.
                if (output_.find("COUNT") != std::string::npos &&
                    output_.find("=====") != std::string::npos) {
                    ready_ = true;
                    // Let the count line itself arrive.
                    usleep(100000);
                    break;
                }
            }
        }
    }
    // Closing isql's input lets it end; it gets up to 100 waits of 50 ms, 5 seconds in all, before
    // SIGKILL and a blocking reap.
    ~DatabaseHolder() {
        if (toChild_ >= 0)
            close(toChild_);
        if (pid_ > 0) {
            int status = 0;
            for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i)
                usleep(50000);
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        if (fromChild_ >= 0)
            close(fromChild_);
    }
    bool ready() const { return ready_; }
    const std::string& output() const { return output_; }

  private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    bool ready_ = false;
    // Everything isql printed up to the point of readiness, shown when the holder never becomes
    // ready.
    std::string output_;
};

TEST_F(HistoryStoreTest, ADatabaseHeldByAnotherProgramGivesAClearMessage) {
    // Looked for at /usr/bin/isql-fb, though the holder itself spawns it through PATH.
    if (access("/usr/bin/isql-fb", X_OK) != 0)
        GTEST_SKIP() << "isql-fb (firebird3.0-utils) is not installed: no second program to "
                        "hold the database";
    // The first connect creates the database with its table, and disconnecting releases it so that
    // only isql holds the file.
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    ASSERT_TRUE(store.disconnectHistory().ok());

    DatabaseHolder holder(data::historyDatabasePath(home.path()));
    ASSERT_TRUE(holder.ready()) << holder.output();

    Status st = store.connectHistory(embeddedAt(home.path()));
    ASSERT_FALSE(st.ok());
    // A file held elsewhere is Busy, and the message is two lines: the connect failure, then the
    // busy explanation.
    EXPECT_EQ(st.error().kind, ErrorKind::Busy);
    EXPECT_EQ(st.error().message, std::string(kConnectFailedMessage) + "\n" + kDatabaseBusyMessage)
        << store.lastDatabaseError();
    EXPECT_FALSE(store.connected());
}

// What went wrong is read from Firebird's status codes, whatever language
// or wording its messages have.
TEST_F(HistoryStoreTest, FirebirdFailuresAreKnownByTheirCodes) {
    // The store creates the history database so the observer below can attach to it.
    ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok());
    const std::string db = data::historyDatabasePath(home.path()).string();
    testing::writeBytes(home.path() / "random.fdb", std::string(16384, '\x5a'));
    // An empty optional means the attach succeeded; otherwise it yields the error's kind.
    auto attachKind = [](const std::filesystem::path& p) {
        fb::ConnectParams params;
        params.location = p.string();
        auto c = fb::Connection::attach(params);
        return c ? std::optional<ErrorKind>() : c.error().kind;
    };
    // Garbage bytes are InvalidData, and a missing file is NotFound whether or not its folder
    // exists.
    EXPECT_EQ(attachKind(home.path() / "random.fdb"), ErrorKind::InvalidData);
    EXPECT_EQ(attachKind(home.path() / "missing.fdb"), ErrorKind::NotFound);
    EXPECT_EQ(attachKind(home.path() / "no-folder" / "missing.fdb"), ErrorKind::NotFound);

    auto other = observer(home.path());
    ASSERT_TRUE(other);
    auto t = other->begin(true);
    ASSERT_TRUE(t.ok());
    struct Query {
        const char* sql;
        ErrorKind kind;
    };
    // An unknown table and an unknown column are NotFound, while a syntax error is only a general
    // Database error.
    for (const Query& q : {Query{"SELECT A FROM NO_SUCH_TABLE", ErrorKind::NotFound},
                           Query{"SELECT NO_SUCH_COLUMN FROM QV_DB", ErrorKind::NotFound},
                           Query{"SELEC nonsense", ErrorKind::Database}}) {
        auto s = fb::Statement::prepare(*other, *t, q.sql);
        ASSERT_FALSE(s.ok()) << q.sql;
        EXPECT_EQ(s.error().kind, q.kind) << q.sql << ": " << s.error().message;
    }

    // The read transaction ends before the statements below run on the same connection.
    ASSERT_TRUE(t->commit().ok());

    // A second row of a horse and date is refused by the key.
    ASSERT_TRUE(
        other->executeImmediate("INSERT INTO QV_DB VALUES (5, 20240101, '1.0', 1, 1, 1)").ok());
    // The store's table has the key on horse and date, so the same pair again is a Duplicate.
    Status twice =
        other->executeImmediate("INSERT INTO QV_DB VALUES (5, 20240101, '2.0', 2, 2, 2)");
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().kind, ErrorKind::Duplicate) << twice.error().message;

    // Two writers of one row: the one whose snapshot is older than the
    // other's committed change is refused as a lock conflict.
    ASSERT_TRUE(other->executeImmediate("CREATE TABLE ONE_ROW (A INTEGER)").ok());
    ASSERT_TRUE(other->executeImmediate("INSERT INTO ONE_ROW VALUES(1)").ok());
    // Both transactions start before either writes, so `older`'s snapshot predates `newer`'s
    // commit.
    auto older = other->begin(false);
    auto newer = other->begin(false);
    ASSERT_TRUE(older.ok() && newer.ok());
    ASSERT_TRUE(other->execute(*newer, "UPDATE ONE_ROW SET A = 2").ok());
    ASSERT_TRUE(newer->commit().ok());
    Status late = other->execute(*older, "UPDATE ONE_ROW SET A = 3");
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error().kind, ErrorKind::Busy) << late.error().message;
    // The refused transaction is rolled back so it holds nothing.
    ASSERT_TRUE(older->rollback().ok());
}

TEST(FirebirdLocation, ServerLocationsAreTellApartFromPaths) {
    struct Case {
        const char* location;
        bool server;
    };
    // A host name before the colon makes a server location, with or without a port after a slash;
    // a drive letter, a colon inside a path, and an empty string do not.
    const Case cases[] = {
        {"/home/user/velmar/Data/QV.FDB", false}, {"Data/QV.FDB", false},
        {"C:\\Velmar\\DATA\\QV.FDB", false},      {"/odd:dir/QV.FDB", false},
        {"localhost:/srv/velmar/QV.FDB", true},   {"server/3051:/srv/velmar/QV.FDB", true},
        {"pc01:C:\\Velmar\\DATA\\QV.FDB", true},  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fb::isServerLocation(c.location), c.server) << c.location;
    // The host is the text before the port or the colon; a plain path has no host and gives an
    // empty string.
    EXPECT_EQ(fb::serverHost("server/3051:/srv/velmar/QV.FDB"), "server");
    EXPECT_EQ(fb::serverHost("pc01:C:\\Velmar\\DATA\\QV.FDB"), "pc01");
    EXPECT_EQ(fb::serverHost("/home/user/velmar/Data/QV.FDB"), "");
}

} // namespace
} // namespace velmar::history
