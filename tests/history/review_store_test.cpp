// What the review keeps in the history database, against real embedded
// Firebird files: races recorded in their race's transaction (again: the
// latest copy only), results stored once per horse and date, the records read
// back by period, and a database made before the review gaining its tables
// with its QV_DB rows left as they were.

#include "data/home.h"
#include "history/firebird.h"
#include "history/history_store.h"
#include "history/review_tables.h"
#include "support/embedded_history.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace velmar::history {
namespace {

using engine::HistoryRow;
using testing::embeddedAt;
using testing::TempDir;

// Sets only the fields passed in, with `gap` false unless given. Rating, odds and chance keep
// whatever `RecordedRunner` starts with, and the win-chance test sets them afterwards.
RecordedRunner runner(int32_t horseNo, int32_t code, int32_t mark, int32_t rRank, int32_t oRank,
                      int32_t qvRank, bool gap = false) {
    RecordedRunner r;
    r.horseNo = horseNo;
    r.horseCode = code;
    r.mark = mark;
    r.ratingRank = rRank;
    r.oddsRank = oRank;
    r.qvRank = qvRank;
    r.gapHorse = gap;
    return r;
}

// Pattern, quinella and trio are fixed, so two calls with the same arguments build equal races.
// Tests that compare whole races depend on this, and they change these fields by hand when a copy
// must differ.
RecordedRace race(int32_t ymd, std::string venue, int32_t raceNo,
                  std::vector<RecordedRunner> runners) {
    RecordedRace r;
    r.ymd = ymd;
    r.venueCode = std::move(venue);
    r.raceNo = raceNo;
    r.pattern = 2;
    r.quinella = {"010200", "010300"};
    r.trio = {"010203"};
    r.runners = std::move(runners);
    return r;
}

// Gives one history row per runner, keyed by horse code and race date, with fixed odds text and
// rating. Storing the same race again therefore offers the same horse and date a second time.
std::vector<HistoryRow> rowsOf(const RecordedRace& r) {
    std::vector<HistoryRow> rows;
    for (const RecordedRunner& x : r.runners)
        rows.push_back({x.horseCode, r.ymd, "5.0", x.oddsRank, 500, x.ratingRank});
    return rows;
}

// Stores the race's history rows and records it, as the gap-data run does.
// Returns whether the recording step succeeded.
bool recordWithRows(HistoryStore& store, const RecordedRace& recorded) {
    // Starts false so that if `storeRaceHistory` never calls the callback, the recording counts as
    // failed.
    bool ok = false;
    const StoreReport report = store.storeRaceHistory(
        rowsOf(recorded), [&](RaceTransaction& t) { ok = review::recordRace(t, recorded).ok(); });
    // Succeeds only if the review recording worked and the race transaction committed. A refused
    // recording whose history rows still commit returns false.
    return ok && report.committed;
}

// Every row of a table through a second connection, columns joined by "|",
// texts as their bytes.
std::vector<std::string> dump(const std::filesystem::path& home, const std::string& sql,
                              unsigned columns, unsigned textColumn = 99) {
    // Uses its own connection, so it sees only what the store has committed. The default
    // `textColumn` of 99 means no column is read as text.
    fb::ConnectParams p;
    p.location = data::historyDatabasePath(home).string();
    auto c = fb::Connection::attach(p);
    EXPECT_TRUE(c.ok()) << c.error().message;
    if (!c)
        return {};
    std::vector<std::string> rows;
    {
        auto t = (*c)->begin(true);
        auto s = fb::Statement::prepare(**c, *t, sql);
        EXPECT_TRUE(s.ok()) << s.error().message;
        // On a prepare or open failure the dump is empty. Tests compare that with their expected
        // rows, so the failure shows up as a mismatch.
        if (!s || !s->open(*t).ok())
            return {};
        for (;;) {
            auto more = s->fetch();
            // Stops at the end of the rows and also when a fetch fails.
            if (!more || !*more)
                break;
            std::string row;
            for (unsigned i = 0; i < columns; ++i) {
                row += i ? "|" : "";
                // The null check comes first, so a null in the text column prints `null`. Text is
                // quoted so that trailing spaces, like those in `'9999.9 '`, stay visible in the
                // comparison.
                row += s->isNull(i)      ? "null"
                       : i == textColumn ? "'" + s->textAt(i) + "'"
                                         : std::to_string(s->intAt(i));
            }
            rows.push_back(row);
        }
    }
    // Detaching here leaves no connection open on the file when the store or the next dump uses
    // it.
    EXPECT_TRUE((*c)->detach().ok());
    return rows;
}

// Each test gets a new temporary home and a store connected to an embedded history there.
// `reviewReady` must be true before any test uses the review tables.
class ReviewStore : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok())
            << store.lastDatabaseError();
        ASSERT_TRUE(store.reviewReady());
    }
    TempDir home{"velmar-review"};
    HistoryStore store;
};

