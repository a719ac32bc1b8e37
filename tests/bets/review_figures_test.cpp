// The review's figures over records built in the test: ticket outcomes with
// unknown horses, the lines by mark, rank, gap horse and pattern, the
// popularity, the period; and the results read from horse lines, broken
// blocks skipped.

#include "bets/review_figures.h"
#include "bets/review_record.h"
#include "bets/review_report.h"
#include "bets/review_table.h"
#include "data/race_day.h"
#include "data/sjis.h"
#include "history/review_tables.h"
#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmar::bets {
namespace {

using history::HorseResult;
using history::RecordedRace;
using history::RecordedRunner;

constexpr int kUnknown = -1; // no result stored for the horse

struct OutcomeCase {
    TicketKind kind;
    std::array<int, 3> finish; // finishing codes of the ticket's horses, kUnknown: none
    TicketOutcome expected;
};

class TicketOutcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(TicketOutcomes, FollowTheHorsesResults) {
    const OutcomeCase& c = GetParam();
    std::array<HorseResult, 3> results;
    std::array<const HorseResult*, 3> horses{};
    for (size_t i = 0; i < 3; ++i) {
        results[i] = {1000 + static_cast<int>(i), 20270102, c.finish[i], 1};
        horses[i] = c.finish[i] == kUnknown ? nullptr : &results[i];
    }
    EXPECT_EQ(ticketOutcome(c.kind, horses), c.expected);
}

constexpr auto Q = TicketKind::Quinella;
constexpr auto T3 = TicketKind::Trio;
constexpr auto TF = TicketKind::Trifecta;
constexpr auto Hit = TicketOutcome::Hit;
constexpr auto Missed = TicketOutcome::Missed;
constexpr auto Open = TicketOutcome::Undecided;

INSTANTIATE_TEST_SUITE_P(
    Review, TicketOutcomes,
    ::testing::Values(
        // Quinella: both 1st or 2nd; the third number is not a horse.
        OutcomeCase{Q, {1, 2, kUnknown}, Hit}, OutcomeCase{Q, {2, 1, 5}, Hit},
        OutcomeCase{Q, {1, 1, kUnknown}, Hit}, // dead heat for the win
        OutcomeCase{Q, {1, 3, kUnknown}, Missed}, OutcomeCase{Q, {1, kUnknown, 7}, Open},
        OutcomeCase{Q, {kUnknown, 5, kUnknown}, Missed}, OutcomeCase{Q, {2, 31, 1}, Missed},
        OutcomeCase{Q, {kUnknown, 34, 1}, Missed}, // scratched rules it out
        OutcomeCase{Q, {35, kUnknown, 1}, Missed}, // so does excluded
        OutcomeCase{Q, {1, 0, kUnknown}, Open},    // "no result" is not known
        // Trio: all three 1st to 3rd in any order.
        OutcomeCase{T3, {3, 1, 2}, Hit}, OutcomeCase{T3, {1, 2, 4}, Missed},
        OutcomeCase{T3, {1, 2, kUnknown}, Open}, OutcomeCase{T3, {kUnknown, kUnknown, 33}, Missed},
        OutcomeCase{T3, {kUnknown, 32, kUnknown}, Missed}, OutcomeCase{T3, {0, 0, 0}, Open},
        // Trifecta: 1st, 2nd and 3rd in the ticket's order.
        OutcomeCase{TF, {1, 2, 3}, Hit}, OutcomeCase{TF, {2, 1, 3}, Missed},
        OutcomeCase{TF, {1, 2, kUnknown}, Open}, OutcomeCase{TF, {kUnknown, 3, kUnknown}, Missed},
        OutcomeCase{TF, {kUnknown, 2, kUnknown}, Open}, OutcomeCase{TF, {1, 3, 2}, Missed},
        OutcomeCase{TF, {1, kUnknown, 34}, Missed}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) {
        const OutcomeCase& c = info.param;
        std::string name = c.kind == Q ? "Quinella" : c.kind == T3 ? "Trio" : "Trifecta";
        for (int f : c.finish)
            name += "_" + (f == kUnknown ? std::string("unknown") : std::to_string(f));
        return name;
    });

RecordedRunner runner(int horseNo, int mark, int rRank, int oRank, int qvRank,
                      std::optional<std::pair<int, int>> finishAndPopularity, bool gap = false) {
    RecordedRunner r;
    r.horseNo = horseNo;
    r.horseCode = 5000000 + horseNo;
    r.mark = mark;
    r.ratingRank = rRank;
    r.oddsRank = oRank;
    r.qvRank = qvRank;
    r.gapHorse = gap;
    if (finishAndPopularity)
        r.result =
            HorseResult{r.horseCode, 0, finishAndPopularity->first, finishAndPopularity->second};
    return r;
}

// Two races in January and one before the period.
history::ReviewRecords sampleRecords() {
    history::ReviewRecords records;
    RecordedRace a;
    a.ymd = 20270102;
    a.venueCode = "05";
    a.raceNo = 11;
    a.pattern = 2;
    a.runners = {
        runner(1, 1, 1, 2, 1, {{1, 2}}),
        runner(2, 2, 2, 1, 2, {{3, 1}}),
        runner(3, 3, 3, 3, 3, {{31, 3}}, true), // fell
        runner(4, 5, 4, 4, 4, std::nullopt),    // no later day told
        runner(5, 6, 2, 6, 5, {{34, 34}}),      // scratched; shares R rank 2
        runner(6, 0, 6, 5, 6, {{2, 7}}),
        runner(7, 4, 7, 7, 7, {{0, 0}}, true), // "no result"
    };
    a.quinella = {"010200", "010600", "010400", "020400"};           // missed, hit, open, missed
    a.trio = {"010206", "010304", "010406"};                         // hit, missed, open
    a.trifecta = {"010602", "060102", "010405", "010406", "010402"}; // hit, missed x3, open

    RecordedRace b;
    b.ymd = 20270109;
    b.venueCode = "06";
    b.raceNo = 3;
    b.pattern = 4;
    b.runners = {
        runner(1, 0, 1, 1, 1, {{2, 1}}), // the QV leader of a 大穴 race goes unmarked
        runner(2, 1, 3, 3, 2, {{1, 4}}),
        runner(3, 2, 2, 2, 3, {{5, 2}}, true),
    };
    b.quinella = {"020300"}; // missed

    RecordedRace before;
    before.ymd = 20261231;
    before.venueCode = "05";
    before.raceNo = 1;
    before.pattern = 1;
    before.runners = {runner(1, 1, 1, 1, 1, {{1, 1}})};
    before.quinella = {"010200"};
    records.races = {before, a, b};
    return records;
}

TEST(ReviewFigures, CountRunnersByMarkRankGapAndPatternWithinThePeriod) {
    const ReviewFigures f = computeReview(sampleRecords(), {20270101, 0});
    EXPECT_EQ(f.from, 20270101);
    EXPECT_EQ(f.to, 20270109); // the last recorded date
    EXPECT_EQ(f.races, 2);
    EXPECT_EQ(f.runners, 10);
    EXPECT_EQ(f.known, 7); // all but the unknown, the scratched and the "no result"
    // ◎: race a horse 1 (1st), race b horse 2 (1st).
    EXPECT_EQ(f.marks[0], (ReviewLine{2, 2, 2, 2, 2}));
    // ○: horse 2 (3rd), race b horse 3 (5th).
    EXPECT_EQ(f.marks[1], (ReviewLine{2, 2, 0, 0, 1}));
    EXPECT_EQ(f.marks[2], (ReviewLine{1, 1, 0, 0, 0})); // ▲ fell: known, not placed
    EXPECT_EQ(f.marks[3], (ReviewLine{1, 0, 0, 0, 0})); // △ "no result"
    EXPECT_EQ(f.marks[4], (ReviewLine{2, 0, 0, 0, 0})); // both ×: unknown and scratched
    // R rank 2 is shared by horses 2 and 5 of race a, and horse 3 of race b.
    EXPECT_EQ(f.ratingRank[0], (ReviewLine{2, 2, 1, 2, 2}));
    EXPECT_EQ(f.ratingRank[1], (ReviewLine{3, 2, 0, 0, 1}));
    EXPECT_EQ(f.ratingRank[2], (ReviewLine{2, 2, 1, 1, 1}));
    EXPECT_EQ(f.oddsRank[0], (ReviewLine{2, 2, 0, 1, 2}));
    EXPECT_EQ(f.oddsRank[1], (ReviewLine{2, 2, 1, 1, 1}));
    EXPECT_EQ(f.oddsRank[2], (ReviewLine{2, 2, 1, 1, 1}));
    EXPECT_EQ(f.qvRank[0], (ReviewLine{2, 2, 1, 2, 2}));
    EXPECT_EQ(f.qvRank[1], (ReviewLine{2, 2, 1, 1, 2}));
    EXPECT_EQ(f.qvRank[2], (ReviewLine{2, 2, 0, 0, 0}));
    EXPECT_EQ(f.gapHorses, (ReviewLine{3, 2, 0, 0, 0}));
    EXPECT_EQ(f.patterns[2], (ReviewLine{1, 1, 1, 1, 1}));
    EXPECT_EQ(f.patterns[4], (ReviewLine{1, 1, 1, 1, 1}));
    EXPECT_EQ(f.patterns[1], ReviewLine{}); // the 本命 race lies before the period
    EXPECT_EQ(f.quinella, (TicketLine{5, 4, 1}));
    EXPECT_EQ(f.trio, (TicketLine{3, 2, 1}));
    EXPECT_EQ(f.trifecta, (TicketLine{5, 4, 1}));
    // Known with a popularity 1..18: a1 (O2/2), a2 (O1/1), a3 (O3/3), a6 (O5/7),
    // b1 (O1/1), b2 (O3/4), b3 (O2/2).
    EXPECT_EQ(f.popularity, (PopularityLine{7, 5, 6}));
}

TEST(ReviewFigures, ThePeriodIsTheRangeGivenOrTheRecordedDates) {
    const auto records = sampleRecords();
    struct Case {
        ReviewRange range;
        int32_t from, to;
        int races;
    };
    const Case cases[] = {
        {{0, 0}, 20261231, 20270109, 3},
        {{20270102, 20270102}, 20270102, 20270102, 1}, // both ends included
        {{0, 20270101}, 20261231, 20270101, 1},
        {{20270110, 0}, 20270110, 0, 0}, // nothing recorded after it
        {{20270103, 20270108}, 20270103, 20270108, 0},
    };
    for (const Case& c : cases) {
        const ReviewFigures f = computeReview(records, c.range);
        EXPECT_EQ(f.from, c.from) << c.range.from << "-" << c.range.to;
        EXPECT_EQ(f.to, c.to) << c.range.from << "-" << c.range.to;
        EXPECT_EQ(f.races, c.races) << c.range.from << "-" << c.range.to;
    }
    EXPECT_EQ(computeReview({}, {}), ReviewFigures{});
}

TEST(ReviewFigures, DatesAreEightDigitsOfARealDay) {
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"20270102", 20270102},      {"20240229", 20240229},     {"20000229", 20000229},
        {"20230229", std::nullopt},  {"19000229", std::nullopt}, {"20271301", std::nullopt},
        {"20270431", std::nullopt},  {"20270100", std::nullopt}, {"2027010", std::nullopt},
        {"202701021", std::nullopt}, {"2027 102", std::nullopt}, {"2027-1-2", std::nullopt},
        {"18991231", std::nullopt},  {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(reviewDateOf(text), expected) << text;
}

TEST(ReviewTables, RatesArePercentOfTheKnownWithTheCoverageBeside) {
    const ReviewFigures f = computeReview(sampleRecords(), {20270101, 20270131});
    const auto tables = reviewTables(f);
    ASSERT_EQ(tables.size(), 9u);
    EXPECT_EQ(tables[0].rows.at(0),
              (std::vector<std::string>{"2027/01/01〜2027/01/31", "2", "10", "7", "70.0%"}));
    // ○: 2 runs, 2 known, none won, one in the first three.
    EXPECT_EQ(tables[1].rows.at(1), (std::vector<std::string>{"○", "2", "2", "100.0%", "0", "0.0%",
                                                              "0", "0.0%", "1", "50.0%"}));
    // △: nothing known, so no rate.
    EXPECT_EQ(tables[1].rows.at(3),
              (std::vector<std::string>{"△", "1", "0", "0.0%", "0", "-", "0", "-", "0", "-"}));
    EXPECT_EQ(tables[7].rows.at(0),
              (std::vector<std::string>{"馬連", "5", "4", "80.0%", "1", "25.0%"}));
    EXPECT_EQ(tables[8].rows.at(0),
              (std::vector<std::string>{"O順位", "7", "70.0%", "5", "71.4%", "6", "85.7%"}));
    EXPECT_EQ(percentText(1, 3), "33.3%");
    EXPECT_EQ(percentText(2, 3), "66.7%");
    EXPECT_EQ(percentText(0, 0), "-");
}

TEST(ReviewCsv, EveryTableIsTitleHeaderRowsAndAnEmptyLineInShiftJisWithCrLf) {
    const std::vector<ReviewTable> tables = {
        {"印別", {"", "頭数", "勝率"}, {{"◎", "2", "50.0%"}, {"×", "0", "-"}}},
        {"a,b", {"\"q\"", "x"}, {{"1,2", "say \"hi\""}}},
        {"空", {"期間"}, {}},
    };
    EXPECT_EQ(reviewCsvLines(tables),
              (std::vector<std::string>{"印別", ",頭数,勝率", "◎,2,50.0%", "×,0,-", "", "\"a,b\"",
                                        "\"\"\"q\"\"\",x", "\"1,2\",\"say \"\"hi\"\"\"", "", "空",
                                        "期間", ""}));

    testing::TempDir dir{"velmar-review-csv"};
    const auto file = dir.path() / "成績検証.csv";
    const ReviewFigures f = computeReview(sampleRecords(), {20270101, 20270131});
    ASSERT_TRUE(writeReviewCsv(file, f).ok());
    const std::string bytes = testing::readBytes(file);
    // The summary table, byte for byte: CP932 text, CR LF after every line.
    const std::string head = "対象\r\n期間,レース,頭数,判明,判明率\r\n"
                             "2027/01/01〜2027/01/31,2,10,7,70.0%\r\n\r\n印別\r\n";
    EXPECT_EQ(bytes.substr(0, data::utf8ToSjis(head).size()), data::utf8ToSjis(head));
    const std::string utf8 = data::sjisToUtf8(bytes);
    EXPECT_NE(utf8.find("\r\n3連単,5,4,80.0%,1,25.0%\r\n"), std::string::npos);
    EXPECT_NE(utf8.find("\r\nO順位,7,70.0%,5,71.4%,6,85.7%\r\n\r\n"), std::string::npos);
    EXPECT_EQ(utf8.size() - utf8.rfind("O順位"),
              std::string("O順位,7,70.0%,5,71.4%,6,85.7%\r\n\r\n").size());
    size_t lineEnds = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n') {
            EXPECT_EQ(bytes[i - 1], '\r') << "at byte " << i;
            ++lineEnds;
        }
    EXPECT_EQ(lineEnds, 9 * 3 + 1 + 5 + 3 + 3 + 3 + 1 + 5 + 3 + 1); // titles, headers, blanks, rows

