/*
 * Creates, fills and reads the review's four tables in the history database. ensureTables adds any
 * missing table and the runner chance columns. recordRace replaces one race's prediction inside a
 * step of the caller's RaceTransaction. ResultWriter prepares its merge once, then writes batches
 * of results in transactions the caller owns. readRecords reads races first, then runners with
 * their joined results, in one transaction. storeModel and readModels keep fitted models, with
 * their doubles held as exact texts. Ticket lists are stored as one blank-separated text and split
 * again when read.
 */
#include "history/review_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace velmar::history::review {

namespace {

// A table the review needs: `name` is compared with the catalogue's names, and `create` is
// executed only when that name is absent.
struct TableDefinition {
    const char* name;
    const char* create;
};

// Ticket lists hold at most 9, 16 and 40 codes of six digits with a blank
// between them.
constexpr std::array<TableDefinition, 4> kTables = {{
    {"QV_RACE", "CREATE TABLE QV_RACE ("
                "YMD INTEGER NOT NULL, "
                "VENUE VARCHAR(2) NOT NULL, "
                "RACE_NO INTEGER NOT NULL, "
                "PATTERN INTEGER NOT NULL, "
                "QUINELLA VARCHAR(70), "
                "TRIO VARCHAR(120), "
                "TRIFECTA VARCHAR(280), "
                "PRIMARY KEY (YMD, VENUE, RACE_NO))"},
    {"QV_RACE_RUNNER", "CREATE TABLE QV_RACE_RUNNER ("
                       "YMD INTEGER NOT NULL, "
                       "VENUE VARCHAR(2) NOT NULL, "
                       "RACE_NO INTEGER NOT NULL, "
                       "HORSE_NO INTEGER NOT NULL, "
                       "UMACODE INTEGER NOT NULL, "
                       "MARK INTEGER, "
                       "R_RANK INTEGER, "
                       "O_RANK INTEGER, "
                       "QV_RANK INTEGER, "
                       "GAP INTEGER, "
                       "PRIMARY KEY (YMD, VENUE, RACE_NO, HORSE_NO))"},
    {"QV_RESULT", "CREATE TABLE QV_RESULT ("
                  "UMACODE INTEGER NOT NULL, "
                  "YMD INTEGER NOT NULL, "
                  "FINISH_POS INTEGER NOT NULL, "
                  "POPULARITY INTEGER NOT NULL, "
                  "PRIMARY KEY (UMACODE, YMD))"},
    // The weights are kept as shortest round-trip texts, so a model read
    // back is the very one stored.
    {"QV_MODEL", "CREATE TABLE QV_MODEL ("
                 "THROUGH_YMD INTEGER NOT NULL, "
                 "RACES INTEGER NOT NULL, "
                 "RATING_WEIGHT VARCHAR(32) NOT NULL, "
                 "MARKET_WEIGHT VARCHAR(32) NOT NULL, "
                 "LOG_LIKELIHOOD VARCHAR(32) NOT NULL, "
                 "RATING_ERROR VARCHAR(32) NOT NULL, "
                 "MARKET_ERROR VARCHAR(32) NOT NULL, "
                 "PRIMARY KEY (THROUGH_YMD))"},
}};

// The win-chance inputs of a runner, added to runner tables made before
// them: the rating (tenths, 0 none), the odds (tenths, 0 none) and the chance
// shown (millionths, NULL none).
constexpr std::array<const char*, 3> kRunnerChanceColumns = {"RATING", "ODDS", "CHANCE"};

// Lists the runner table's columns, so ensureTables can tell which chance columns it still has to
// add. TRIM strips the padding of the catalogue's name field, so the names compare equal to the
// plain strings in kRunnerChanceColumns.
constexpr const char* kRunnerColumns = "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                       "WHERE RDB$RELATION_NAME = 'QV_RACE_RUNNER'";

// Yields only the review tables that already exist; ensureTables creates each name of kTables that
// is not in this result.
constexpr const char* kExistingTables =
    "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
    "WHERE RDB$RELATION_NAME IN ('QV_RACE', 'QV_RACE_RUNNER', 'QV_RESULT', 'QV_MODEL')";

// recordRace deletes the race's runners before inserting them again. Otherwise a second recording
// would collide on the runner key, and a recording with fewer runners would leave the old extra
// rows behind.
constexpr const char* kDeleteRunners =
    "DELETE FROM QV_RACE_RUNNER WHERE YMD = ? AND VENUE = ? AND RACE_NO = ?";
// Keyed on (YMD, VENUE, RACE_NO): recording a race again overwrites its pattern and tickets
// instead of failing on the key.
constexpr const char* kUpsertRace =
    "UPDATE OR INSERT INTO QV_RACE (YMD, VENUE, RACE_NO, PATTERN, QUINELLA, TRIO, TRIFECTA) "
    "VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (YMD, VENUE, RACE_NO)";
// Parameters 0 to 12 in this column order. recordRace binds CHANCE (parameter 12) only when the
// runner has a chance.
constexpr const char* kInsertRunner =
    "INSERT INTO QV_RACE_RUNNER "
    "(YMD, VENUE, RACE_NO, HORSE_NO, UMACODE, MARK, R_RANK, O_RANK, QV_RANK, GAP, "
    "RATING, ODDS, CHANCE) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// A result once stored stays; only "no result" gives way to a real one.
constexpr const char* kMergeResult =
    "MERGE INTO QV_RESULT t "
    "USING (SELECT CAST(? AS INTEGER) AS UMACODE, CAST(? AS INTEGER) AS YMD, "
    "CAST(? AS INTEGER) AS FINISH_POS, CAST(? AS INTEGER) AS POPULARITY FROM RDB$DATABASE) s "
    "ON t.UMACODE = s.UMACODE AND t.YMD = s.YMD "
    "WHEN MATCHED AND t.FINISH_POS = 0 AND s.FINISH_POS <> 0 THEN "
    "UPDATE SET FINISH_POS = s.FINISH_POS, POPULARITY = s.POPULARITY "
    "WHEN NOT MATCHED THEN INSERT (UMACODE, YMD, FINISH_POS, POPULARITY) "
    "VALUES (s.UMACODE, s.YMD, s.FINISH_POS, s.POPULARITY)";

// Both ends are inclusive. readRecords turns an open upper end into kLastDate, and from = 0
// already lies below every date.
constexpr const char* kSelectRaces =
    "SELECT YMD, VENUE, RACE_NO, PATTERN, QUINELLA, TRIO, TRIFECTA FROM QV_RACE "
    "WHERE YMD BETWEEN ? AND ? ORDER BY YMD, VENUE, RACE_NO";
// The LEFT JOIN keeps runners that have no stored result; their FINISH_POS comes back NULL. The
// join is on horse and race date, because a horse runs at most once a day. There is no ORDER BY,
// so readRecords sorts the runners itself.
constexpr const char* kSelectRunners =
    "SELECT r.YMD, r.VENUE, r.RACE_NO, r.HORSE_NO, r.UMACODE, r.MARK, r.R_RANK, r.O_RANK, "
    "r.QV_RANK, r.GAP, s.FINISH_POS, s.POPULARITY, r.RATING, r.ODDS, r.CHANCE "
    "FROM QV_RACE_RUNNER r LEFT JOIN QV_RESULT s ON s.UMACODE = r.UMACODE AND s.YMD = r.YMD "
    "WHERE r.YMD BETWEEN ? AND ?";

// One row per THROUGH_YMD: storing a model for a date that already has one replaces it.
constexpr const char* kUpsertModel =
    "UPDATE OR INSERT INTO QV_MODEL "
    "(THROUGH_YMD, RACES, RATING_WEIGHT, MARKET_WEIGHT, LOG_LIKELIHOOD, RATING_ERROR, "
    "MARKET_ERROR) VALUES (?, ?, ?, ?, ?, ?, ?) MATCHING (THROUGH_YMD)";
// Ordered by THROUGH_YMD, which gives the oldest-first order that loadWinModels promises.
constexpr const char* kSelectModels =
    "SELECT THROUGH_YMD, RACES, RATING_WEIGHT, MARKET_WEIGHT, LOG_LIKELIHOOD, RATING_ERROR, "
    "MARKET_ERROR FROM QV_MODEL "
    "ORDER BY THROUGH_YMD";

// The upper bound used for an open end. It lies above every eight-digit YYYYMMDD value.
constexpr int32_t kLastDate = 99999999;

// The shortest text that reads back as the same double.
std::string exactText(double v) {
    // to_chars with no format gives the shortest text that parses back to the same double; for 0.1
    // that is "0.1". The 32 bytes match the VARCHAR(32) columns.
    std::array<char, 32> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    // If the conversion fails, "0" is stored in place of the number.
    return ec == std::errc{} ? std::string(buffer.data(), end) : std::string("0");
}

// Accepts only a text that is wholly a number. "1.5x" and an empty text both give nullopt, and
// readModels then drops the row.
std::optional<double> doubleOf(const std::string& text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

// For {"010203", "040506"} this gives "010203 040506"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& codes) {
    std::string out;
    for (const std::string& c : codes) {
        if (!out.empty())
            out += ' ';
        out += c;
    }
    return out;
}

// The inverse of joined. Empty pieces are skipped, so "a  b" gives {"a", "b"}, and an empty or
// NULL-read text gives no codes.
std::vector<std::string> split(const std::string& text) {
    std::vector<std::string> codes;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        // Needed for doubled blanks and for a trailing blank, where end equals start.
        if (end > start)
            codes.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return codes;
}

using RaceKey = std::tuple<int32_t, std::string, int32_t>;

// Narrows the value from intAt to int32_t; every column read this way is declared INTEGER.
int32_t intColumn(const fb::Statement& s, unsigned column) {
    return static_cast<int32_t>(s.intAt(column));
}

// The names a catalogue query lists in its one column.
Result<std::set<std::string>> namesOf(fb::Connection& connection, const char* sql) {
    // A set, so names listed twice collapse. A failing query hands back its own error, and the
    // caller then stops.
    std::set<std::string> names;
    if (Status r =
            connection.query(sql, [&](const fb::Statement& s) { names.insert(s.textAt(0)); });
        !r)
        return r.error();
    return names;
}

} // namespace