// The other venue is recorded between the two copies of the Venue 06 race, so replacing that race
// must leave the other venue's race alone, and the day a week later must stay too. The expected
// list is ordered by date and then by venue, so the comparison also checks the order the records
// are read in.
TEST_F(ReviewStore, RecordingARaceAgainKeepsOnlyTheLatestCopy) {
    const RecordedRace first = race(20270102, "06", 11,
                                    {runner(1, 2510001, 1, 1, 2, 1), runner(2, 2510002, 2, 2, 1, 2),
                                     runner(3, 2510003, 0, 3, 3, 3, true)});
    RecordedRace again =
        race(20270102, "06", 11, {runner(1, 2510001, 2, 2, 2, 2), runner(2, 2510002, 1, 1, 1, 1)});
    // The second copy changes the pattern and every bet list, and it drops the gap runner. Reading
    // it back as equal to `again` shows the race was replaced as a whole, not merged with the
    // first copy.
    again.pattern = 4;
    again.quinella = {"020100"};
    again.trio = {};
    again.trifecta = {"020103", "020301"};
    // Same date and number at another venue, and another day: kept beside it.
    const RecordedRace otherVenue = race(20270102, "05", 11, {runner(1, 2520001, 1, 1, 1, 1)});
    const RecordedRace laterDay = race(20270109, "06", 11, {runner(1, 2510003, 1, 1, 1, 1)});
    for (const RecordedRace* r :
         std::initializer_list<const RecordedRace*>{&first, &otherVenue, &again, &laterDay})
        ASSERT_TRUE(recordWithRows(store, *r)) << r->venueCode << r->ymd;

    auto records = store.loadReviewRecords();
    ASSERT_TRUE(records.ok()) << store.lastDatabaseError();
    EXPECT_EQ(records->races, (std::vector<RecordedRace>{otherVenue, again, laterDay}));
    // The history row of the first recording stays: one per horse and date.
    EXPECT_EQ(store.fetchHorseHistory(2510001)->size(), 1u);
}

