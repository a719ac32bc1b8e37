// predictRace over whole race days built in code.

#include "engine_fixtures.h"

#include "engine/grid_sort.h"
#include "engine/prediction.h"
#include "engine/running_style.h"
#include "engine/standard_data.h"
#include "present/newsletter_grid.h"
#include "present/race_grid.h"

#include <gtest/gtest.h>

#include <random>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;
using present::GridRow;

namespace {

// The same eight runners as the index tests' worked example, with ratings and odds keys as the
// text the loader reads. Horse 5 (565) is rated above horse 4 (560), so the R order is 1, 2, 3, 5,
// 4 and not plain horse order.
RaceRow workedExample() {
    return raceOf({"600", "590", "570", "560", "565", "540", "530", "520"},
                  {"00025", "00040", "00055", "00080", "00120", "00150", "00300", "00450"});
}

// A fixed clock keeps the race date and the month gaps to past races the same on every run. For
// example, the default past race of 2006-11-26 is under a month before it. An unreadable past-race
// date also falls back to this value.
PredictOptions options() {
    PredictOptions o;
    o.now = DateTime{2006, 12, 24, 36000};
    return o;
}

// On failure this records a failed expectation with the error text and returns an empty
// Prediction, so the test goes on. Size checks such as the ASSERT in the first test then stop it.
Prediction predicted(const data::RaceDay& day, int k, const PredictOptions& o = options()) {
    auto p = predictRace(day, k, o);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().message);
    return p.ok() ? *p : Prediction{};
}

// Horse numbers in the order mainGrid lays out its rows. That order follows the prediction's
// current sort.
std::vector<int32_t> rowHorses(const Prediction& p) {
    std::vector<int32_t> h;
    for (const GridRow& r : present::mainGrid(p).rows)
        h.push_back(r.horse);
    return h;
}

const std::string centred = "<BR><P ALIGN=\"center\">";

} // namespace