// Creates only the missing tables, so the data in existing tables is left untouched. The column
// step runs after the creation, because the CREATE of QV_RACE_RUNNER lacks RATING, ODDS and
// CHANCE: a freshly created runner table always gets them from the ALTERs. The first failure stops
// the work and returns its error.
Status ensureTables(fb::Connection& connection) {
    auto existing = namesOf(connection, kExistingTables);
    if (!existing)
        return existing.error();
    for (const TableDefinition& table : kTables)
        if (!existing->count(table.name))
            if (Status s = connection.executeImmediate(table.create); !s)
                return s.error();

    auto columns = namesOf(connection, kRunnerColumns);
    if (!columns)
        return columns.error();
    for (const char* column : kRunnerChanceColumns)
        if (!columns->count(column))
            if (Status s = connection.executeImmediate(
                    std::string("ALTER TABLE QV_RACE_RUNNER ADD ") + column + " INTEGER");
                !s)
                return s.error();
    return okStatus();
}

// The delete, the upsert and every runner insert run as a single step. If any of them fails, the
// savepoint undoes the whole race, so a race is never left with a partial set of runners.
Status recordRace(RaceTransaction& race, const RecordedRace& recorded) {
    return race.step([&]() -> Status {
        // Binds the race key, parameters 0 to 2, which is shared by all three statements.
        auto key = [&](fb::Statement& s) {
            s.bindInt(0, recorded.ymd);
            s.bindText(1, recorded.venueCode);
            s.bindInt(2, recorded.raceNo);
        };
        if (Status s = race.execute(kDeleteRunners, key); !s)
            return s;
        Status upserted = race.execute(kUpsertRace, [&](fb::Statement& s) {
            key(s);
            s.bindInt(3, recorded.pattern);
            s.bindText(4, joined(recorded.quinella));
            s.bindText(5, joined(recorded.trio));
            s.bindText(6, joined(recorded.trifecta));
        });
        if (!upserted)
            return upserted;
        for (const RecordedRunner& r : recorded.runners) {
            Status inserted = race.execute(kInsertRunner, [&](fb::Statement& s) {
                key(s);
                s.bindInt(3, r.horseNo);
                s.bindInt(4, r.horseCode);
                s.bindInt(5, r.mark);
                s.bindInt(6, r.ratingRank);
                s.bindInt(7, r.oddsRank);
                s.bindInt(8, r.qvRank);
                s.bindInt(9, r.gapHorse ? 1 : 0);
                s.bindInt(10, r.rating);
                s.bindInt(11, r.oddsTenths);
                if (r.chanceMillionths)
                    s.bindInt(12, *r.chanceMillionths);
            });
            if (!inserted)
                return inserted;
        }
        return okStatus();
    });
}

