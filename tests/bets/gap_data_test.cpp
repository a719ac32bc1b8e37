// Gap data: the gap file's layout, the day-wide creation run with its history
// rows, the gap map and the bulk win/place lines.

#include "bets/gap_data.h"
#include "bets/gap_map.h"
#include "bets_fixture.h"
#include "data/atomic_writer.h"
#include "data/file_io.h"
#include "data/race_day.h"
#include "data/sjis.h"
#include "data/text.h"
#include "engine/prediction.h"
#include "history/history_store.h"
#include "support/generated_day.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using history::HistoryLocation;
using history::HistoryStore;
using history::StoreReport;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Builds RaceTexts with only the venue label, race number text and short title set; every other
// field keeps its default.
data::RaceTexts textsOf(const std::string& venue, const std::string& raceNo,
                        const std::string& title) {
    data::RaceTexts t;
    t.venueLabel = venue;
    t.raceNoText = raceNo;
    t.shortTitle = title;
    return t;
}

TEST(GapLineWriter, VenueAndRaceFieldsOnlyOnTheirFirstLine) {
    struct Race {
        data::RaceTexts texts;
        // Up to four gap horse texts per race; empty strings are passed over.
        std::array<std::string, 4> gaps;
    };
    const std::vector<Race> races = {
        {textsOf("東京", "01", "２歳新馬"), {}},
        // The venue's first gap horse is in its second race: the venue starts here.
        {textsOf("東京", "02", "２歳未勝利"), {" 3 アイウエオ"}},
        // Three gap horses in a race that is not the first of its venue.
        {textsOf("東京", "11", "ジャパンC G1"),
         {"12 カキクケコ", "15 サシスセソ", " 1 タチツテト"}},
        // Unused entries in between are passed over.
        {textsOf("東京", "12", "３歳上1勝"), {" 7 ナニヌネノ", "", " 9 ハヒフヘホ", ""}},
        {textsOf("中山", "01", "２歳未勝利"), {" 2 マミムメモ"}},
        // The same race number again right after: a race of its own.
        {textsOf("中山", "01", "障害未勝利"), {" 4 ヤユヨ"}},
        // Back to a venue seen before: its name again.
        {textsOf("東京", "09", "赤松賞,1勝"), {"10 ラリ,ルレロ"}},
    };
    GapLineWriter w;
    // Each race is added with its position as race index, which becomes the last field of its
    // lines. Race 0 has no gap horses and writes nothing, so 東京 first appears on race 1's line.
    for (size_t i = 0; i < races.size(); ++i)
        w.addRace(races[i].texts, static_cast<int>(i), races[i].gaps);
    // Race number text "02" becomes " 2R", two characters wide with a leading blank, while "11"
    // stays "11R". The venue field is filled only on a venue's first line, and the race field only
    // on a race's first line. Race 5 repeats 中山 " 1R" yet gets the race field, because it is a
    // separate race. Commas in titles and names become full-width commas.
    const std::vector<std::string> expected = {
        "東京, 2R ２歳未勝利, 3 アイウエオ,1",
        ",11R ジャパンC G1,12 カキクケコ,2",
        ",,15 サシスセソ,2",
        ",, 1 タチツテト,2",
        ",12R ３歳上1勝, 7 ナニヌネノ,3",
        ",, 9 ハヒフヘホ,3",
        "中山, 1R ２歳未勝利, 2 マミムメモ,4",
        ", 1R 障害未勝利, 4 ヤユヨ,5",
        // A comma inside a name must not add a field.
        "東京, 9R 赤松賞，1勝,10 ラリ，ルレロ,6",
    };
    EXPECT_EQ(w.lines(), expected);
    // Every line splits into exactly four fields: venue, race, gap horse and race index.
    for (const auto& line : w.lines())
        EXPECT_EQ(data::splitFields(line, ',').size(), 4u) << line;
}

