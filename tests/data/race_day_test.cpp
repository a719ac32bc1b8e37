/*
 * Tests the loading of a race day from its race, entry, horse and odds files, read either from a
 * directory or from texts held in memory. makeDay builds a day's lines with a tag in each runner
 * line, and writeDay puts them in a temporary directory. loadOnto repeats the program's own step
 * of replacing the day only when a load succeeds. The tests check how runners are grouped into
 * per-race ranges, how strictly the runner count is read, how odds are matched to races by key,
 * how a partial load keeps the earlier files, the capacity limits, read errors, line-end splitting
 * and the race-list-only load.
 */
#include "data/file_io.h"
#include "data/horse_line.h"
#include "data/race_day.h"
#include "data/utf8_path.h"
#include "support/cp932_line.h"
#include "support/race_line.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmar::data;
using namespace velmar::testing;

namespace {

// A day of `races` races with `runners` runners each. Runner and horse lines
// carry "<race>-<horse>" so a test can tell which line it got; `tag` tells
// days apart.
struct DayFiles {
    // Each vector holds one file's lines without line ends; crlfJoin joins them when a test writes
    // or passes a file.
    std::vector<std::string> races, entries, horses, odds;
};

// A day whose race k has counts[k] runners.
DayFiles makeDay(const std::vector<int>& counts, const std::string& date = "20061224") {
    DayFiles d;
    for (int k = 0; k < static_cast<int>(counts.size()); ++k) {
        const int runners = counts[static_cast<size_t>(k)];
        RaceLineFields r;
        // Race numbers run 01 to 12, and the venue changes every 12 races, so k = 13 gives race
        // "02" at venue "01".
        r.raceNo = twoDigits(k % 12 + 1);
        r.venue = k < 12 ? "05" : k < 24 ? "01" : "07";
        r.date = date;
        // The loader groups runners by this two-character count; the tests below overwrite it at
        // offset 336.
        r.runnerCount = twoDigits(runners);
        d.races.push_back(raceLine(r));
        for (int n = 1; n <= runners; ++n) {
            // The date in the tag tells lines of different days apart, so race 11, runner 1 of
            // 20061224 reads "20061224:11-1".
            std::string tag = date + ":" + std::to_string(k) + "-" + std::to_string(n);
            // The tag goes where EntryLine and HorseLine read the horse name, which is how
            // entryTag and horseNameText find it again.
            d.entries.push_back(Cp932Line(741).put(33, tag));
            d.horses.push_back(Cp932Line(1064).put(8, tag));
        }
        Cp932Line odds(1502);
        // The odds line opens with the race line's first 22 characters, the key the loader matches
        // odds to races by.
        odds.put(1, d.races.back().substr(0, 22));
        for (int n = 1; n <= runners; ++n)
            odds.put(winOddsColumn(n), "000" + twoDigits(n + 10));
        d.odds.push_back(odds);
    }
    return d;
}

DayFiles makeDay(int races, int runners, const std::string& date = "20061224") {
    return makeDay(std::vector<int>(static_cast<size_t>(races), runners), date);
}

// With withOdds false, an odds file already in the directory is left as it is, so a test can check
// that earlier odds survive.
void writeDay(const TempDir& dir, const DayFiles& d, bool withOdds = true) {
    dir.write(kRaceFileName, crlfJoin(d.races));
    dir.write(kEntryFileName, crlfJoin(d.entries));
    dir.write(kHorseFileName, crlfJoin(d.horses));
    if (withOdds)
        dir.write(kOddsFileName, crlfJoin(d.odds));
}

// Loads on top of `day` as the program does: a load that succeeds replaces
// the day; the result is whether the load was complete.
template <class Source> bool loadOnto(const Source& source, RaceDay& day) {
    // The current day goes in so that a partial load can keep the files that are missing from the
    // new one.
    auto loaded = loadRaceDay(source, day);
    EXPECT_TRUE(loaded.ok()) << (loaded.ok() ? std::string() : loaded.error().message);
    if (!loaded)
        return false;
    // A successful load replaces the day even when it is incomplete; a failed one leaves it as it
    // was.
    day = std::move(loaded->day);
    return loaded->complete;
}

std::string entryTag(const RaceDay& day, int i) {
    return EntryLine{day.entryLine(i)}.horseNameText();
}

} // namespace