TEST_F(ReviewStore, ARecordingTheDatabaseRefusesIsUndoneAloneAndTheRowsStay) {
    const RecordedRace good = race(20270102, "06", 1, {runner(1, 2510001, 1, 1, 1, 1)});
    ASSERT_TRUE(recordWithRows(store, good));
    struct Case {
        const char* why;
        RecordedRace bad;
    };
    // Three refusals: a venue code longer than the venue column, the same horse number twice in
    // one race, and a bad new copy of `good` itself.
    RecordedRace longVenue = race(20270102, "0123456789", 2, {runner(1, 2510002, 1, 1, 1, 1)});
    // The second runner is refused (the same horse number twice), so the
    // first runner and the race row go with it.
    RecordedRace twice =
        race(20270102, "06", 3, {runner(1, 2510003, 1, 1, 1, 1), runner(1, 2510004, 2, 2, 2, 2)});
    // A refused new copy leaves the earlier copy of the race in place.
    RecordedRace replacing = good;
    // Keeps `good`'s date, venue and race number but repeats horse number 1, so its refusal must
    // leave `good`'s earlier copy as it was.
    replacing.runners = {runner(1, 2510001, 1, 1, 1, 1), runner(1, 2510005, 2, 2, 2, 2)};
    const Case cases[] = {{"venue too long", longVenue},
                          {"horse number twice", twice},
                          {"refused new copy", replacing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(recordWithRows(store, c.bad));
        for (const RecordedRunner& r : c.bad.runners)
            EXPECT_FALSE(store.fetchHorseHistory(r.horseCode)->empty()) << r.horseCode;
    }
    auto records = store.loadReviewRecords();
    ASSERT_TRUE(records.ok());
    // Only `good` is left, so none of the refused races left a race row behind.
    EXPECT_EQ(records->races, std::vector<RecordedRace>{good});
}

TEST_F(ReviewStore, EachHorseAndDateKeepsTheFirstRealResult) {
    struct Step {
        std::vector<HorseResult> results;
        ResultsReport report;
    };
    // Each step expects a count of `stored` and `failed`. A result that changes nothing still
    // counts as stored: step two stores 2 although its first result is a repeat, and step three
    // stores 2 while its new place (7, 9) and its "no result" (0, 0) are both ignored.
    const Step steps[] = {
        {{{2510001, 20270102, 3, 5}, {2510002, 20270102, 0, 0}, {2510003, 20270102, 34, 34}},
         {3, 0}},
        // Seen again in a later day: the same, a different place, "no result".
        {{{2510001, 20270102, 3, 5}, {2510001, 20270109, 1, 1}}, {2, 0}},
        {{{2510001, 20270102, 7, 9}, {2510003, 20270102, 0, 0}}, {2, 0}},
        // "no result" gives way to the real one, once.
        {{{2510002, 20270102, 31, 4}}, {1, 0}},
        {{{2510002, 20270102, 2, 2}}, {1, 0}},
        {{}, {0, 0}},
    };
    for (const Step& s : steps) {
        const ResultsReport r = store.storeResults(s.results);
        EXPECT_EQ(r.stored, s.report.stored);
        EXPECT_EQ(r.failed, s.report.failed);
    }
    // Trace of the steps: 2510001 keeps its first 3|5 and gains its own 20270109 row. 2510002's
    // 0|0 gives way to 31|4 and then keeps it against 2|2. 2510003 keeps 34|34 against a later
    // 0|0.
    EXPECT_EQ(dump(home.path(),
                   "SELECT UMACODE, YMD, FINISH_POS, POPULARITY FROM QV_RESULT ORDER BY 1, 2", 4),
              (std::vector<std::string>{"2510001|20270102|3|5", "2510001|20270109|1|1",
                                        "2510002|20270102|31|4", "2510003|20270102|34|34"}));

    // The records join each runner to the result of its own date only.
    const RecordedRace r = race(20270102, "06", 1,
                                {runner(1, 2510001, 1, 1, 1, 1), runner(2, 2510002, 2, 2, 2, 2),
                                 runner(3, 2510003, 3, 3, 3, 3), runner(4, 2510004, 0, 4, 4, 4)});
    // Horse 2510004 has no result at all, and 2510001's result on 20270109 belongs to another
    // date, so neither may be joined to this race.
    ASSERT_TRUE(recordWithRows(store, r));
    auto records = store.loadReviewRecords();
    ASSERT_TRUE(records.ok());
    ASSERT_EQ(records->races.size(), 1u);
    std::vector<std::optional<HorseResult>> results;
    for (const RecordedRunner& x : records->races[0].runners)
        results.push_back(x.result);
    EXPECT_EQ(results,
              (std::vector<std::optional<HorseResult>>{
                  HorseResult{2510001, 20270102, 3, 5}, HorseResult{2510002, 20270102, 31, 4},
                  HorseResult{2510003, 20270102, 34, 34}, std::nullopt}));
}

// Another PC holds a result of the batch (its transaction added that horse
// and date and is still open): the batch is written again once it is done,
// not stored without that result.
TEST_F(ReviewStore, AResultAnotherWriterHoldsIsWaitedForNotSkipped) {
    // A second connection plays the other PC. Its write transaction inserts a "no result" for
    // 2510001 on 20270102 and is left open.
    fb::ConnectParams p;
    p.location = data::historyDatabasePath(home.path()).string();
    auto other = fb::Connection::attach(p);
    ASSERT_TRUE(other.ok()) << other.error().message;
    auto held = (*other)->begin(false);
    ASSERT_TRUE(held.ok());
    ASSERT_TRUE((*other)
                    ->execute(*held, "INSERT INTO QV_RESULT (UMACODE, YMD, FINISH_POS, "
                                     "POPULARITY) VALUES (2510001, 20270102, 0, 0)")
                    .ok());
    // The held transaction commits only after half a second. Until then the batch's result for the
    // same horse and date cannot be written, so `storeResults` must wait or write again rather
    // than skip it.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_TRUE(held->commit().ok());
    });
    const std::vector<HorseResult> batch{{2510002, 20270102, 2, 3}, {2510001, 20270102, 1, 1}};
    const ResultsReport r = store.storeResults(batch);
    // Joined before the checks, so the commit has happened and its check has run whatever
    // `storeResults` returned.
    release.join();
    EXPECT_EQ(r.stored, 2);
    EXPECT_EQ(r.failed, 0);
    // The other's "no result" gave way to the real one.
    EXPECT_EQ(dump(home.path(),
                   "SELECT UMACODE, YMD, FINISH_POS, POPULARITY FROM QV_RESULT ORDER BY 1, 2", 4),
              (std::vector<std::string>{"2510001|20270102|1|1", "2510002|20270102|2|3"}));
    EXPECT_TRUE((*other)->detach().ok());
}

