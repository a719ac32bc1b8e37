// Header clicks on the race shown: the sort codes in turn, the rows in the
// new order with their own cells, the marker and status text, the sort kept
// for the next race.

#include "session_fixture.h"

#include "engine/main_grid.h"

#include <functional>
#include <numeric>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

std::vector<int> rowHorses(const Session& s) {
    std::vector<int> horses;
    for (const engine::GridRow& row : s.prediction()->grid.rows) {
        horses.push_back(row.horse);
    }
    return horses;
}

// The runner of horse h.
const engine::RunnerRecord& runner(const Session& s, int h) {
    return s.prediction()->runners[size_t(h - 1)];
}

// True when `a` may stand before `b`.
using Order = std::function<bool(const Session&, int a, int b)>;

bool byHorse(const Session&, int a, int b) {
    return a < b;
}
bool byOIndexDescending(const Session& s, int a, int b) {
    const int x = runner(s, a).oIndex, y = runner(s, b).oIndex;
    return x > y || (x == y && a < b);
}
bool byQvDescending(const Session& s, int a, int b) {
    return runner(s, a).qvIndex >= runner(s, b).qvIndex;
}

struct Click {
    int column;
    int code;
    const char* status;
    int marker;
    bool ascending;
    bool sorts; // the click changed the order (rowsSorted)
    Order order;
};

TEST_F(SessionTest, HeaderClicksWalkTheSortCodes) {
    writeDay(home(), "20261213", 2, 14);
    Session& s = start();
    ASSERT_TRUE(s.prediction()->hasRatings && s.prediction()->hasOdds);
    const int n = int(s.prediction()->grid.rows.size());
    std::vector<int> horseOrder(static_cast<size_t>(n));
    std::iota(horseOrder.begin(), horseOrder.end(), 1);
    ASSERT_EQ(rowHorses(s), horseOrder);

    const Click clicks[] = {
        // O: O index descending (ties in horse order), then odds ascending, then horse order.
        {8, 8, "O指数でソート", 8, false, true, byOIndexDescending},
        {8, 88, "オッズでソート", 8, true, true, nullptr},
        {8, 1, "", 1, true, true, byHorse},
        {10, 10, "QV指数でソート", 10, false, true, byQvDescending},
        // Past-race columns do nothing.
        {4, 10, "QV指数でソート", 10, false, false, byQvDescending},
        {3, 10, "QV指数でソート", 10, false, false, byQvDescending},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE("column " + std::to_string(c.column) + " to code " + std::to_string(c.code));
        s.headerClick(c.column);
        EXPECT_EQ(observer.take(), c.sorts ? Events{"rowsSorted"} : Events{});
        EXPECT_EQ(s.sortCode(), c.code);
        const engine::MainGrid& g = s.prediction()->grid;
        EXPECT_EQ(g.sortStatusText, c.status);
        EXPECT_EQ(g.sortMarkerColumn, c.marker);
        EXPECT_EQ(g.sortAscending, c.ascending);
        const std::vector<int> rows = rowHorses(s);
        if (c.order) {
            for (size_t i = 1; i < rows.size(); ++i) {
                EXPECT_TRUE(c.order(s, rows[i - 1], rows[i])) << "rows " << i - 1 << ", " << i;
            }
        }
        // Every row keeps its own cells and colours when it moves.
        for (size_t r = 0; r < rows.size(); ++r) {
            const engine::GridRow& row = g.rows[r];
            EXPECT_EQ(row.cells[1].text, engine::horseCell(row.horse));
            EXPECT_EQ(s.prediction()->sortRows[r][0], std::to_string(row.horse));
        }
    }
    // The horse order again, from the horse column.
    s.headerClick(1);
    EXPECT_EQ(rowHorses(s), horseOrder);
    EXPECT_EQ(s.sortCode(), 1);
    s.headerClick(10);
    observer.take();

    // The sort stays for the next race, shown descending.
    EXPECT_EQ(s.nextRace(), Feedback{});
    EXPECT_EQ(s.sortCode(), 10);
    EXPECT_EQ(s.prediction()->grid.sortMarkerColumn, 10);
    EXPECT_FALSE(s.prediction()->grid.sortAscending);
    EXPECT_EQ(s.prediction()->grid.sortStatusText, "QV指数でソート");
    const std::vector<int> next = rowHorses(s);
    for (size_t i = 1; i < next.size(); ++i) {
        EXPECT_TRUE(byQvDescending(s, next[i - 1], next[i]));
    }
}

TEST_F(SessionTest, MarkColumnSortsOnlyWithRatedFavourites) {
    writeDay(home(), "20261213", 12, 0, 11);
    Session& s = start();
    int rated = -1, unrated = -1;
    for (int k = 0; k < s.day().raceCount; ++k) {
        s.predictRace(k);
        (s.prediction()->favouritesRated ? rated : unrated) = k;
    }
    observer.take();
    ASSERT_GE(rated, 0);
    ASSERT_GE(unrated, 0) << "the generated day has a race without rated favourites";
    s.predictRace(unrated);
    s.headerClick(11);
    EXPECT_EQ(s.sortCode(), 1);
    EXPECT_EQ(observer.take(), Events{"raceShown " + std::to_string(unrated)});
    s.predictRace(rated);
    s.headerClick(11);
    EXPECT_EQ(s.sortCode(), 11);
    EXPECT_EQ(s.prediction()->grid.sortStatusText, "印でソート");
    EXPECT_EQ(observer.take(), (Events{"raceShown " + std::to_string(rated), "rowsSorted"}));
}

} // namespace
} // namespace velmar::session::test