// 12 races of 16 runners give 192 lines, and race 11 starts at 11 × 16 = 176 and ends at 191; race
// 12 is past the day, so its texts are empty and it has no range.
TEST(RaceDay, GroupsRunnersByRunnerCount) {
    TempDir dir;
    writeDay(dir, makeDay(12, 16));
    auto loaded = loadRaceDay(dir.path());
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_TRUE(loaded->complete);
    const RaceDay& day = loaded->day;
    EXPECT_EQ(day.raceCount, 12);
    EXPECT_EQ(day.entryLines.size(), 192u);
    EXPECT_EQ(day.horseLines.size(), 192u);

    auto r11 = runnerRange(day, 11);
    ASSERT_TRUE(r11);
    EXPECT_EQ(r11->first, 176);
    EXPECT_EQ(r11->last, 191);
    EXPECT_EQ(*firstRunner(day, 11), 176);
    EXPECT_EQ(*lastRunner(day, 11), 191);
    EXPECT_EQ(*firstRunner(day, 0), 0);
    EXPECT_EQ(entryTag(day, r11->first), "20061224:11-1");
    EXPECT_EQ(HorseLine{day.horseLine(r11->last)}.horseNameText(), "20061224:11-16");
    EXPECT_EQ(day.texts(11).raceNoText, "12");
    EXPECT_EQ(day.texts(12).raceNoText, "");
    EXPECT_FALSE(runnerRange(day, 12));
    EXPECT_FALSE(runnerRange(day, -1));
}

TEST(RaceDay, RunnerRangesOfUnevenRaces) {
    // counts per race -> the first runner line and the count of every race; a
    // race of 0 runners takes no lines and moves nothing along.
    struct Case {
        const char* what;
        std::vector<int> counts;
        std::vector<int> firsts;
    };
    // Each first line is the running sum of the counts before it, so {4, 18, 0} gives 0, 4 and 22;
    // a race of 0 runners gets last = first − 1.
    const Case cases[] = {
        {"a race of 0 runners in the middle", {3, 0, 2}, {0, 3, 3}},
        {"a race of 0 runners first", {0, 5, 1}, {0, 0, 5}},
        {"a race of 0 runners last", {4, 18, 0}, {0, 4, 22}},
        {"one runner each", {1, 1, 1}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        const DayFiles d = makeDay(c.counts);
        const std::string races = crlfJoin(d.races), entries = crlfJoin(d.entries),
                          horses = crlfJoin(d.horses);
        RaceDay day;
        ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, std::nullopt}, day)) << c.what;
        for (int k = 0; k < static_cast<int>(c.counts.size()); ++k) {
            const auto r = runnerRange(day, k);
            ASSERT_TRUE(r) << c.what << " race " << k;
            const int first = c.firsts[static_cast<size_t>(k)];
            const int count = c.counts[static_cast<size_t>(k)];
            EXPECT_EQ(r->first, first) << c.what << " race " << k;
            EXPECT_EQ(r->last, first + count - 1) << c.what << " race " << k;
            EXPECT_EQ(r->count(), count) << c.what << " race " << k;
            // A race without runners has no line to read its tag from.
            if (count > 0) {
                EXPECT_EQ(entryTag(day, r->first), "20061224:" + std::to_string(k) + "-1")
                    << c.what << " race " << k;
            }
        }
    }
}

TEST(RaceDay, RunnerCountIsConvertedStrictly) {
    DayFiles d = makeDay(4, 10);
    // Offset 336 holds the runner count of race 2; "1a" fails, and so do later races, since their
    // first line depends on this count.
    d.races[2].replace(336, 2, "1a");
    RaceDay day;
    std::string races = crlfJoin(d.races), entries = crlfJoin(d.entries),
                horses = crlfJoin(d.horses);
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, std::nullopt}, day));

    EXPECT_EQ(runnerRange(day, 1)->first, 10); // races before the bad one still work
    for (int k : {2, 3}) {
        auto r = runnerRange(day, k);
        ASSERT_FALSE(r) << k;
        const std::string& m = r.error().message;
        EXPECT_EQ(r.error().kind, velmar::ErrorKind::InvalidData);
        // The message names the file, the 1-based line, the race and the raw text that failed.
        EXPECT_EQ(m, "cnx_den1.vd2 の 3 行目（中山03R）の出走頭数「1a」を数値に変換できません。");
    }
    // A blank or negative count is no count either.
    d.races[2].replace(336, 2, "  ");
    races = crlfJoin(d.races);
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, std::nullopt}, day));
    EXPECT_FALSE(runnerRange(day, 3));
    // A negative count is refused as well; race 2 itself now fails.
    d.races[2].replace(336, 2, "-1");
    races = crlfJoin(d.races);
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, std::nullopt}, day));
    EXPECT_FALSE(runnerRange(day, 2));
}