// A race line of 中山 on `date`.
std::string raceLineOf(const std::string& date) {
    return test::raceLine("05", 11, date, 16);
}

// The gap file sits in the home's Gap folder, named by the last six digits of the first race's
// date: "20061224" gives 061224.gap. The question text spells out the same date.
TEST(GapFileName, FromTheFirstRaceDate) {
    data::RaceDay day;
    day.raceLines = {raceLineOf("20061224")};
    day.raceTexts = {data::addRace(day.raceLines[0])};
    day.raceCount = 1;
    auto file = data::gapFile("/home/u/velmar", day);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(*file, fs::path("/home/u/velmar/Gap/061224.gap"));
    EXPECT_EQ(gapDataQuestion(day),
              "2006年12月24日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？");

    // A date that is not eight digits never becomes a file name.
    for (std::string bad : {"2006/12/", "        ", "../../x1"}) {
        day.raceLines = {raceLineOf(bad)};
        day.raceTexts = {data::addRace(day.raceLines[0])};
        auto refused = data::gapFile("/h", day);
        ASSERT_FALSE(refused.ok()) << bad;
        EXPECT_EQ(refused.error().kind, ErrorKind::InvalidData) << bad;
    }
    // A day with no race lines has no first date and gives NotFound.
    data::RaceDay empty;
    auto none = data::gapFile("/h", empty);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().kind, ErrorKind::NotFound);
}

// A generated day in its own home, loaded as the program loads it.
class GeneratedDay : public ::testing::Test {
  protected:
    // Loads a fresh day and derives the options and gap path from it. A failing ASSERT here only
    // returns from load, so the test records the failure and goes on.
    void load(int races, int runners, std::uint64_t seed = 7) {
        model = testing::writeGeneratedDay(home.path(),
                                           {.races = races, .runners = runners, .seed = seed})
                    .model;
        day = testing::loadDay(home.path());
        options.home = home.path();
        options.now = {2026, 12, 13, 0};
        auto path = data::gapFile(home.path(), day);
        ASSERT_TRUE(path.ok());
        gapFile = *path;
    }

    // A failed prediction is recorded as a test failure and replaced by a default Prediction, so
    // loops over races keep going.
    engine::Prediction predict(int k) {
        auto p = engine::predictRace(day, k, options);
        EXPECT_TRUE(p.ok());
        return p.ok() ? *p : engine::Prediction{};
    }

    // A history location with only home set, pointing at this test's temporary home.
    HistoryLocation location() const {
        HistoryLocation l;
        l.home = home.path();
        return l;
    }

    TempDir home{"velmar-gap"};
    tools::GeneratedDay model;
    data::RaceDay day;
    engine::PredictOptions options;
    fs::path gapFile;
};