TEST_F(ReviewStore, RecordsAreReadByPeriodBothEndsIncluded) {
    for (int32_t ymd : {20261231, 20270102, 20270103, 20270109})
        ASSERT_TRUE(recordWithRows(store, race(ymd, "06", 1, {runner(1, ymd % 1000, 1, 1, 1, 1)})));
    struct Case {
        int32_t from, to;
        std::vector<int32_t> dates;
    };
    // A zero at either end leaves that end open. The first case reads every race, and the case
    // from 20270104 to 20270108 falls between two races and finds none.
    const Case cases[] = {
        {0, 0, {20261231, 20270102, 20270103, 20270109}},
        {20270102, 20270103, {20270102, 20270103}},
        {20270103, 0, {20270103, 20270109}},
        {0, 20270102, {20261231, 20270102}},
        {20270104, 20270108, {}},
        {20270109, 20270109, {20270109}},
    };
    for (const Case& c : cases) {
        auto records = store.loadReviewRecords(c.from, c.to);
        ASSERT_TRUE(records.ok());
        std::vector<int32_t> dates;
        for (const RecordedRace& r : records->races)
            dates.push_back(r.ymd);
        EXPECT_EQ(dates, c.dates) << c.from << "-" << c.to;
    }
}

// An embedded history made by the statements given, as an older program left it.
void makeHistory(const std::filesystem::path& home, std::initializer_list<const char*> statements) {
    // The database file is created directly, not through `HistoryStore`, so only the given
    // statements shape it. It is detached at the end so that later connections can open it.
    const auto path = data::historyDatabasePath(home);
    std::filesystem::create_directories(path.parent_path());
    fb::ConnectParams p;
    p.location = path.string();
    auto c = fb::Connection::create(p);
    // An `ASSERT` here returns only from this helper, which is why callers wrap it in
    // `ASSERT_NO_FATAL_FAILURE`.
    ASSERT_TRUE(c.ok()) << c.error().message;
    for (const char* sql : statements)
        ASSERT_TRUE((*c)->executeImmediate(sql).ok()) << sql;
    ASSERT_TRUE((*c)->detach().ok());
}