TEST(RaceDay, OddsBelongToTheRaceWithTheSameKey) {
    DayFiles d = makeDay(3, 5);
    // Race 1 loses its odds, while races 0 and 2 keep theirs, because matching goes by each race's
    // key.
    d.odds[1].replace(0, 22, std::string(d.odds[1].substr(0, 21)) + "9"); // weekday differs
    std::string races = crlfJoin(d.races), entries = crlfJoin(d.entries),
                horses = crlfJoin(d.horses), odds = crlfJoin(d.odds);
    RaceDay day;
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, odds}, day));
    EXPECT_TRUE(hasOdds(day, 0));
    EXPECT_EQ(oddsOf(day, 0, 1), std::optional<std::string_view>("00011"));
    EXPECT_EQ(oddsOf(day, 2, 5), std::optional<std::string_view>("00015"));
    EXPECT_FALSE(hasOdds(day, 1));
    EXPECT_EQ(oddsOf(day, 1, 1), std::nullopt);
    // Race 3 is past a three-race day, so it has no odds.
    EXPECT_EQ(oddsOf(day, 3, 1), std::nullopt);
    // One unmatched race still leaves oddsOfSameDay true.
    EXPECT_TRUE(oddsOfSameDay(day));

    // Odds of another day: no race has odds.
    DayFiles other = makeDay(3, 5, "20061223");
    std::string otherOdds = crlfJoin(other.odds);
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, otherOdds}, day));
    EXPECT_FALSE(oddsOfSameDay(day));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(oddsOf(day, k, 1), std::nullopt) << k;

    // Lines too short to carry a key never match, even each other.
    std::string shortRaces = "05\r\n", shortOdds = "05\r\n";
    ASSERT_TRUE(loadOnto(RaceDayFiles{shortRaces, entries, horses, shortOdds}, day));
    EXPECT_FALSE(hasOdds(day, 0));
    EXPECT_FALSE(oddsOfSameDay(day));
}

TEST(RaceDay, MissingFilesKeepWhatWasThere) {
    TempDir dir;
    RaceDay day;
    // Nothing on disk: not complete, no error, nothing read.
    auto none = loadRaceDay(dir.path(), day);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->complete);
    EXPECT_EQ(none->day.raceCount, 0);

    writeDay(dir, makeDay(3, 4, "20061223"));
    ASSERT_TRUE(loadOnto(dir.path(), day));
    // This copy is kept to show that the partial load below leaves the three runner files
    // unchanged.
    const RaceDay first = day;

    // The next day arrives without its horse file: the three files stay those
    // of the first day, the odds are taken independently.
    DayFiles next = makeDay(2, 6, "20061224");
    std::filesystem::remove(dir.path() / kHorseFileName);
    dir.write(kRaceFileName, crlfJoin(next.races));
    dir.write(kEntryFileName, crlfJoin(next.entries));
    dir.write(kOddsFileName, crlfJoin(next.odds));
    // A missing horse file makes the load incomplete but not failed: the race, entry and horse
    // lines stay, and the odds are replaced.
    EXPECT_FALSE(loadOnto(dir.path(), day));
    EXPECT_EQ(day.raceCount, 3);
    EXPECT_EQ(day.raceLines, first.raceLines);
    EXPECT_EQ(day.entryLines, first.entryLines);
    EXPECT_EQ(day.horseLines, first.horseLines);
    // The texts come from the kept race lines, so the date key is still that of the first day.
    EXPECT_EQ(day.texts(2).raceDateKey, "20061223");
    EXPECT_EQ(day.oddsLines, next.odds);

    // Complete day without an odds file: the odds lines stay as they were.
    std::filesystem::remove(dir.path() / kOddsFileName);
    DayFiles third = makeDay(1, 2, "20061230");
    // The odds file was removed above, so this complete day has no odds on disk.
    writeDay(dir, third, false);
    ASSERT_TRUE(loadOnto(dir.path(), day));
    EXPECT_EQ(day.raceCount, 1);
    EXPECT_EQ(day.raceLines, third.races);
    EXPECT_EQ(day.oddsLines, next.odds);
    EXPECT_EQ(day.texts(1).raceDateKey, ""); // texts of the earlier, longer day are gone
}