    // A failed write names the file and leaves the earlier one as it was.
    const auto failed = [&] {
        testing::FileSizeLimit limit(64);
        EXPECT_TRUE(limit.ok());
        return writeReviewCsv(file, computeReview({}, {}));
    }();
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.error().message.find("成績検証.csv"), std::string::npos);
    EXPECT_EQ(testing::readBytes(file), bytes);
}

// The figures of a period straight from a history: the same as computed from
// the records read, and the history's message when there is none to read.
TEST(ReviewFromHistory, FiguresOfAPeriodOrTheHistorysMessage) {
    testing::TempDir home{"velmar-review-figures"};
    history::HistoryStore store;
    const ReviewRange january{20270101, 20270131};
    auto notConnected = reviewFigures(store, january);
    ASSERT_FALSE(notConnected.ok());
    EXPECT_EQ(notConnected.error().message, history::kDataSetErrorMessage);

    history::HistoryLocation location;
    location.home = home.path();
    ASSERT_TRUE(store.connectHistory(location).ok()) << store.lastDatabaseError();
    std::vector<history::HorseResult> results;
    for (const RecordedRace& race : sampleRecords().races) {
        RecordedRace bare = race;
        for (RecordedRunner& r : bare.runners) {
            if (r.result)
                results.push_back(
                    {r.horseCode, race.ymd, r.result->finishPos, r.result->popularity});
            r.result.reset();
        }
        (void)store.storeRaceHistory({}, [&](history::RaceTransaction& t) {
            EXPECT_TRUE(history::review::recordRace(t, bare).ok());
        });
    }
    // The sample's horses run in several races on different dates.
    ASSERT_EQ(store.storeResults(results).failed, 0);
    auto figures = reviewFigures(store, january);
    ASSERT_TRUE(figures.ok());
    EXPECT_EQ(*figures, computeReview(sampleRecords(), january));
    EXPECT_EQ(figures->races, 2);
    EXPECT_EQ(reviewFigures(store, {20270201, 0})->races, 0);
    EXPECT_TRUE(store.disconnectHistory().ok());
}