// The merge is prepared in a short transaction of its own and kept in merge_ for later write calls
// on other transactions. ready_ is set only after the prepare and the commit have both succeeded.
Status ResultWriter::prepare(fb::Connection& connection) {
    auto t = connection.begin();
    if (!t)
        return t.error();
    auto s = fb::Statement::prepare(connection, *t, kMergeResult);
    if (!s)
        return s.error();
    if (Status c = t->commit(); !c)
        return c.error();
    merge_ = std::move(s.value());
    ready_ = true;
    return okStatus();
}

Result<int> ResultWriter::write(fb::Transaction& transaction,
                                std::span<const HorseResult> results) {
    // When prepare never succeeded, nothing is written and every result counts as failed.
    if (!ready_)
        return static_cast<int>(results.size());
    int failed = 0;
    for (const HorseResult& r : results) {
        merge_.bindInt(0, r.horseCode);
        merge_.bindInt(1, r.ymd);
        merge_.bindInt(2, r.finishPos);
        merge_.bindInt(3, r.popularity);
        const Status s = merge_.execute(transaction);
        if (s.ok())
            continue;
        // Busy and Network are handed back so the caller can repeat the whole batch. Any other
        // error only increments `failed`.
        switch (s.error().kind) {
        case ErrorKind::Busy:
        case ErrorKind::Network:
            return s.error();
        // Turned into Busy so the caller repeats the batch, and the repeated merge then matches
        // the row that is already there.
        case ErrorKind::Duplicate:
            // Another PC stored this horse and date after the merge looked:
            // the batch again finds it there.
            return Error{ErrorKind::Busy, s.error().message};
        default:
            // A refused statement undoes only itself; the others go on.
            ++failed;
        }
    }
    return failed;
}