TEST(RaceDay, ShortRunnerFilesReadAsEmpty) {
    DayFiles d = makeDay(2, 3);
    // Two races of 3 need 6 lines, but only 4 entry lines and 2 horse lines are given.
    d.entries.resize(4);
    d.horses.resize(2);
    std::string races = crlfJoin(d.races), entries = crlfJoin(d.entries),
                horses = crlfJoin(d.horses);
    RaceDay day;
    // A longer earlier day must not leak into the short one.
    DayFiles big = makeDay(3, 10, "20061001");
    std::string bigRaces = crlfJoin(big.races), bigEntries = crlfJoin(big.entries),
                bigHorses = crlfJoin(big.horses);
    // A longer day is loaded first, so any leftover line at indices 4 and 5 would show up in the
    // checks below.
    ASSERT_TRUE(loadOnto(RaceDayFiles{bigRaces, bigEntries, bigHorses, std::nullopt}, day));
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, entries, horses, std::nullopt}, day));

    auto r1 = runnerRange(day, 1);
    ASSERT_TRUE(r1);
    EXPECT_EQ(r1->first, 3);
    EXPECT_EQ(r1->last, 5);
    EXPECT_EQ(entryTag(day, 3), "20061224:1-1");
    // An index past the end of the file reads as an empty line, not as the earlier day's line.
    EXPECT_EQ(day.entryLine(4), "");
    EXPECT_EQ(day.entryLine(5), "");
    EXPECT_EQ(day.horseLine(3), "");
    EXPECT_EQ(day.entryLine(-1), "");
    HorseLine missing{day.horseLine(5)};
    EXPECT_EQ(missing.horseNameText(), "");
    // An empty horse line reads as a horse with no past run in use.
    EXPECT_FALSE(missing.past(1).inUse());
}

TEST(RaceDay, OverCapacityIsRefusedAndTheDayStays) {
    TempDir dir;
    writeDay(dir, makeDay(2, 3));
    RaceDay day;
    ASSERT_TRUE(loadOnto(dir.path(), day));

    struct Case {
        const char* what;
        DayFiles files;
        const char* message;
    };
    DayFiles manyRaces = makeDay(40, 1);
    // The odds are cut back to 2 lines so that only the race count goes over its limit.
    manyRaces.odds.resize(2);
    DayFiles manyRunners = makeDay(2, 3);
    // 1001 lines is one more than the 1000 allowed.
    manyRunners.entries.resize(1001, "x");
    DayFiles manyHorses = makeDay(2, 3);
    manyHorses.horses.resize(1001, "x");
    DayFiles manyOdds = makeDay(2, 3);
    manyOdds.odds.resize(40, "x");
    const Case cases[] = {
        {"races", manyRaces,
         "cnx_den1.vd2 はレースが 40 行あり、上限の 39 "
         "行を超えています。このデータは読み込めません。"},
        {"runners", manyRunners,
         "cnx_den2.vd2 は出走馬が 1001 行あり、上限の 1000 行を超えています。"
         "このデータは読み込めません。"},
        {"horses", manyHorses,
         "cnx_uma.vd2 は馬が 1001 行あり、上限の 1000 "
         "行を超えています。このデータは読み込めません。"},
        {"odds", manyOdds,
         "cnx_ods.vd2 は予想オッズが 40 行あり、上限の 39 行を超えています。"
         "このデータは読み込めません。"},
    };
    // (The day passed in is never changed: loadRaceDay takes it as const.)
    for (const auto& c : cases) {
        writeDay(dir, c.files);
        auto r = loadRaceDay(dir.path(), day);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().kind, velmar::ErrorKind::Capacity) << c.what;
        EXPECT_EQ(r.error().message, c.message);
    }

    // Exactly at the limits is a normal day.
    DayFiles full = makeDay(39, 25);
    full.entries.resize(1000, "x");
    full.horses.resize(1000, "x");
    writeDay(dir, full);
    auto r = loadRaceDay(dir.path(), day);
    ASSERT_TRUE(r) << r.error().message;
    EXPECT_EQ(r->day.raceCount, 39);
    EXPECT_EQ(*lastRunner(r->day, 38), 974);
}