TEST_F(GeneratedDay, CreatesTheGapFileAndStoresTheQualifyingRaces) {
    load(36, 0);
    HistoryStore store;
    ASSERT_TRUE(store.connectHistory(location()).ok());

    std::vector<int> gauge;
    bets::DayRunCallbacks cb;
    cb.progress = [&](int p) { gauge.push_back(p); };
    // Race 5 is the remembered race. With same-day odds, the run writes the file and also returns
    // race 5's prediction.
    auto r = createGapData(day, gapFile, 5, options, &store, cb);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->oddsOfSameDay);
    EXPECT_FALSE(r->cancelled);
    EXPECT_TRUE(r->written);
    ASSERT_TRUE(r->run.remembered.has_value());
    EXPECT_EQ(r->run.remembered->raceIndex, 5);
    EXPECT_EQ(gauge.front(), 0);
    EXPECT_EQ(gauge.back(), 100);

    // The file holds every gap horse of the day, race by race, in order.
    auto bytes = data::readFile(gapFile);
    ASSERT_TRUE(bytes.ok());
    const auto lines = data::splitLines(*bytes);
    ASSERT_FALSE(lines.empty()) << "the generated day has gap races";
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
    // gapLines equals the number of lines in the file.
    EXPECT_EQ(r->gapLines, static_cast<int>(lines.size()));
    std::vector<std::pair<int, std::string>> inFile, expected;
    // Each line is read back as a pair of race index (field 3) and gap horse text (field 2), to
    // compare with the predictions.
    for (const auto& raw : lines) {
        auto f = data::splitFields(data::sjisToUtf8(raw), ',');
        ASSERT_EQ(f.size(), 4u) << raw;
        inFile.emplace_back(data::intOf(f[3]), f[2]);
    }

    int stored = 0;
    int qualifying = 0;
    std::set<std::string> withheldOrNewcomer;
    for (int k = 0; k < day.raceCount; ++k) {
        const engine::Prediction p = predict(k);
        for (const auto& g : p.gapHorses)
            if (!g.empty())
                expected.emplace_back(k, g);
        const data::RaceTexts& t = day.texts(k);
        // A race qualifies for history rows only when it has ratings and odds, is not a newcomer
        // race (新馬) and is not withheld.
        const bool qualifies =
            p.hasRatings && p.hasOdds && t.classLabel != "新馬" && t.withheldFlag != "1";
        if (t.classLabel == "新馬" || t.withheldFlag == "1")
            withheldOrNewcomer.insert(t.venueLabel + t.raceNoText);
        qualifying += qualifies;
        for (const auto& runner : p.runners) {
            // Only rows dated on the race's own date count here.
            auto rows = store.fetchHorseHistory(runner.horseCode);
            ASSERT_TRUE(rows.ok());
            std::vector<engine::HistoryRow> today;
            for (const auto& row : *rows)
                if (row.ymd == data::intOf(t.raceDateKey))
                    today.push_back(row);
            // A runner in a non-qualifying race must have no row for that date.
            if (!qualifies) {
                EXPECT_TRUE(today.empty()) << "race " << k << " horse " << runner.horseCode;
                continue;
            }
            // A qualifying runner has exactly one row for the date, carrying the odds, rating and
            // both ranks that its prediction gave.
            ASSERT_EQ(today.size(), 1u) << "race " << k << " horse " << runner.horseCode;
            EXPECT_EQ(today[0].odds, runner.oddsText);
            EXPECT_EQ(today[0].oddsRank, runner.oddsRank);
            EXPECT_EQ(today[0].rating, runner.rating);
            EXPECT_EQ(today[0].ratingRank, runner.ratingRank);
            ++stored;
        }
    }
    EXPECT_EQ(inFile, expected);
    // rowsStored, racesStored and rowsFailed must agree with the counts rebuilt from the store and
    // predictions.
    EXPECT_EQ(r->rowsStored, stored);
    EXPECT_EQ(r->racesStored, qualifying);
    EXPECT_EQ(r->rowsFailed, 0);
    // The generated day has withheld and newcomer races, and others that qualify.
    EXPECT_FALSE(withheldOrNewcomer.empty());
    EXPECT_GT(qualifying, 0);
    EXPECT_LT(qualifying, day.raceCount);
}

TEST_F(GeneratedDay, ADayWithoutGapHorsesGivesAnEmptyFile) {
    // Four runners: a popularity rank can never lag five places.
    load(12, 4);
    // With no history store and no callbacks, the file is still written.
    auto r = createGapData(day, gapFile, 0, options, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->written);
    ASSERT_TRUE(fs::exists(gapFile));
    // Zero gap horses give a zero-byte file rather than no file.
    EXPECT_EQ(fs::file_size(gapFile), 0u);
    auto map = loadGapMap(gapFile, day);
    ASSERT_TRUE(map.ok());
    EXPECT_TRUE(map->rows.empty());
    // An empty map still has the base window height of 115; each line adds 18, as the map test
    // below shows.
    EXPECT_EQ(map->windowHeight, 115);
}

