// Several velmar-cli processes writing one history on a Firebird server at
// once, as several PCs of a club do: a database made by exactly one of them,
// one row per horse and date, a server killed amid the writes, a server that
// cannot be reached, and the user of its own that history-server init makes.

#include "bets/gap_data.h"
#include "bets/review_record.h"
#include "data/race_day.h"
#include "firebird_server.h"
#include "history/firebird.h"
#include "history/history_store.h"
#include "support/generated_day.h"
#include "support/program_run.h"
#include "tools/day_files.h"
#include "tools/season.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

namespace velmar::history {
namespace {

namespace fs = std::filesystem;
using testing::argOf;
using testing::ProgramRun;
using testing::RunOptions;

// A small day: the whole of it is what several PCs write at once.
struct Day {
    fs::path home;
    tools::GeneratedDay model;
};

Day makeDay(const fs::path& home, int index, int races = 3) {
    testing::DayOptions o;
    // 40 distinct dates in two months.
    const int month = 1 + index / 20;
    const int dayOfMonth = 1 + index % 20;
    o.date =
        "20260" + std::to_string(month) + (dayOfMonth < 10 ? "0" : "") + std::to_string(dayOfMonth);
    o.races = races;
    o.runners = 8;
    o.seed = 100 + static_cast<std::uint64_t>(index);
    return {home, testing::writeGeneratedDay(home, o).model};
}

// Days of one generated season, each in a home of its own: a horse that runs
// on several of them carries the same past races on each, as real days do
// (days generated apart would each make up other results for the same horse
// and date, and which is kept would depend on the order they are written in).
std::vector<Day> makeDays(const fs::path& root, int count, int races = 3) {
    tools::SeasonOptions o;
    o.from = "20260103";
    o.days = count;
    o.races = races;
    o.runners = 8;
    o.seed = 100;
    tools::SeasonGenerator generator(o);
    std::vector<Day> days;
    while (!generator.done()) {
        tools::SeasonDay d = generator.next();
        const fs::path home = root / ("pc" + std::to_string(days.size()));
        if (Status s = tools::writeDayFiles(home, d.card, tools::Generation::Vd2); !s)
            throw std::runtime_error(s.error().message);
        if (Status s = tools::writeStandardData(home / "Data", d.card, o.seed); !s)
            throw std::runtime_error(s.error().message);
        days.push_back({home, std::move(d.card)});
    }
    return days;
}

// Every stored row of the days' horses, and the review, as sets.
struct Stored {
    std::set<std::tuple<int32_t, int32_t, std::string, int32_t, int32_t, int32_t>> rows;
    std::multiset<std::tuple<int32_t, int32_t>> keys; // (horse, date), once per row
    std::vector<RecordedRace> races;
};

Stored readStored(const HistoryLocation& location, const std::vector<Day>& days) {
    Stored out;
    HistoryStore store;
    Status c = store.connectHistory(location);
    EXPECT_TRUE(c.ok()) << store.lastDatabaseError();
    if (!c.ok())
        return out;
    std::set<int32_t> horses;
    for (const Day& d : days)
        for (const auto& race : d.model.races)
            for (const auto& r : race.runners)
                horses.insert(r.horse.horseCode);
    for (int32_t horse : horses) {
        auto rows = store.fetchHorseHistory(horse);
        EXPECT_TRUE(rows.ok());
        if (!rows.ok())
            continue;
        for (const auto& r : *rows) {
            out.rows.emplace(r.horseCode, r.ymd, r.odds, r.oddsRank, r.rating, r.ratingRank);
            out.keys.emplace(r.horseCode, r.ymd);
        }
    }
    auto review = store.loadReviewRecords();
    EXPECT_TRUE(review.ok());
    if (review.ok())
        out.races = review->races;
    EXPECT_TRUE(store.disconnectHistory().ok());
    return out;
}

// The same days written one after another into an embedded database, as
// velmar-cli gapdata writes each.
Stored writtenInTurn(const fs::path& home, const std::vector<Day>& days) {
    HistoryLocation embedded;
    embedded.home = home;
    {
        HistoryStore store;
        EXPECT_TRUE(store.connectHistory(embedded).ok()) << store.lastDatabaseError();
        for (const Day& d : days) {
            const data::RaceDay day = testing::loadDay(d.home);
            (void)bets::recordDayResults(store, day);
            engine::PredictOptions options;
            options.home = d.home;
            const std::time_t now = std::time(nullptr);
            const std::tm local = *std::localtime(&now);
            options.now = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                           local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec};
            auto r = bets::createGapData(day, home / "gap" / (d.model.date + ".gap"), std::nullopt,
                                         options, &store);
            EXPECT_TRUE(r.ok());
        }
        EXPECT_TRUE(store.disconnectHistory().ok());
    }
    return readStored(embedded, days);
}

// A recorded race as one line a runner, for the message of a difference.
std::string raceText(const RecordedRace& r) {
    std::string out = std::to_string(r.ymd) + " " + r.venueCode + " " + std::to_string(r.raceNo) +
                      "R pattern " + std::to_string(r.pattern) + " tickets " +
                      std::to_string(r.quinella.size()) + "/" + std::to_string(r.trio.size()) +
                      "/" + std::to_string(r.trifecta.size()) + "\n";
    for (const RecordedRunner& x : r.runners) {
        out += "  " + std::to_string(x.horseNo) + " " + std::to_string(x.horseCode) + " mark " +
               std::to_string(x.mark) + " ranks " + std::to_string(x.ratingRank) + "/" +
               std::to_string(x.oddsRank) + "/" + std::to_string(x.qvRank) + " gap " +
               std::to_string(x.gapHorse) + " rating " + std::to_string(x.rating) + " odds " +
               std::to_string(x.oddsTenths) + " chance " +
               (x.chanceMillionths ? std::to_string(*x.chanceMillionths) : "-") + " result " +
               (x.result ? std::to_string(x.result->finishPos) + "/" +
                               std::to_string(x.result->popularity)
                         : "-") +
               "\n";
    }
    return out;
}

void expectEqual(const Stored& shared, const Stored& alone) {
    EXPECT_FALSE(alone.rows.empty());
    EXPECT_EQ(shared.rows, alone.rows);
    EXPECT_EQ(shared.keys, alone.keys);
    ASSERT_EQ(shared.races.size(), alone.races.size());
    for (size_t i = 0; i < alone.races.size(); ++i)
        EXPECT_EQ(raceText(shared.races[i]), raceText(alone.races[i]));
    EXPECT_TRUE(shared.races == alone.races);
}

class SharedHistory : public testing::FirebirdServerTest {
  protected:
    RunOptions env(const std::string& db) {
        RunOptions o;
        o.set("VELMAR_HISTORY_DB", db).set("VELMAR_HISTORY_PASSWORD", password);
        return o;
    }