// With from = 0 and to = 0 every recorded race is read. Both queries run in one transaction, so
// the runners match the races that were read.
Result<ReviewRecords> readRecords(fb::Connection& connection, int32_t from, int32_t to) {
    auto t = connection.begin(true);
    if (!t)
        return t.error();
    const int32_t last = to == 0 ? kLastDate : to;
    ReviewRecords records;
    std::map<RaceKey, size_t> index;
    {
        auto s = fb::Statement::prepare(connection, *t, kSelectRaces);
        if (!s)
            return s.error();
        s->bindInt(0, from);
        s->bindInt(1, last);
        Status read = s->forEachRow(*t, [&] {
            RecordedRace race;
            race.ymd = intColumn(*s, 0);
            race.venueCode = s->textAt(1);
            race.raceNo = intColumn(*s, 2);
            race.pattern = intColumn(*s, 3);
            race.quinella = split(s->textAt(4));
            race.trio = split(s->textAt(5));
            race.trifecta = split(s->textAt(6));
            // The race's position is its index before push_back, so it equals records.races.size()
            // at this point.
            index.emplace(RaceKey{race.ymd, race.venueCode, race.raceNo}, records.races.size());
            records.races.push_back(std::move(race));
        });
        if (!read)
            return read.error();
    }
    {
        auto s = fb::Statement::prepare(connection, *t, kSelectRunners);
        if (!s)
            return s.error();
        s->bindInt(0, from);
        s->bindInt(1, last);
        Status read = s->forEachRow(*t, [&] {
            auto it = index.find(RaceKey{intColumn(*s, 0), s->textAt(1), intColumn(*s, 2)});
            // A runner whose race row lies outside the range read, or is absent, is dropped.
            if (it == index.end())
                return;
            RecordedRunner r;
            r.horseNo = intColumn(*s, 3);
            r.horseCode = intColumn(*s, 4);
            r.mark = intColumn(*s, 5);
            r.ratingRank = intColumn(*s, 6);
            r.oddsRank = intColumn(*s, 7);
            r.qvRank = intColumn(*s, 8);
            r.gapHorse = intColumn(*s, 9) != 0;
            // A non-NULL FINISH_POS means a result row was joined. The result's date is the
            // runner's race date (column 0).
            if (!s->isNull(10))
                r.result = HorseResult{r.horseCode, intColumn(*s, 0), intColumn(*s, 10),
                                       intColumn(*s, 11)};
            // Runners recorded before the chance columns came hold NULL there.
            r.rating = s->isNull(12) ? 0 : intColumn(*s, 12);
            r.oddsTenths = s->isNull(13) ? 0 : intColumn(*s, 13);
            if (!s->isNull(14))
                r.chanceMillionths = intColumn(*s, 14);
            records.races[it->second].runners.push_back(std::move(r));
        });
        if (!read)
            return read.error();
    }
    if (Status c = t->commit(); !c)
        return c.error();
    // Read in the table's own order (cheaper than walking its key); each
    // race's runners go in horse-number order here.
    for (RecordedRace& race : records.races)
        std::sort(
            race.runners.begin(), race.runners.end(),
            [](const RecordedRunner& a, const RecordedRunner& b) { return a.horseNo < b.horseNo; });
    return records;
}