TEST_F(GeneratedDay, ACancelledRunWritesNoFileButKeepsTheStoredRows) {
    load(36, 16);
    HistoryStore store;
    ASSERT_TRUE(store.connectHistory(location()).ok());
    int asked = 0;
    bets::DayRunCallbacks cb;
    // asked counts every abortRequested call. From the ninth call on it returns true, and the run
    // ends with eight races done.
    cb.abortRequested = [&] { return ++asked > 8; }; // cancel before the ninth race
    auto r = createGapData(day, gapFile, 0, options, &store, cb);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_TRUE(r->cancelled);
    // A cancelled run writes no gap file at all, but it keeps the rows already stored for earlier
    // races.
    EXPECT_FALSE(r->written);
    EXPECT_EQ(r->run.racesDone, 8);
    EXPECT_FALSE(fs::exists(gapFile));
    EXPECT_GT(r->rowsStored, 0);

    // Rows of the races run before the cancel stay; later races have none.
    int found = 0;
    for (int k = 0; k < day.raceCount; ++k) {
        for (const auto& runner : predict(k).runners) {
            auto rows = store.fetchHorseHistory(runner.horseCode);
            ASSERT_TRUE(rows.ok());
            if (k >= 8) {
                EXPECT_TRUE(rows->empty()) << "race " << k;
            }
            // The summed rows of every runner must equal rowsStored, so nothing was stored beyond
            // what the run reported.
            found += static_cast<int>(rows->size());
        }
    }
    EXPECT_EQ(found, r->rowsStored);
}

TEST_F(GeneratedDay, OddsOfAnotherDayRunNothingAndWriteNothing) {
    load(12, 16);
    // The odds file of another day: its first line's key names another date.
    for (auto& line : day.oddsLines)
        line.replace(12, 8, "20261212");
    // The changed odds key makes oddsOfSameDay false.
    ASSERT_FALSE(data::oddsOfSameDay(day));
    HistoryStore store;
    ASSERT_TRUE(store.connectHistory(location()).ok());
    int progress = 0;
    bets::DayRunCallbacks cb;
    cb.progress = [&](int) { ++progress; };
    auto r = createGapData(day, gapFile, 0, options, &store, cb);
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->oddsOfSameDay);
    EXPECT_FALSE(r->written);
    // No progress call, no file and no rows: the run stops before its first race.
    EXPECT_EQ(progress, 0);
    EXPECT_FALSE(fs::exists(gapFile));
    EXPECT_EQ(r->rowsStored, 0);
    for (const auto& runner : predict(0).runners) {
        auto rows = store.fetchHorseHistory(runner.horseCode);
        ASSERT_TRUE(rows.ok());
        EXPECT_TRUE(rows->empty());
    }
    EXPECT_STREQ(kOddsNotSameDayMessage,
                 "同日のオッズデータがありません。オッズデータを読み込んでから実行してください。");
}