// A history made before the review: only QV_DB and its index, with rows.
TEST(ReviewDatabase, AnOldDatabaseGainsThemAndItsRowsStayByteForByte) {
    TempDir home{"velmar-review-old"};
    // The rows are chosen to catch changes: an exact duplicate row (the table has no key), a null
    // date and rank, and odds text with a trailing space.
    ASSERT_NO_FATAL_FAILURE(makeHistory(
        home.path(), {"CREATE TABLE QV_DB (UMACODE INTEGER, YMD INTEGER, ODDS VARCHAR(10), "
                      "O_RANK INTEGER, RATING INTEGER, R_RANK INTEGER)",
                      "CREATE INDEX QV_DB_UMACODE ON QV_DB (UMACODE)",
                      "INSERT INTO QV_DB VALUES (2510001, 20261226, '3.5', 1, 553, 2)",
                      "INSERT INTO QV_DB VALUES (2510001, 20261226, '3.5', 1, 553, 2)",
                      "INSERT INTO QV_DB VALUES (2510002, 20261226, '/', 0, 0, 0)",
                      "INSERT INTO QV_DB VALUES (2510003, NULL, '9999.9 ', NULL, 0, 18)"}));
    const std::string rows = "SELECT UMACODE, YMD, ODDS, O_RANK, RATING, R_RANK FROM QV_DB";
    const std::string columns =
        "SELECT TRIM(RDB$FIELD_NAME), RDB$FIELD_POSITION FROM RDB$RELATION_FIELDS "
        "WHERE RDB$RELATION_NAME = 'QV_DB' ORDER BY RDB$FIELD_POSITION";
    const std::string tables = "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                               "WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1";
    // Column 2 is ODDS, so it is dumped as text with its spaces kept. The column-name query below
    // quotes its name column, column 0, the same way.
    const auto rowsBefore = dump(home.path(), rows, 6, 2);
    const auto columnsBefore = dump(home.path(), columns, 2, 0);
    // All four rows are present, duplicate included, before the store ever opens the file.
    ASSERT_EQ(rowsBefore.size(), 4u);
    EXPECT_EQ(dump(home.path(), tables, 1, 0), std::vector<std::string>{"'QV_DB'"});

    // Twice: the second start finds the tables there.
    for (int start = 0; start < 2; ++start) {
        HistoryStore store;
        ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok())
            << store.lastDatabaseError();
        EXPECT_TRUE(store.reviewReady());
        auto records = store.loadReviewRecords();
        ASSERT_TRUE(records.ok());
        EXPECT_TRUE(records->races.empty());
        // On the second start the same result is already there, yet it is still counted as stored.
        EXPECT_EQ(store.storeResults(std::vector<HorseResult>{{2510001, 20261226, 1, 1}}).stored,
                  1);
        ASSERT_TRUE(store.disconnectHistory().ok());
    }
    // The four review tables now sit beside QV_DB.
    EXPECT_EQ(dump(home.path(), tables, 1, 0),
              (std::vector<std::string>{"'QV_DB'", "'QV_MODEL'", "'QV_RACE'", "'QV_RACE_RUNNER'",
                                        "'QV_RESULT'"}));
    // Neither the row contents nor the column order of QV_DB changed.
    EXPECT_EQ(dump(home.path(), rows, 6, 2), rowsBefore);
    EXPECT_EQ(dump(home.path(), columns, 2, 0), columnsBefore);
}

