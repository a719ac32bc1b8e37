// The history store through a Firebird server on the loopback address: the
// test starts the server binary itself as the firebird user, stores and reads
// through "localhost:/abs/path", and stops the server again.

#include "firebird_server.h"
#include "history/history_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::history {
namespace {

using HistoryServer = testing::FirebirdServerTest;

TEST_F(HistoryServer, StoresAndReadsThroughALoopbackServer) {
    HistoryLocation location;
    location.server = this->location("QV.FDB");
    location.password = password;

    const std::vector<engine::HistoryRow> race = {{2020101, 20240616, "3.5", 1, 553, 2},
                                                  {2020102, 20240616, "/", 0, 0, 0},
                                                  {2020103, 20240616, "18.4", 2, 612, 1}};
    {
        HistoryStore store;
        // The file does not exist yet: the server creates it.
        Status c = store.connectHistory(location);
        if (!ownServer && !c.ok())
            GTEST_SKIP() << "127.0.0.1:3050 is taken by a server that refuses us: "
                         << store.lastDatabaseError();
        ASSERT_TRUE(c.ok()) << store.lastDatabaseError();
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "QV.FDB"));
        StoreReport report = store.storeRaceHistory(race);
        EXPECT_EQ(report.stored, 3);
        EXPECT_EQ(report.failed, 0);
        ASSERT_TRUE(store.disconnectHistory().ok());
    }
    {
        HistoryStore store;
        ASSERT_TRUE(store.connectHistory(location).ok()) << store.lastDatabaseError();
        // The same race again: refused silently, one row per horse and date.
        StoreReport again = store.storeRaceHistory(race);
        EXPECT_TRUE(again.committed);
        EXPECT_EQ(again.stored, 0);
        EXPECT_EQ(again.duplicates, 3);
        EXPECT_EQ(again.failed, 0);
        EXPECT_EQ(store.racesNotStored(), 0);
        for (const auto& r : race) {
            auto rows = store.fetchHorseHistory(r.horseCode);
            ASSERT_TRUE(rows.ok());
            EXPECT_EQ(*rows, std::vector<engine::HistoryRow>{r});
        }
        ASSERT_TRUE(store.disconnectHistory().ok());
    }
    {
        // A wrong password is a refused connection, and creates nothing.
        HistoryLocation wrong = location;
        wrong.password = "not-" + password;
        wrong.server = this->location("OTHER.FDB");
        HistoryStore store;
        Status c = store.connectHistory(wrong);
        ASSERT_FALSE(c.ok());
        EXPECT_EQ(c.error().message, kConnectFailedMessage);
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "OTHER.FDB"));
    }
}

TEST(HistoryServerUnreachable, AClosedPortIsToldByHostAndNotAsAFileInUse) {
    // Nothing listens on port 1 of the loopback address.
    const struct {
        const char* server;
        const char* host;
    } cases[] = {{"127.0.0.1/1:/srv/velmar/QV.FDB", "127.0.0.1"},
                 {"localhost/1:/srv/velmar/QV.FDB", "localhost"}};
    for (const auto& c : cases) {
        HistoryStore store;
        HistoryLocation l;
        l.server = c.server;
        Status s = store.connectHistory(l);
        ASSERT_FALSE(s.ok()) << c.server;
        EXPECT_EQ(s.error().kind, ErrorKind::Network);
        EXPECT_EQ(s.error().message, serverUnreachableMessage(c.host));
        EXPECT_FALSE(store.connected());
        // Nothing is written, and nothing is waited for.
        EXPECT_FALSE(
            store.storeRaceHistory(std::vector<engine::HistoryRow>{{1, 20240616, "3.5", 1, 553, 2}})
                .committed);
    }
}

} // namespace
} // namespace velmar::history
