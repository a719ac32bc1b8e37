// Header clicks on the race shown: the sort codes in turn, the rows in the
// new order with their own cells, the marker and status text, the sort kept
// for the next race.

#include "session_fixture.h"

#include "present/race_grid.h"

#include <functional>
#include <numeric>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

std::vector<int> rowHorses(const Session& s) {
    std::vector<int> horses;
    for (const present::GridRow& row : present::mainGrid(*s.prediction()).rows) {
        horses.push_back(row.horse);
    }
    return horses;
}

using C = engine::Column;
using S = engine::SortCode;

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
    C column;
    S code;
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
    const int n = int(s.prediction()->runners.size());
    std::vector<int> horseOrder(static_cast<size_t>(n));
    std::iota(horseOrder.begin(), horseOrder.end(), 1);
    ASSERT_EQ(rowHorses(s), horseOrder);

    const Click clicks[] = {
        // O: O index descending (ties in horse order), then odds ascending, then horse order.
        {C::OIndex, S::OIndex, "O指数でソート", 8, false, true, byOIndexDescending},
        {C::OIndex, S::Odds, "オッズでソート", 8, true, true, nullptr},
        {C::OIndex, S::Horse, "", 1, true, true, byHorse},
        {C::QvIndex, S::QvIndex, "QV指数でソート", 10, false, true, byQvDescending},
        // Past-race columns do nothing.
        {C::SecondLastRace, S::QvIndex, "QV指数でソート", 10, false, false, byQvDescending},
        {C::ThirdLastRace, S::QvIndex, "QV指数でソート", 10, false, false, byQvDescending},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE("column " + std::to_string(int(c.column)) + " to code " +
                     std::to_string(int(c.code)));
        s.headerClick(c.column);
        EXPECT_EQ(observer.take(), c.sorts ? Events{"rowsSorted"} : Events{});
        EXPECT_EQ(s.sortCode(), c.code);
        const present::MainGrid g = present::mainGrid(*s.prediction());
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
            const present::GridRow& row = g.rows[r];
            EXPECT_EQ(row.cells[1].text, present::horseCell(row.horse));
            EXPECT_EQ(row, present::gridRow(*s.prediction(), row.horse));
        }
    }
    // The horse order again, from the horse column.
    s.headerClick(C::Horse);
    EXPECT_EQ(rowHorses(s), horseOrder);
    EXPECT_EQ(s.sortCode(), S::Horse);
    s.headerClick(C::QvIndex);
    observer.take();

    // The sort stays for the next race, shown descending.
    EXPECT_EQ(s.nextRace(), Feedback{});
    EXPECT_EQ(s.sortCode(), S::QvIndex);
    const present::MainGrid g = present::mainGrid(*s.prediction());
    EXPECT_EQ(g.sortMarkerColumn, 10);
    EXPECT_FALSE(g.sortAscending);
    EXPECT_EQ(g.sortStatusText, "QV指数でソート");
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
    s.headerClick(C::Mark);
    EXPECT_EQ(s.sortCode(), S::Horse);
    EXPECT_EQ(observer.take(), Events{"raceShown " + std::to_string(unrated)});
    s.predictRace(rated);
    s.headerClick(C::Mark);
    EXPECT_EQ(s.sortCode(), S::Mark);
    EXPECT_EQ(present::mainGrid(*s.prediction()).sortStatusText, "印でソート");
    EXPECT_EQ(observer.take(), (Events{"raceShown " + std::to_string(rated), "rowsSorted"}));
}

} // namespace
} // namespace velmar::session::test