// After an import: the gap data are made only when they are missing and the
// odds are of the same day; the caller's run hooks are asked for only then.
TEST_F(GeneratedDay, EnsureGapDataAfterAnImport) {
    // Each setup changes one thing about a freshly loaded day before ensureGapData looks at it.
    enum class Setup { Missing, Present, OtherDaysOdds, BadDate, NoRace, GapIsAFile, BadRace };
    struct Case {
        const char* what;
        Setup setup;
        bool ok;
        bool created;
        std::optional<ErrorKind> kind;
    };
    const std::vector<Case> cases = {
        {"missing", Setup::Missing, true, true, {}},
        {"already there", Setup::Present, true, false, {}},
        {"odds of another day", Setup::OtherDaysOdds, true, false, {}},
        {"date not eight digits", Setup::BadDate, true, false, {}},
        {"no race", Setup::NoRace, true, false, {}},
        {"Gap is a file", Setup::GapIsAFile, false, false, ErrorKind::Io},
        {"a race cannot be predicted", Setup::BadRace, false, false, ErrorKind::InvalidData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(12, 10);
        // The Gap folder is removed each time, so only the case's setup decides whether a gap file
        // exists.
        fs::remove_all(home.path() / "Gap");
        switch (c.setup) {
        case Setup::Present:
            writeBytes(gapFile, "earlier");
            break;
        case Setup::OtherDaysOdds:
            for (auto& line : day.oddsLines)
                line.replace(12, 8, "20261212");
            break;
        case Setup::BadDate:
            // Only the parsed date text is changed, not the race line.
            day.raceTexts[0].raceDateKey = "2026/12/";
            break;
        case Setup::NoRace:
            // An empty day has no first race, so no gap file can be named.
            day = data::RaceDay{};
            break;
        case Setup::GapIsAFile:
            // A regular file named Gap takes the folder's place, and the run fails with Io.
            writeBytes(home.path() / "Gap", "x");
            break;
        case Setup::BadRace:
            day.raceLines[4].replace(336, 2, "1x");
            break;
        case Setup::Missing:
            break;
        }
        int begun = 0, ended = 0;
        GapDataHost host;
        // begin hands the run its options, no history store and default remaining members. Both
        // hooks are counted to see when the run happens.
        host.begin = [&] {
            ++begun;
            return GapDataRun{options, nullptr, {}, {}};
        };
        host.end = [&] { ++ended; };
        auto r = ensureGapData(home.path(), day, host);
        ASSERT_EQ(r.ok(), c.ok) << (r.ok() ? "" : r.error().message);
        // The hooks run only when creation is attempted: when the file gets created, or when a
        // race fails during the run. end is called even after that failure.
        const bool ran = c.created || c.setup == Setup::BadRace;
        EXPECT_EQ(begun, ran ? 1 : 0);
        EXPECT_EQ(ended, ran ? 1 : 0);
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, *c.kind);
            // A failed run leaves no regular file at the gap path.
            EXPECT_FALSE(fs::is_regular_file(gapFile));
            continue;
        }
        EXPECT_EQ(r->created.has_value(), c.created);
        if (c.created) {
            EXPECT_EQ(r->file, gapFile);
            EXPECT_TRUE(r->created->written);
            // The run is made with no remembered race, so none is predicted again.
            EXPECT_FALSE(r->created->run.remembered.has_value()); // no race predicted again
        }
        if (c.setup == Setup::Present) {
            // An existing gap file is neither recreated nor changed.
            EXPECT_EQ(readBytes(gapFile), "earlier");
        }
        if (c.setup == Setup::OtherDaysOdds) {
            // The folder is made before the odds are looked at.
            EXPECT_TRUE(fs::is_directory(home.path() / "Gap"));
            EXPECT_FALSE(fs::exists(gapFile));
        }
    }
}