TEST(RaceDay, UnreadableFileIsAnErrorAndTheDayStays) {
    TempDir dir;
    writeDay(dir, makeDay(2, 3));
    RaceDay day;
    ASSERT_TRUE(loadOnto(dir.path(), day));
    writeDay(dir, makeDay(3, 3, "20070101"));
    std::filesystem::remove(dir.path() / kHorseFileName);
    // A directory at the horse file's path makes the read fail with Io, not count as a missing
    // file.
    std::filesystem::create_directory(dir.path() / kHorseFileName);
    auto r = loadRaceDay(dir.path(), day);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, velmar::ErrorKind::Io);
    EXPECT_EQ(r.error().message,
              "ファイルを読み込めません: " + velmar::data::utf8Of(dir.path() / "cnx_uma.vd2"));
}

TEST(RaceDay, LineEndsAndEmptyFiles) {
    RaceDay day;
    std::string races = raceLine(RaceLineFields{}) + "\n" + raceLine(RaceLineFields{}) + "\r" +
                        raceLine(RaceLineFields{});
    ASSERT_TRUE(loadOnto(RaceDayFiles{races, "", "", std::nullopt}, day));
    EXPECT_EQ(day.raceCount, 3);
    EXPECT_EQ(day.raceLines[2].size(), 777u);
    ASSERT_TRUE(loadOnto(RaceDayFiles{"", "", "", ""}, day));
    EXPECT_EQ(day.raceCount, 0);
    EXPECT_TRUE(day.oddsLines.empty());
    EXPECT_FALSE(runnerRange(day, 0));
}

TEST(RaceDay, CountFileLinesSplitsLikeTheLoader) {
    TempDir dir;
    // CR LF straddling the 32 KiB read boundary must count once.
    std::string straddle = std::string(32767, 'a') + "\r\n" + "b";
    const std::string cases[] = {
        "", "a", "a\r\n", "a\r\nb", "a\rb\nc\r\n", "\r\n\r\n", "\n\r", "a\n\nb\r\r", straddle,
    };
    for (const auto& content : cases) {
        dir.write("f", content);
        auto n = countFileLines(dir.path() / "f");
        ASSERT_TRUE(n);
        // Comparing with splitLines checks that both treat bare CR, bare LF, CRLF and a last line
        // without an end the same way.
        EXPECT_EQ(*n, splitLines(content).size()) << content.substr(0, 20);
    }
    // Unlike a day load, counting a missing file is an error.
    EXPECT_FALSE(countFileLines(dir.path() / "missing"));
}

TEST(RaceDay, RaceListMatchesTheFullLoad) {
    TempDir dir;
    // An empty directory is a success, but not a complete one.
    auto none = loadRaceList(dir.path());
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->complete);

    writeDay(dir, makeDay(5, 7));
    auto listed = loadRaceList(dir.path());
    ASSERT_TRUE(listed && listed->complete);
    auto loaded = loadRaceDay(dir.path());
    ASSERT_TRUE(loaded && loaded->complete);
    const RaceDay& list = listed->day;
    const RaceDay& full = loaded->day;
    EXPECT_EQ(list.raceCount, full.raceCount);
    EXPECT_EQ(list.raceLines, full.raceLines);
    for (int k = 0; k < full.raceCount; ++k)
        EXPECT_EQ(list.texts(k).menuCaption, full.texts(k).menuCaption);
    // The race list reads no entry lines.
    EXPECT_TRUE(list.entryLines.empty());

    DayFiles tooMany = makeDay(2, 3);
    tooMany.horses.resize(1001, "x");
    writeDay(dir, tooMany);
    // The race list still checks the horse file against its limit, even though it does not keep
    // horse lines.
    auto refused = loadRaceList(dir.path(), list);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, velmar::ErrorKind::Capacity);
    EXPECT_EQ(refused.error().message, "cnx_uma.vd2 は馬が 1001 行あり、上限の 1000 "
                                       "行を超えています。このデータは読み込めません。");
}