// Runs in its own transaction, committed here. A model with the same `through` date replaces the
// stored one.
Status storeModel(fb::Connection& connection, const engine::WinModel& model) {
    auto t = connection.begin();
    if (!t)
        return t.error();
    auto s = fb::Statement::prepare(connection, *t, kUpsertModel);
    if (!s)
        return s.error();
    s->bindInt(0, model.through);
    s->bindInt(1, model.races);
    s->bindText(2, exactText(model.ratingWeight));
    s->bindText(3, exactText(model.marketWeight));
    s->bindText(4, exactText(model.logLikelihood));
    s->bindText(5, exactText(model.ratingError));
    s->bindText(6, exactText(model.marketError));
    if (Status e = s->execute(*t); !e)
        return e.error();
    return t->commit();
}

// Each row is read in THROUGH_YMD order, and every model read is marked Fitted. If any of a row's
// five texts fails to parse, the whole row is left out.
Result<std::vector<engine::WinModel>> readModels(fb::Connection& connection) {
    auto t = connection.begin(true);
    if (!t)
        return t.error();
    auto s = fb::Statement::prepare(connection, *t, kSelectModels);
    if (!s)
        return s.error();
    std::vector<engine::WinModel> models;
    Status read = s->forEachRow(*t, [&] {
        const auto a = doubleOf(s->textAt(2));
        const auto b = doubleOf(s->textAt(3));
        const auto ll = doubleOf(s->textAt(4));
        const auto ae = doubleOf(s->textAt(5));
        const auto be = doubleOf(s->textAt(6));
        // A row whose weights are not numbers is not a model.
        if (!a || !b || !ll || !ae || !be)
            return;
        engine::WinModel m;
        m.kind = engine::WinModel::Kind::Fitted;
        m.through = intColumn(*s, 0);
        m.races = intColumn(*s, 1);
        m.ratingWeight = *a;
        m.marketWeight = *b;
        m.logLikelihood = *ll;
        m.ratingError = *ae;
        m.marketError = *be;
        models.push_back(m);
    });
    if (!read)
        return read.error();
    s->close();
    if (Status c = t->commit(); !c)
        return c.error();
    return models;
}

} // namespace velmar::history::review