    HistoryLocation server(const std::string& db) {
        HistoryLocation l;
        l.server = db;
        l.password = password;
        return l;
    }

    // Each client writes its days in turn; the clients run at once.
    std::vector<std::vector<ProgramRun>> runClients(const std::vector<std::vector<fs::path>>& homes,
                                                    const RunOptions& options,
                                                    std::vector<std::string> extra = {}) {
        std::vector<std::vector<ProgramRun>> runs(homes.size());
        std::vector<std::thread> clients;
        for (size_t c = 0; c < homes.size(); ++c)
            clients.emplace_back([&, c] {
                for (const fs::path& home : homes[c]) {
                    std::vector<std::string> args{"gapdata", "--home", argOf(home)};
                    args.insert(args.end(), extra.begin(), extra.end());
                    runs[c].push_back(testing::runCli(args, options));
                }
            });
        for (auto& t : clients)
            t.join();
        return runs;
    }
};

TEST_F(SharedHistory, EightClientsOfFiveDaysOnANewDatabaseStoreWhatTheDaysWrittenInTurnStore) {
    const auto days = makeDays(dir.path() / "days", 40);
    std::vector<std::vector<fs::path>> homes(8);
    for (size_t i = 0; i < days.size(); ++i)
        homes[i % 8].push_back(days[i].home);
    const std::string db = location("SHARED.FDB");

    for (const auto& client : runClients(homes, env(db)))
        for (const ProgramRun& run : client) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(run.err, "");
        }
    expectEqual(readStored(server(db), days), writtenInTurn(dir.path() / "alone", days));
}