TEST_F(GeneratedDay, TheGapFileReadsBackIntoTheMapAndTheBetLines) {
    // 36 races of 18 runners; the ASSERT_GT below requires the day to yield gap lines.
    load(36, 18);
    auto r = createGapData(day, gapFile, 0, options, nullptr);
    ASSERT_TRUE(r.ok()) << r.error().message;
    ASSERT_GT(r->gapLines, 0);
    auto map = loadGapMap(gapFile, day);
    ASSERT_TRUE(map.ok());
    // The caption and date come from the day's date, 20261213.
    EXPECT_EQ(map->caption, "2026年12月13日の単勝GAPホースMAP");
    EXPECT_EQ(map->date, "20261213");
    EXPECT_EQ(static_cast<int>(map->rows.size()), r->gapLines);
    auto bets = gapBetLines(*map);
    EXPECT_EQ(bets.skippedRows, 0);
    // Each map row yields one win line and one place line.
    ASSERT_EQ(static_cast<int>(bets.lines.size()), 2 * r->gapLines);
    // Each win/place pair names the race line's venue, date and race number.
    for (size_t i = 0; i < map->rows.size(); ++i) {
        const std::string& win = bets.lines[2 * i];
        const std::string& place = bets.lines[2 * i + 1];
        ASSERT_EQ(win.size(), 19u);
        // A bet line has 19 characters: venue code 0-1, date 2-9, race number 10-11, bet type at
        // 12 (0 win, 1 place), horse number 13-14, then "0000". Win and place lines differ only at
        // position 12.
        EXPECT_EQ(win.substr(0, 12) + "1" + win.substr(13), place);
        EXPECT_EQ(win[12], '0');
        EXPECT_EQ(win.substr(15), "0000");
        int k = -1;
        // The race index is the link target of the horse cell.
        const std::string& cell = map->rows[i][2];
        auto at = cell.find("HREF=\"");
        ASSERT_NE(at, std::string::npos);
        // The horse cell links to "race,horse", so the race index is the text before the comma.
        k = data::intOf(cell.substr(at + 6, cell.find(',', at) - at - 6));
        const std::string& raceLine = day.raceLines[static_cast<size_t>(k)];
        // The race line holds the venue code at 0-1, the race number at 10-11 and the date at
        // 12-19, and the bet line repeats them.
        EXPECT_EQ(win.substr(0, 2), raceLine.substr(0, 2));
        EXPECT_EQ(win.substr(2, 8), raceLine.substr(12, 8));
        EXPECT_EQ(win.substr(10, 2), raceLine.substr(10, 2));
    }
}

TEST(GapMap, CellsLinksAndMalformedLines) {
    TempDir home{"velmar-gapmap"};
    const fs::path file = home.path() / "Gap" / "061224.gap";
    // The fourth line has five fields and the last one is empty. Both are kept as rows of three
    // empty cells.
    const std::vector<std::string> lines = {
        "中山,11R 有馬記念 G1, 5 ディープインパクト,10",
        ",,12 ポップロック,10",
        ",12R ハッピーエンドC,13 ダイワ,11",
        "too,many,fields,here,!",
        "阪神, 1R ２歳未勝利, 8 メイショウ,12",
        "",
    };
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(data::writeFileAtomic(file, data::sjisLines(lines)).ok());
    data::RaceDay day;
    day.raceLines = {raceLineOf("20061224")};
    day.raceTexts = {data::addRace(day.raceLines[0])};
    // One race line dated 20061224 gives the map its date and caption.
    day.raceCount = 1;

    auto map = loadGapMap(file, day);
    ASSERT_TRUE(map.ok()) << map.error().message;
    EXPECT_EQ(map->caption, "2006年12月24日の単勝GAPホースMAP");
    EXPECT_EQ(map->date, "20061224");
    // lineCount counts all six lines, the malformed and empty ones too. The window height is 18
    // per line plus 115, here 223.
    EXPECT_EQ(map->lineCount, 6);
    EXPECT_EQ(map->windowHeight, 18 * 6 + 115);
    using Row = std::array<std::string, 3>;
    // A blank venue or race field becomes a single space. The race cell links to the race index
    // from the last field ("10"). The horse cell links to "race,horse" ("10,5"), with the horse
    // number taken from the gap horse text's leading digits.
    const std::vector<Row> expected = {
        {"中山", "11R <A HREF=\"10\">有馬記念 G1</A>",
         " 5 <A HREF=\"10,5\">ディープインパクト</A>"},
        {" ", " ", "12 <A HREF=\"10,12\">ポップロック</A>"},
        {" ", "12R <A HREF=\"11\">ハッピーエンドC</A>", "13 <A HREF=\"11,13\">ダイワ</A>"},
        {"", "", ""},
        {"阪神", " 1R <A HREF=\"12\">２歳未勝利</A>", " 8 <A HREF=\"12,8\">メイショウ</A>"},
        {"", "", ""},
    };
    EXPECT_EQ(map->rows, expected);
    // The bet file name is "gap", the six-digit date and ".kmi".
    EXPECT_EQ(gapBetFileName(*map), "gap061224.kmi");

    // A missing gap file gives an error.
    EXPECT_FALSE(loadGapMap(home.path() / "Gap" / "missing.gap", day).ok());
}