// A review made before win chances were kept: its runner table lacks the
// chance columns and holds a runner.
TEST(ReviewDatabase, RunnersAndModelsOfTheWinChanceSurviveARestart) {
    TempDir home{"velmar-review-chance"};
    // This QV_RACE_RUNNER has no rating, odds or chance columns, and it already holds one runner
    // from 20261226.
    ASSERT_NO_FATAL_FAILURE(makeHistory(
        home.path(),
        {"CREATE TABLE QV_DB (UMACODE INTEGER, YMD INTEGER, ODDS VARCHAR(10), "
         "O_RANK INTEGER, RATING INTEGER, R_RANK INTEGER)",
         "CREATE TABLE QV_RACE (YMD INTEGER NOT NULL, VENUE VARCHAR(2) NOT NULL, "
         "RACE_NO INTEGER NOT NULL, PATTERN INTEGER NOT NULL, QUINELLA VARCHAR(70), "
         "TRIO VARCHAR(120), TRIFECTA VARCHAR(280), PRIMARY KEY (YMD, VENUE, RACE_NO))",
         "CREATE TABLE QV_RACE_RUNNER (YMD INTEGER NOT NULL, VENUE VARCHAR(2) NOT NULL, "
         "RACE_NO INTEGER NOT NULL, HORSE_NO INTEGER NOT NULL, UMACODE INTEGER NOT NULL, "
         "MARK INTEGER, R_RANK INTEGER, O_RANK INTEGER, QV_RANK INTEGER, GAP INTEGER, "
         "PRIMARY KEY (YMD, VENUE, RACE_NO, HORSE_NO))",
         "INSERT INTO QV_RACE VALUES (20261226, '06', 1, 2, '', '', '')",
         "INSERT INTO QV_RACE_RUNNER VALUES (20261226, '06', 1, 1, 2510001, 1, 1, 1, 1, 0)"}));
    RecordedRace recorded = race(20270102, "06", 1,
                                 {runner(1, 2510001, 1, 1, 1, 1), runner(2, 2510002, 0, 2, 2, 2),
                                  runner(3, 2510003, 0, 3, 3, 3)});
    recorded.runners[0].rating = 812;
    recorded.runners[0].oddsTenths = 35;
    // Runner 1's chance is set to zero and runner 2's is never set. The race must read back
    // exactly as built, so neither value may be turned into the other.
    recorded.runners[0].chanceMillionths = 312345;
    recorded.runners[1].rating = 650;
    recorded.runners[1].oddsTenths = 1234;
    recorded.runners[1].chanceMillionths = 0;
    // Scratched: neither odds nor chance.
    engine::WinModel model;
    model.kind = engine::WinModel::Kind::Fitted;
    // Values that cannot be written exactly in decimal, plus tiny and huge exponents. Models are
    // compared with `==`, so each double must come back with the same bits.
    model.ratingWeight = 0.1 + 0.2;
    model.marketWeight = 1.0 / 3.0;
    model.logLikelihood = -1234.5678901234567e-7;
    model.races = 14321;
    model.ratingError = 0.0123456789;
    model.marketError = 1e-17;
    model.through = 20270101;
    engine::WinModel later = model;
    later.through = 20270108;
    later.ratingWeight = -2.5e-300;

    // The second start only reads, so everything checked there survived the disconnect and
    // reconnect.
    for (int start = 0; start < 2; ++start) {
        HistoryStore store;
        ASSERT_TRUE(store.connectHistory(embeddedAt(home.path())).ok())
            << store.lastDatabaseError();
        if (start == 0) {
            // A database without a fitted model: none to read.
            auto none = store.loadWinModels();
            ASSERT_TRUE(none.ok()) << store.lastDatabaseError();
            EXPECT_TRUE(none->empty());
            ASSERT_TRUE(recordWithRows(store, recorded));
            // Stored twice through the same date: the second replaces the first.
            engine::WinModel replaced = later;
            replaced.races = 1;
            // `replaced` and `later` are both through 20270108. Since `later` is stored last, only
            // `model` and `later` must remain.
            for (const engine::WinModel* m : {&model, &replaced, &later})
                ASSERT_TRUE(store.storeWinModel(*m).ok()) << store.lastDatabaseError();
        }
        auto records = store.loadReviewRecords();
        ASSERT_TRUE(records.ok());
        ASSERT_EQ(records->races.size(), 2u);
        // The runner from before the chance columns existed reads back with zero rating, zero odds
        // and no chance.
        const RecordedRunner& old = records->races[0].runners.at(0);
        EXPECT_EQ(old.rating, 0);
        EXPECT_EQ(old.oddsTenths, 0);
        EXPECT_FALSE(old.chanceMillionths);
        // Ordered by date, the new race comes after the old 20261226 one.
        EXPECT_EQ(records->races[1], recorded);
        auto models = store.loadWinModels();
        ASSERT_TRUE(models.ok());
        EXPECT_EQ(*models, (std::vector<engine::WinModel>{model, later}));
        ASSERT_TRUE(store.disconnectHistory().ok());
    }
}

TEST(ReviewDatabase, AHistoryThatCannotBeOpenedHasNothingToReview) {
    TempDir home{"velmar-review-broken"};
    const auto path = data::historyDatabasePath(home.path());
    std::filesystem::create_directories(path.parent_path());
    {
        // Writes bytes that are not a database at the history path, so the embedded connection
        // fails to open it.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a database", f);
        std::fclose(f);
    }
    HistoryStore store;
    Status s = store.connectHistory(embeddedAt(home.path()));
    ASSERT_FALSE(s.ok());
    // The failed connect is reported with the store's fixed message, and loading the records
    // afterwards reports the data-set error.
    EXPECT_EQ(s.error().message, kConnectFailedMessage);
    EXPECT_FALSE(store.reviewReady());
    auto records = store.loadReviewRecords();
    ASSERT_FALSE(records.ok());
    EXPECT_EQ(records.error().message, kDataSetErrorMessage);
    // Storing results without a database stores nothing.
    EXPECT_EQ(store.storeResults(std::vector<HorseResult>{{2510001, 20261226, 1, 1}}).stored, 0);
}

} // namespace
} // namespace velmar::history