TEST_F(SharedHistory, TwoClientsOfTheSameDayStoreOneRowPerHorseAndDate) {
    // Two PCs with the same day, and the same day again on the second.
    const Day first = makeDay(dir.path() / "pc1", 7, 6);
    fs::copy(first.home, dir.path() / "pc2", fs::copy_options::recursive);
    const std::string db = location("SAME.FDB");
    for (const auto& client : runClients({{first.home}, {dir.path() / "pc2"}}, env(db)))
        EXPECT_EQ(client.front().exitCode, 0) << client.front().err;
    const Stored once = readStored(server(db), {first});
    ASSERT_FALSE(once.keys.empty());
    for (const auto& key : once.keys)
        EXPECT_EQ(once.keys.count(key), 1u) << std::get<0>(key) << " " << std::get<1>(key);

    ProgramRun again =
        testing::runCli({"gapdata", "--force", "--home", argOf(first.home)}, env(db));
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("履歴 0 行を保存しました"), std::string::npos) << again.out;
    EXPECT_EQ(readStored(server(db), {first}).keys, once.keys);
}

TEST_F(SharedHistory, AServerKilledAmidTheWritesLeavesNoHalfRaceAndARerunCompletes) {
    if (!ownServer)
        GTEST_SKIP() << "the server on 127.0.0.1:3050 is not the test's own";
    // Two days a client: the kill comes while the first race of the first day
    // is new, so that client still has a day and more to write.
    const auto days = makeDays(dir.path() / "days", 8, 12);
    const std::vector<std::vector<fs::path>> homes{{days[0].home, days[4].home},
                                                   {days[1].home, days[5].home},
                                                   {days[2].home, days[6].home},
                                                   {days[3].home, days[7].home}};
    const std::string db = location("KILLED.FDB");
    // The watcher's connection is there before the clients start: a connection
    // made anew for each look would see the first race late.
    HistoryStore watcher;
    ASSERT_TRUE(watcher.connectHistory(server(db)).ok()) << watcher.lastDatabaseError();
    RunOptions options = env(db);
    options.set("VELMAR_HISTORY_RETRY_SECONDS", "2");
    std::vector<std::vector<ProgramRun>> runs;
    std::thread clients([&] { runs = runClients(homes, options); });
    // Killed once the first race is committed.
    const int32_t watched = days[0].model.races[0].runners[0].horse.horseCode;
    bool seen = false;
    for (int i = 0; i < 6000 && !seen; ++i) {
        auto rows = watcher.fetchHorseHistory(watched);
        seen = rows.ok() && !rows->empty();
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    FirebirdServerTest::server.kill();
    clients.join();
    EXPECT_TRUE(seen) << "the first race was never committed";
    // Every run either finished before the kill or says what it lost; the
    // first day's client had its second day still to write.
    for (const auto& client : runs)
        for (const ProgramRun& run : client) {
            if (run.exitCode == 0)
                continue;
            EXPECT_EQ(run.exitCode, 3) << run.err;
            EXPECT_NE(run.err.find("履歴データベースのサーバー localhost に接続できません"),
                      std::string::npos)
                << run.err;
            EXPECT_NE(run.err.find("velmar-cli gapdata --force"), std::string::npos) << run.err;
        }
    EXPECT_NE(runs.front().back().exitCode, 0) << runs.front().back().out;

    ASSERT_EQ(startServer(), "");
    const Stored killed = readStored(server(db), days);
    // Each race's rows are all there or none: count the stored runners per race.
    for (const Day& d : days)
        for (const auto& race : d.model.races) {
            size_t stored = 0;
            for (const auto& r : race.runners)
                stored += killed.keys.count({r.horse.horseCode, std::stoi(d.model.date)});
            EXPECT_TRUE(stored == 0 || stored == race.runners.size())
                << d.model.date << " " << stored;
        }

    for (const auto& client : runClients(homes, options, {"--force"}))
        for (const ProgramRun& run : client)
            EXPECT_EQ(run.exitCode, 0) << run.err;
    expectEqual(readStored(server(db), days), writtenInTurn(dir.path() / "alone", days));
}

TEST_F(SharedHistory, TheUserOfInitWritesTheHistoryButCannotChangeTablesOrReadOtherDatabases) {
    const std::string db = location("CLUB.FDB");
    ProgramRun init =
        testing::runCli({"history-server", "init", "--db", db}, RunOptions{password + "\n"});
    ASSERT_EQ(init.exitCode, 0) << init.err;
    EXPECT_NE(init.out.find("履歴データベースのサーバー: " + db + "\n"), std::string::npos);
    EXPECT_NE(init.out.find("ユーザー: VELMAR\n"), std::string::npos) << init.out;
    const auto at = init.out.find("パスワード: ");
    ASSERT_NE(at, std::string::npos);
    const std::string velmarPassword = init.out.substr(at + std::string("パスワード: ").size(), 16);
    EXPECT_EQ(init.out.find(password), std::string::npos) << "the SYSDBA password is shown";

    // Another database on the server, with a table of its own.
    {
        fb::ConnectParams admin;
        admin.location = location("OTHER.FDB");
        admin.password = password;
        auto other = fb::Connection::create(admin);
        ASSERT_TRUE(other.ok()) << other.error().message;
        ASSERT_TRUE((*other)->executeImmediate("CREATE TABLE SECRET (X INTEGER)").ok());
    }

    const Day day = makeDay(dir.path() / "pc", 3);
    RunOptions asVelmar;
    asVelmar.set("VELMAR_HISTORY_PASSWORD", velmarPassword);
    ProgramRun written = testing::runCli(
        {"gapdata", "--home", argOf(day.home), "--db", db, "--db-user", "VELMAR"}, asVelmar);
    EXPECT_EQ(written.exitCode, 0) << written.err;
    HistoryLocation velmar = server(db);
    velmar.user = "VELMAR";
    velmar.password = velmarPassword;
    EXPECT_FALSE(readStored(velmar, {day}).rows.empty());

    fb::ConnectParams user;
    user.location = db;
    user.user = "VELMAR";
    user.password = velmarPassword;
    auto c = fb::Connection::attach(user);
    ASSERT_TRUE(c.ok()) << c.error().message;
    for (const char* change :
         {"DROP TABLE QV_DB", "ALTER TABLE QV_DB ADD X INTEGER", "DROP TABLE QV_RESULT",
          "DROP INDEX QV_DB_KEY", "CREATE TABLE QV_MINE (X INTEGER)"})
        EXPECT_FALSE((*c)->executeImmediate(change).ok()) << change;
    fb::ConnectParams elsewhere = user;
    elsewhere.location = location("OTHER.FDB");
    auto o = fb::Connection::attach(elsewhere);
    // Attaching may be allowed; reading or changing its table is not.
    if (o.ok()) {
        auto t = (*o)->begin();
        ASSERT_TRUE(t.ok());
        auto read = fb::Statement::prepare(**o, *t, "SELECT X FROM SECRET");
        EXPECT_FALSE(read.ok() && read->forEachRow(*t, [] {}).ok());
        EXPECT_FALSE((*o)->execute(*t, "DELETE FROM SECRET").ok());
    }
}

// No server needed: nothing listens on port 1 of the loopback address.
TEST(SharedHistoryUnreachable, AClosedPortIsToldAndTheFilesAreMadeWithTheirOwnStatus) {
    testing::TempDir home("velmar-unreachable");
    const Day day = makeDay(home.path(), 0);
    ProgramRun r = testing::runCli(
        {"gapdata", "--home", argOf(home.path()), "--db", "127.0.0.1/1:/srv/velmar/QV.FDB"});
    EXPECT_EQ(r.exitCode, 3) << r.err << r.out;
    EXPECT_EQ(r.err.rfind(serverUnreachableMessage("127.0.0.1") + "\n", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("履歴は保存していません"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(*data::gapFile(home.path(), testing::loadDay(home.path()))));
}

} // namespace
} // namespace velmar::history