// The map's links as the window follows them: a race link opens the race,
// a horse link "race,horse" the runner; anything else opens nothing.
TEST(GapMap, LinksOpenARaceOrARunner) {
    // Column 1 takes a race link and column 2 a "race,horse" link. A part that is not a number
    // reads as 0, and a horse link needs exactly two parts.
    const struct {
        int column;
        const char* target;
        std::optional<GapMapLink> link;
    } cases[] = {
        {1, "10", GapMapLink{10, std::nullopt}},
        {1, "0", GapMapLink{0, std::nullopt}},
        {1, "x", GapMapLink{0, std::nullopt}}, // not a number: race 0
        {2, "10,5", GapMapLink{10, 5}},
        {2, "0,18", GapMapLink{0, 18}},
        {2, "x,5", GapMapLink{0, 5}},
        {2, "10", std::nullopt},     // one part
        {2, "10,5,1", std::nullopt}, // three parts
        {0, "10", std::nullopt},     // the venue column has no links
        {3, "10,5", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<GapMapLink> link = gapMapLink(c.column, c.target);
        ASSERT_EQ(link.has_value(), c.link.has_value()) << c.column << " " << c.target;
        if (link) {
            EXPECT_EQ(link->race, c.link->race) << c.target;
            EXPECT_EQ(link->horse, c.link->horse) << c.target;
        }
    }
    // Every horse link the map writes leads back to its race and runner.
    const auto row = gapMapRow("中山,11R 有馬記念 G1, 5 ディープインパクト,10");
    ASSERT_TRUE(row);
    const std::string& cell = (*row)[2];
    const size_t from = cell.find('"') + 1;
    const auto link = gapMapLink(2, cell.substr(from, cell.find('"', from) - from));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->race, 10);
    EXPECT_EQ(link->horse, std::optional(5));
    // Three fields are too few, so gapMapRow returns nothing.
    EXPECT_FALSE(gapMapRow("a,b,c"));
}

TEST(GapBetLines, BlanksInheritAndOtherVenuesAreSkipped) {
    GapMap map;
    map.date = "20061224";
    map.rows = {
        {"中山", "11R <A HREF=\"10\">有馬記念</A>", " 5 <A HREF=\"10,5\">A</A>"},
        // Second gap horse of the race: venue and race from the row above.
        {" ", " ", "12 <A HREF=\"10,12\">B</A>"},
        {" ", "12R <A HREF=\"11\">C</A>", " 3 <A HREF=\"11,3\">C</A>"},
        // A venue outside the ten central venues has no code.
        {"大井", " 9R <A HREF=\"12\">D</A>", " 1 <A HREF=\"12,1\">D</A>"},
        {" ", " ", " 2 <A HREF=\"12,2\">E</A>"},
        // A malformed line of the file: nothing to bet on.
        {"", "", ""},
        {"東京", " 1R <A HREF=\"13\">F</A>", "16 <A HREF=\"13,16\">F</A>"},
    };
    auto out = gapBetLines(map);
    // First row: 中山 code 05, date 20061224, race 11, type 0, horse 05, then 0000; the place line
    // changes only the type to 1. The second row inherits race 11 with horse 12. 東京 is code 04,
    // and its race " 1" becomes 01.
    const std::vector<std::string> expected = {
        "0520061224110050000", "0520061224111050000", "0520061224110120000", "0520061224111120000",
        "0520061224120030000", "0520061224121030000", "0420061224010160000", "0420061224011160000",
    };
    EXPECT_EQ(out.lines, expected);
    // Three rows are skipped: the 大井 row, the blank row that inherits 大井, and the empty row. 大井 is
    // listed only once.
    EXPECT_EQ(out.skippedRows, 3);
    EXPECT_EQ(out.skippedVenues, std::vector<std::string>{"大井"});
}

} // namespace
} // namespace velmar::bets