// A horse line of blanks with the horse code and past-race blocks.
struct Block {
    std::string venue = "05";
    std::string date;
    std::string finish;
    std::string popularity = "01";
};

std::string horseLine(const std::string& code, const std::vector<Block>& blocks) {
    std::string line(4014, ' ');
    line.replace(0, code.size(), code);
    for (size_t k = 0; k < blocks.size(); ++k) {
        const size_t at = 1064 + 590 * k; // the block's first column - 1
        const Block& b = blocks[k];
        line.replace(at + 0, b.venue.size(), b.venue);
        line.replace(at + 12, b.date.size(), b.date);
        line.replace(at + 359, b.popularity.size(), b.popularity);
        line.replace(at + 366, b.finish.size(), b.finish);
    }
    return line;
}

TEST(ReviewHarvest, ResultsOfEveryBlockWithADateOnceBrokenBlocksSkipped) {
    data::RaceDay day;
    day.horseLines = {
        horseLine("0012345", {{"05", "20270102", "03", "05"},
                              {"05", "20261226", " 1", "12"}, // a blank before the digit
                              {"05", "20261219", "34", "34"},
                              {"05", "20261212", "00", "  "},   // no result, no popularity
                              {"05", "20261205", "07", "ab"}}), // popularity unreadable: 0
        horseLine("0012346", {{"05", "        ", "02", "01"},   // no date: no result
                              {"88", "20261226", "02", "01"},   // no race in the block
                              {"05", "2026 219", "02", "01"},   // broken date
                              {"05", "20261331", "02", "01"},   // no such day
                              {"05", "20261205", "9X", "01"}}), // broken position
        horseLine("0012347", {{"05", "20270102", "25", "01"},   // no such finishing code
                              {"05", "20261226", "31", "20"},   // fell; popularity out of range
                              {"05", "20261219", "35", "35"}}), // excluded
        horseLine("12a4567", {{"05", "20270102", "01", "01"}}), // broken horse code
        horseLine("0012345", {{"05", "20270102", "05", "02"},   // the same (horse, date) again
                              {"05", "20261212", "04", "06"}}), // a real result for a "no result"
        "",                                                     // a short file: an empty line
    };
    const HarvestedResults h = harvestResults(day);
    const std::vector<HorseResult> expected = {
        {12345, 20261205, 7, 0},  {12345, 20261212, 4, 6}, {12345, 20261219, 34, 34},
        {12345, 20261226, 1, 12}, {12345, 20270102, 3, 5}, {12347, 20261219, 35, 35},
        {12347, 20261226, 31, 0},
    };
    EXPECT_EQ(h.results, expected);
    EXPECT_EQ(h.skipped, 5); // broken date, no such day, broken position, code 25, horse code
}

} // namespace
} // namespace velmar::bets