// With no sort code, the grid rows stay in horse order.
TEST(Predict, WorkedExampleFillsTheGrid) {
    const data::RaceDay day = makeDay({workedExample()});
    const Prediction p = predicted(day, 0);
    ASSERT_EQ(p.runners.size(), 8u);
    EXPECT_EQ(p.racePattern, RacePattern::Favourite);
    EXPECT_TRUE(p.betsShown);
    const present::MainGrid grid = present::mainGrid(p);
    EXPECT_EQ(grid.headers[2], "馬　名");
    EXPECT_EQ(grid.headerHints[8], "O指数⇒オッズでソート");
    EXPECT_EQ(rowHorses(p), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const GridRow& row4 = grid.rows[3];
    // Horse 4 is index 3, and raceOf puts it in frame 3/2+1 = 2, so its frame cell reads 2.
    EXPECT_EQ(row4.cells[0].text, centred + "2</P>");
    EXPECT_EQ(row4.cells[0].background, "#000000");
    EXPECT_EQ(row4.cells[1].text, centred + "4</P>");
    // The first line comes from the defaults: sex "0" and age "03" give 牡3歳. Weight 570 prints as
    // 57.0, followed by the jockey.
    EXPECT_EQ(row4.cells[2].text,
              "牡3歳<BR><font color=\"#0000FF\"><A HREF=\"4\">ホース4</A></font>"
              "<BR>57.0 武豊");
    // R index 35 with rating 560 shown as 56.0. The next cell shows rank 5, because horse 5 at 565
    // outranks it.
    EXPECT_EQ(row4.cells[6].text, centred + "35</FONT><BR>(56.0)</P>");
    EXPECT_EQ(row4.cells[7].text, centred + "5位</P>");
    // O index 40 with odds key 00080 shown as 8.0.
    EXPECT_EQ(row4.cells[8].text,
              centred + "<FONT COLOR=\"#FF0000\"><B>40</B></FONT><BR>(8.0)</P>");
    // QV 75 is the R index 35 plus the O index 40.
    EXPECT_EQ(row4.cells[10].text, centred + "<FONT COLOR=\"#006699\"><B>75</B></FONT></P>");
    // Horses 4 and 5 tie on QV 75, and horse 4 has the lower odds key, so it is marked first of
    // the two. Horse 7 falls outside the six marks and its cell stays empty.
    EXPECT_EQ(row4.cells[11].text, centred + "△</P>");
    EXPECT_EQ(grid.rows[6].cells[11].text, "");
    // This is horse 4's row of sort keys: horse, weight, rating, ranks, indices and odds.
    EXPECT_EQ(p.sortTable[3], (SortKeys{4, 7, 570, 560, 5, 35, 80, 4, 40, 75}));
    EXPECT_EQ(p.tickets.quinella.front(), "010200");
    // Built from the fixture defaults of sex "0", age "03" and coat "03".
    EXPECT_EQ(p.runnerHintText[0], "牡3   鹿毛  ");
    EXPECT_EQ(p.titleText1, day.texts(0).titleText1);
    for (const RunnerRecord& r : p.runners)
        EXPECT_EQ(r.raceDate, (DateTime{2006, 12, 24}));
}

// Race 1 is predicted before and after race 0, and both results must be equal. So a prediction
// carries nothing over from an earlier call.
TEST(Predict, PredictingTwiceGivesTheSameValue) {
    RaceRow a = workedExample();
    // Race b has a scratched horse and an unrated one. Its own race number keeps it apart from
    // race a.
    RaceRow b = raceOf({"550", "560", "0"}, {"00030", "    /", "00050"});
    b.raceNo = "12";
    const data::RaceDay day = makeDay({a, b});
    const Prediction first = predicted(day, 1);
    const Prediction other = predicted(day, 0);
    const Prediction again = predicted(day, 1);
    EXPECT_EQ(first, again);
    // firstRunner and lastRunner index the day's runner lines inclusively. Race 1's three runners
    // follow race 0's eight, at 8 to 10.
    EXPECT_EQ(first.firstRunner, 8);
    EXPECT_EQ(first.lastRunner, 10);
    EXPECT_EQ(first.runners.size(), 3u);
    EXPECT_NE(first, other);
}

TEST(Predict, RaceWithoutRunners) {
    RaceRow empty;
    empty.runnerCount = "00";
    const data::RaceDay day = makeDay({empty, workedExample()});
    const Prediction p = predicted(day, 0);
    EXPECT_TRUE(p.runners.empty());
    EXPECT_TRUE(p.sortTable.empty());
    EXPECT_EQ(p.racePattern, RacePattern::None);
    EXPECT_EQ(p.markedHorses, (std::array<int32_t, 6>{}));
    EXPECT_FALSE(p.betsShown);
    EXPECT_EQ(predicted(day, 1).firstRunner, 0);
}

// The bad weight belongs to the third runner. The error names the race, the horse number "3番", the
// horse name, the field and the raw text.
TEST(Predict, StrictConversionsNameRaceHorseAndField) {
    RaceRow bad = workedExample();
    bad.runners[2].weight = "5a0";
    bad.runners[2].name = "ワルイホース";
    auto p = predictRace(makeDay({bad}), 0, options());
    ASSERT_FALSE(p.ok());
    EXPECT_NE(p.error().message.find("中山11R"), std::string::npos) << p.error().message;
    EXPECT_NE(p.error().message.find("3番"), std::string::npos);
    EXPECT_NE(p.error().message.find("ワルイホース"), std::string::npos);
    EXPECT_NE(p.error().message.find("WeightCarried"), std::string::npos);
    EXPECT_NE(p.error().message.find("5a0"), std::string::npos);

    // A count that is not a number stops this race and every later one.
    RaceRow first = workedExample();
    first.runnerCount = "0x";
    const data::RaceDay day = makeDay({first, workedExample()});
    for (int k : {0, 1}) {
        auto q = predictRace(day, k, options());
        ASSERT_FALSE(q.ok()) << k;
        EXPECT_NE(q.error().message.find("出走頭数「0x」"), std::string::npos) << q.error().message;
    }
    // Race indexes outside the day, here 2 and -1, fail instead of reading past it.
    EXPECT_FALSE(predictRace(day, 2, options()).ok());
    EXPECT_FALSE(predictRace(day, -1, options()).ok());
}

TEST(Predict, ScratchedHorseShowsCancelledInBothIndexCells) {
    RaceRow r = workedExample();
    // "    /" is the scratched form of the odds key.
    r.runners[1].odds = "    /";
    const Prediction p = predicted(makeDay({r}), 0);
    EXPECT_EQ(p.runners[1].oddsText, "/");
    // The scratched runner sorts last of eight by odds. Its sort key becomes 99999, as in the
    // index tests.
    EXPECT_EQ(p.runners[1].oddsRank, 8);
    const GridRow row = present::gridRow(p, 2);
    EXPECT_NE(row.cells[6].text.find("(取消)"), std::string::npos);
    EXPECT_NE(row.cells[8].text.find("(取消)"), std::string::npos);
    EXPECT_EQ(p.sortTable[1].odds, 99999);
}

// In every case the bets are held back and the marks and tickets are cleared. Only the no-odds
// case also loses the pattern.
TEST(Predict, RacesWithoutBets) {
    struct Case {
        const char* what;
        RaceRow race;
        RacePattern pattern;
    };
    RaceRow noOdds = workedExample();
    noOdds.withOdds = false;
    RaceRow debut = workedExample();
    // Class code 00001 is the 新馬 case.
    debut.classCode = "00001";
    RaceRow withheld = workedExample();
    withheld.withheld = "1";
    RaceRow unratedFavourite = workedExample();
    // Horse 6's odds key 00150 is the sixth lowest, so the unrated runner sits among the six
    // favourites.
    unratedFavourite.runners[5].rating = "000";
    const std::vector<Case> cases = {
        {"no odds", noOdds, RacePattern::None},
        {"新馬", debut, RacePattern::Favourite},
        {"withheld", withheld, RacePattern::Favourite},
        {"unrated among the six favourites", unratedFavourite, RacePattern::Favourite}};
    for (const Case& c : cases) {
        const Prediction p = predicted(makeDay({c.race}), 0);
        EXPECT_EQ(p.racePattern, c.pattern) << c.what;
        EXPECT_FALSE(p.betsShown) << c.what;
        EXPECT_EQ(p.markedHorses, (std::array<int32_t, 6>{})) << c.what;
        for (const std::string& t : p.tickets.quinella)
            EXPECT_EQ(t, "000000") << c.what;
        for (const GridRow& row : present::mainGrid(p).rows)
            EXPECT_EQ(row.cells[11].text, "") << c.what;
    }
    // Without odds, the odds and index columns 6 to 10 are all blank.
    const Prediction p = predicted(makeDay({noOdds}), 0);
    for (const GridRow& row : present::mainGrid(p).rows)
        for (int c = 6; c <= 10; ++c)
            EXPECT_EQ(row.cells[c].text, "");
    EXPECT_EQ(p.sortTable[0], (SortKeys{1, 0, 570, 0, 0, 0, 0, 0, 0, 0}));
    // As in the index tests, a day without odds gives every runner odds rank 1 and the text "0.0".
    EXPECT_EQ(p.runners[4].oddsRank, 1);
    EXPECT_EQ(p.runners[4].oddsText, "0.0");
}

// The ratings fall from 695 and the odds keys rise from 00110, so horse h is h-th in both orders.
TEST(Predict, TwentyRunnersScoreNothingBeyondEighteen) {
    std::vector<std::string> ratings, odds;
    for (int h = 1; h <= 20; ++h) {
        ratings.push_back(std::to_string(700 - 5 * h));
        odds.push_back("00" + std::to_string(100 + 10 * h));
    }
    const Prediction p = predicted(makeDay({raceOf(ratings, odds)}), 0);
    ASSERT_EQ(p.sortTable.size(), 20u);
    EXPECT_EQ(p.runners[19].qvIndex, 0);
    // Horse 18 scores 3 for its R position and 3 for its O position. Horse 20 scores nothing.
    EXPECT_EQ(p.runners[17].qvIndex, 6);
    // Odds beyond horse 18 lie past column 251 and are read all the same.
    EXPECT_EQ(p.runners[19].oddsText, "30.0");
}

// Horse 1 gets three dated past races. Horse 2 gets an undated race and a row with no race. Horse
// 3 has no past races.
TEST(Predict, PastRacesGiveStyleChangeColoursAndBorders) {
    RaceRow r = workedExample();
    PastRaceRow latest; // 2006-11-26: under a month before the race
    latest.finish = "34";
    latest.corners = {"  ", "  ", "  ", "32"};
    // The last race was 1800 m against today's 1600 m, which gives DistanceChange::Shorter.
    latest.distance = "1800";
    PastRaceRow second;
    second.date = "20060801"; // almost four months before the latest
    second.finish = "01";
    second.corners = {"  ", "  ", "  ", "44"};
    PastRaceRow third;
    third.date = "20060701";
    third.finish = "02";
    third.corners = {"  ", "  ", "  ", "12"};
    r.runners[0].past = {latest, second, third};
    PastRaceRow undated;
    undated.date = "2006 1 1";
    undated.finish = "05";
    undated.corners = {"  ", "  ", "  ", "05"};
    PastRaceRow none;
    none.venue = "81"; // "----": no race
    none.finish = "00";
    none.surface = " ";
    // The unreadable date "2006 1 1" and venue "81" drive the fallback date and the blank grey
    // cell checked below.
    r.runners[1].past = {undated, none};
    const Prediction p = predicted(makeDay({r}), 0);
    const RunnerRecord& h1 = p.runners[0];
    // The abnormal end still counts as run: its corner 32 leaves the slot centred,
    // 44 gives 4 and 12 the second position: B then D.
    EXPECT_EQ(h1.runningStyle, RunningStyle::Closer);
    EXPECT_EQ(h1.distanceChange, DistanceChange::Shorter);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(h1.pastRaces[i].ran) << i;
    EXPECT_EQ(h1.pastRaces[0].finish, 34);
    EXPECT_EQ(h1.pastRaces[1].finish, 1);
    EXPECT_EQ(h1.pastRaces[2].finish, 2);
    const GridRow row = present::gridRow(p, 1);
    // Cells 5, 4 and 3 hold the latest, second and third past races. Finish 34 stays white, finish
    // 1 gets #FFD6D6 and finish 2 gets #FFE3C5.
    EXPECT_EQ(row.cells[5].background, "#FFFFFF");
    EXPECT_EQ(row.cells[4].background, "#FFD6D6");
    EXPECT_EQ(row.cells[3].background, "#FFE3C5");
    EXPECT_EQ(row.cells[5].rightBorderWidth, 0); // 2006-11-26 to 2006-12-24
    EXPECT_EQ(row.cells[4].rightBorderWidth, 2); // 2006-08-01 to 2006-11-26
    EXPECT_EQ(row.cells[4].rightBorderColor, "#C0C0C0");
    EXPECT_EQ(row.cells[3].rightBorderWidth, 0); // one month
    EXPECT_NE(row.cells[5].text.find("34着"), std::string::npos);

    const RunnerRecord& h2 = p.runners[1];
    // An unreadable past-race date takes the options' clock.
    EXPECT_EQ(h2.pastRaces[0].date, options().now);
    // Horse 2's style comes from its one undated race, with finish 05 and corner 05.
    EXPECT_EQ(h2.runningStyle, RunningStyle::Closer);
    const GridRow row2 = present::gridRow(p, 2);
    EXPECT_EQ(row2.cells[4].text, "");
    EXPECT_EQ(row2.cells[4].background, "#DDDDDD");
    // Horse 3 has no past races, so no style and no distance change.
    EXPECT_EQ(p.runners[2].runningStyle, RunningStyle::None);
    EXPECT_EQ(p.runners[2].distanceChange, DistanceChange::None);
}

// Case i is given to runner i+1 of the worked example. Runners beyond the cases keep no past
// races.
TEST(Predict, RunningStyleFromTheTwoLatestFinishedRaces) {
    // Each case is one runner's past races, most recent first, given as
    // finishing code and fourth-corner code.
    struct Run {
        const char *finish, *corner4;
    };
    struct Case {
        const char* what;
        std::vector<Run> runs;
        const char* style;
    };
    const std::vector<Case> cases = {
        {"three finished races: the third leaves the second alone",
         {{"01", "02"}, {"03", "04"}, {"05", "12"}},
         "逃げ"}, // A then B; A then D would be 先行
        {"a race without a finishing code is passed over",
         {{"00", "01"}, {"04", "07"}, {"02", "03"}},
         "差し"}, // C then B
        {"one finished race: its class alone", {{"06", "06"}}, "差し"},
        {"no finished race", {{"00", "02"}, {"00", "02"}}, ""},
    };
    RaceRow r = workedExample();
    ASSERT_LE(cases.size(), r.runners.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        for (const Run& run : cases[i].runs) {
            PastRaceRow past;
            past.finish = run.finish;
            // Only the fourth corner is filled in, since the style reads only the fourth corner.
            past.corners = {"  ", "  ", "  ", run.corner4};
            r.runners[i].past.push_back(past);
        }
    }
    const Prediction p = predicted(makeDay({r}), 0);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(runningStyleName(p.runners[i].runningStyle), cases[i].style) << cases[i].what;
}

TEST(Predict, HistoryLinesAndLookupFailures) {
    RaceRow r = raceOf({"600", "590", "580"}, {"00030", "00040", "00050"});
    for (auto& s : r.runners)
        s.past = {PastRaceRow{}};
    const data::RaceDay day = makeDay({r});
    PredictOptions o = options();
    std::vector<int32_t> asked;
    // This stub records each horse code it is asked about. It fails for the second runner and
    // returns one row for the others. That row is dated 20061126, the default date of the single
    // past race.
    o.history = [&](int32_t code) -> Result<std::vector<HistoryRow>> {
        asked.push_back(code);
        if (code == 2000001)
            return Error{ErrorKind::Database, "query failed"};
        return std::vector<HistoryRow>{{code, 20061126, "3.5", 2, 553, 1}};
    };
    Prediction p = predicted(day, 0, o);
    // The history is asked once per runner, in runner order, with raceOf's codes 2000000 + i.
    EXPECT_EQ(asked, (std::vector<int32_t>{2000000, 2000001, 2000002}));
    // One failed lookup adds one message and the prediction still completes.
    EXPECT_EQ(p.messages, (std::vector<std::string>{"DataSet Error..."}));
    // The row's 553 and rank 1 show as (55.3) 1位. Its "3.5" and rank 2 show as (3.5) 2位.
    const std::string line = "      " +
                             std::string("  (55.3) <FONT COLOR=\"#FF0000\"> 1位</FONT>") +
                             "    (3.5) <FONT COLOR=\"#FF6600\"> 2位</FONT>";
    auto lastLine = [](const PastRaceRecord& race) {
        const std::string cell = present::pastRaceCell(race);
        return cell.substr(cell.rfind("<BR>") + 4);
    };
    EXPECT_EQ(lastLine(p.runners[0].pastRaces[0]), line);
    // The runner whose lookup failed keeps a blank history line of six spaces.
    EXPECT_EQ(lastLine(p.runners[1].pastRaces[0]), "      ");
    // A day-wide run does not ask.
    asked.clear();
    // With skipHistory set, the callback is never called and every history line stays blank.
    o.skipHistory = true;
    p = predicted(day, 0, o);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(lastLine(p.runners[0].pastRaces[0]), "      ");
}

TEST(Predict, StandardDataMessageAndFrontRunners) {
    TempDir home;
    // The file is written nibble-swapped. Its eight single-letter lines are rejected, which gives
    // the message below and leaves the standard values at zero.
    velmar::testing::writeBytes(home.path() / "Data" / "05S1600.dat",
                                swapNibbles("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\n"));
    RaceRow r = workedExample();
    PastRaceRow front;
    front.corners = {"01", "01", "01", "01"};
    for (int i = 0; i < 3; ++i)
        r.runners[i].past = {front};
    PredictOptions o = options();
    o.home = home.path();
    const Prediction p = predicted(makeDay({r}), 0, o);
    // Runners 1 to 3 each have a past race with every corner at 01, so three front runners are
    // counted.
    EXPECT_EQ(p.frontRunnerCount, 3);
    EXPECT_EQ(p.messages, (std::vector<std::string>{"05S1600.datが不正です。処理を中止します。"}));
    EXPECT_EQ(p.standardValues[0][0][0], 0);
}

TEST(Predict, CurrentSortIsReappliedDescending) {
    const data::RaceDay day = makeDay({workedExample()});
    PredictOptions o = options();
    o.sortCode = SortCode::RRank;
    Prediction p = predicted(day, 0, o);
    // The R-rank sort comes back descending, the rating order 1, 2, 3, 5, 4, 6, 7, 8 reversed.
    EXPECT_EQ(rowHorses(p), (std::vector<int32_t>{8, 7, 6, 4, 5, 3, 2, 1}));
    const present::MainGrid grid = present::mainGrid(p);
    EXPECT_EQ(grid.sortMarkerColumn, 7);
    EXPECT_FALSE(grid.sortAscending);
    EXPECT_EQ(grid.sortStatusText, "R順位でソート");
    o.sortCode = SortCode::Frame;
    p = predicted(day, 0, o);
    // The frame sort comes back with its third field true, unlike the R-rank grid's sortAscending
    // of false.
    EXPECT_EQ(p.sort, (SortState{SortCode::Frame, Column::Frame, true}));
    o.sortCode = SortCode::Odds;
    p = predicted(day, 0, o);
    EXPECT_EQ(p.sort.marker, Column::OIndex);
    // The odds sort puts its marker on the O-index column and lists the odds order reversed.
    EXPECT_EQ(rowHorses(p), (std::vector<int32_t>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Predict, DeveloperHtmlGrid) {
    RaceRow r = workedExample();
    PastRaceRow p1;
    p1.corners = {"01", "01", "01", "01"};
    // The 1400 m past race is shorter than today's 1600 m, which gives the 延長 suffix. All corners
    // at 01 give 逃げ.
    p1.distance = "1400";
    r.runners[0].past = {p1};
    PredictOptions o = options();
    const Prediction p = predicted(makeDay({r}), 0, o);
    const present::HtmlGrid html = present::newsletterGrid(p);
    ASSERT_EQ(html.rows.size(), 8u);
    const auto& h1 = html.rows[0];
    EXPECT_EQ(h1[0].text, "<P ALIGN=\"center\">◎</P>");
    EXPECT_EQ(h1[1].text, "<P ALIGN=\"center\">1</P>");
    EXPECT_EQ(h1[2].text, "<P ALIGN=\"right\">1</P>");
    EXPECT_EQ(h1[3].text, "ホース1");
    EXPECT_EQ(h1[4].text, "<P ALIGN=\"center\">57.0</P>");
    EXPECT_EQ(h1[5].text, "武");
    EXPECT_EQ(h1[6].text, "<font color=\"#FF3333\">逃げ</font>・延長");
    EXPECT_EQ(h1[8].text, "<P ALIGN=\"right\">1位</P>");
    EXPECT_EQ(h1[6].background, "#FFFFFF");
    // Horse 8 is outside the six marks. With no past races, its cells 6 and 7 turn grey.
    EXPECT_EQ(html.rows[7][0].text, "");
    EXPECT_EQ(html.rows[7][6].background, "#DDDDDD");
    EXPECT_EQ(html.rows[7][7].background, "#DDDDDD");
    // Horse 3, like horse 4, is in frame 2, so its frame cell is black.
    EXPECT_EQ(html.rows[2][1].background, "#000000");
}

TEST(Predict, DamagedLinesNeverCrash) {
    // Short, long and random horse and odds lines: every prediction either
    // completes or reports an error, reading nothing outside the lines.
    std::mt19937 rng(12345);
    // The fixed seed 12345 makes the forty rounds repeat exactly from run to run.
    auto randomBytes = [&](size_t n) {
        std::string s(n, ' ');
        for (char& c : s)
            c = static_cast<char>(rng() % 256);
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        RaceRow r = workedExample();
        // One runner per round gets three past races, so past-race fields are read from the
        // damaged horse lines.
        r.runners[round % 8].past = {PastRaceRow{}, PastRaceRow{}, PastRaceRow{}};
        data::RaceDay day = makeDay({r});
        for (size_t i = 0; i < day.horseLines.size(); ++i) {
            // The cut ranges from 0 to the full length, so a line may vanish, stay whole or end
            // part-way before the random bytes.
            const size_t keep = rng() % (day.horseLines[i].size() + 1);
            day.horseLines[i] = day.horseLines[i].substr(0, keep) + randomBytes(rng() % 700);
        }
        // The odds line is cut before byte 300, which can take away any of the eight runners'
        // odds.
        const size_t keep = rng() % 300;
        day.oddsLines[0] = day.oddsLines[0].substr(0, keep) + randomBytes(rng() % 40);
        auto p = predictRace(day, 0, options());
        if (p.ok()) {
            // A run that succeeds must still produce all eight runners from the eight entry lines.
            EXPECT_EQ(p->runners.size(), 8u);
        } else {
            EXPECT_FALSE(p.error().message.empty());
        }
    }
}
