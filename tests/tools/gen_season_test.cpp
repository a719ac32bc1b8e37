// A generated season: the same horses run on several days, and what a later
// day's horse lines say about the earlier days must be the season's own
// results. The files are read back through the program's loader and readers;
// the expectations come from the season object, not from the files.

#include "refused_options.h"
#include "support/files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/day_files.h"
#include "tools/season.h"
#include "tools/season_files.h"

#include "data/file_io.h"
#include "data/horse_line.h"
#include "data/import.h"
#include "data/race_day.h"
#include "data/race_line.h"
#include "data/text.h"
#include "tools/gen_calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace fs = std::filesystem;
using namespace velmar;
using namespace velmar::tools;

namespace {

using velmar::testing::argOf;
using velmar::testing::builtProgram;
using velmar::testing::namesIn;
using velmar::testing::readBytes;
using velmar::testing::runProgram;
using velmar::testing::TempDir;

SeasonOptions smallOptions() {
    SeasonOptions o;
    o.from = "20270102";
    // Four weekends: long enough that a newcomer of the last ones would show
    // invented races inside the season if its history were not kept before it.
    o.days = 8;
    o.races = 6; // one venue: 2-year-olds, a 新馬 race, older horses and a steeplechase
    o.seed = 1;
    return o;
}

// Function-local static: the season is generated on the first call and then shared by every test
// that asks for it, which only read it through the const reference. The CLI and seed tests
// generate their own seasons instead.
const GeneratedSeason& smallSeason() {
    static const GeneratedSeason season = generateSeason(smallOptions());
    return season;
}

// Every day of the season written as loose files and loaded by the program's loader.
std::vector<data::RaceDay> loadedDays(const GeneratedSeason& season) {
    // TempDir removes the folder and the written files when this function returns, so the returned
    // days are used after their files are gone.
    TempDir dir;
    std::vector<data::RaceDay> days;
    for (const auto& d : season.days) {
        // A day written as loose files must come back as exactly one path, and that path is the
        // one handed to the loader.
        auto written = writeSeasonDay(dir.path(), d, Generation::Vd2, false);
        if (!written || written->size() != 1)
            throw std::runtime_error("cannot write " + d.card.date);
        // The helper returns a value, and gtest's ASSERT macros only work in functions returning
        // void, so failures are thrown instead. An incomplete load counts as a failure too.
        auto loaded = data::loadRaceDay(written->front());
        if (!loaded || !loaded->complete)
            throw std::runtime_error("cannot load " + d.card.date);
        days.push_back(std::move(loaded->day));
    }
    return days;
}

// What a past-race block naming a season race must show, from the season's
// card and results.
struct SeasonRun {
    // meetingNo and meetingDay are kept as two-digit text, because the past-race reader hands them
    // back as text. For example, meeting 5 is stored as "05".
    std::string venueCode, meetingNo, meetingDay, surfaceCode;
    int distance = 0, runnerCount = 0, horseNo = 0, finishPos = 0, popularity = 0;
};
using HorseDate = std::pair<int, std::string>;

// Keyed by (horse code, date) in a std::map, so the keys are sorted by code and then by date.
// Dates are YYYYMMDD strings, so that string order is calendar order, and runDates in the
// past-race test relies on it.
std::map<HorseDate, SeasonRun> truthOf(const GeneratedSeason& season) {
    std::map<HorseDate, SeasonRun> truth;
    for (const auto& d : season.days) {
        // Result k is paired with card race k by index. The finishing-order test separately
        // asserts that the counts match.
        for (size_t k = 0; k < d.results.size(); ++k) {
            const Race& race = d.card.races[k];
            for (const auto& r : d.results[k].runners) {
                // runnerCount counts every runner on the card, scratched ones included.
                SeasonRun run{race.venueCode,
                              zeroPadded(race.meetingNo, 2),
                              zeroPadded(race.meetingDay, 2),
                              race.surfaceCode,
                              race.distance,
                              static_cast<int>(race.runners.size()),
                              r.horseNo,
                              r.finishPos,
                              r.popularity};
                // emplace keeps the first entry and reports false for a key already present. That
                // can only happen if a horse appears in two races on one day.
                const bool once = truth.emplace(HorseDate{r.horseCode, d.card.date}, run).second;
                if (!once)
                    ADD_FAILURE() << "horse " << r.horseCode << " twice on " << d.card.date;
            }
        }
    }
    return truth;
}

} // namespace

// seasonDates(from, days) takes the Saturdays and Sundays on or after `from`. Starting on Friday
// 20270101 skips that day, and starting on 20261228 crosses into January.
TEST(GenSeason, RaceDaysAreTheWeekendsFromTheFirstDate) {
    struct Case {
        const char* from;
        int days;
        std::vector<std::string> dates;
    };
    const Case cases[] = {
        {"20270101", 4, {"20270102", "20270103", "20270109", "20270110"}}, // from a Friday
        {"20270103", 2, {"20270103", "20270109"}},                         // from a Sunday
        {"20261228", 3, {"20270102", "20270103", "20270109"}},             // over the new year
        {"20270102", 1, {"20270102"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(seasonDates(c.from, c.days), c.dates) << c.from;
    std::vector<std::string> dates;
    for (const auto& d : smallSeason().days)
        dates.push_back(d.card.date);
    // Eight race days from Saturday 20270102 are the four weekends 0102/0103 through 0123/0124.
    EXPECT_EQ(dates, seasonDates("20270102", 8));
}

TEST(GenSeason, LaterDaysCarryTheSeasonsResultsInTheirPastRaces) {
    const GeneratedSeason& season = smallSeason();
    const auto truth = truthOf(season);
    const auto days = loadedDays(season);
    const std::string firstDate = season.days.front().card.date;
    // Built in truth's sorted order, so each horse's dates come out ascending.
    std::map<int, std::vector<std::string>> runDates; // horse -> its season days, in order
    for (const auto& [key, run] : truth)
        runDates[key.first].push_back(key.second);

    size_t seasonBlocks = 0, expectedSeasonBlocks = 0, inventedBlocks = 0;
    for (size_t d = 0; d < days.size(); ++d) {
        const data::RaceDay& day = days[d];
        const std::string today = season.days[d].card.date;
        for (int k = 0; k < day.raceCount; ++k) {
            auto range = data::runnerRange(day, k);
            ASSERT_TRUE(range) << range.error().message;
            for (int i = range->first; i <= range->last; ++i) {
                const data::HorseLine line{day.horseLine(i)};
                const int code = line.horseCodeValue();
                SCOPED_TRACE(today + " race " + std::to_string(k + 1) + " horse " +
                             std::to_string(code));
                // Its season races before today, most recent first, at most five.
                std::vector<std::string> before;
                // Inserting at the front reverses the order. For example, runs on 0102, 0109 and
                // 0116 seen on 0117 give before = 0116, 0109, 0102, the order in which the horse
                // line's blocks are compared.
                for (const auto& date : runDates[code])
                    if (date < today)
                        before.insert(before.begin(), date);
                // A horse line has five past-race blocks, so season runs older than the fifth most
                // recent cannot appear.
                if (before.size() > 5)
                    before.resize(5);
                expectedSeasonBlocks += before.size();
                for (int b = 1; b <= 5; ++b) {
                    const data::PastRace p = line.past(b);
                    // Blocks past the season runs may be empty or may hold invented races. A block
                    // in use must be dated before the season's first day, and the YYYYMMDD string
                    // comparison makes that a date comparison.
                    if (b > static_cast<int>(before.size())) {
                        // The rest was invented, before the season.
                        if (p.inUse()) {
                            ++inventedBlocks;
                            EXPECT_LT(std::string(p.raceDate()), firstDate) << "block " << b;
                        }
                        continue;
                    }
                    // ASSERT here because a block with the wrong date would mismatch on every
                    // field that follows. It ends the whole test rather than just this block.
                    ASSERT_EQ(p.raceDate(), before[static_cast<size_t>(b - 1)]) << "block " << b;
                    const SeasonRun& t = truth.at({code, before[static_cast<size_t>(b - 1)]});
                    EXPECT_TRUE(p.inUse());
                    EXPECT_EQ(p.finishPosValue(), t.finishPos) << "block " << b;
                    EXPECT_EQ(p.popularityValue(), t.popularity) << "block " << b;
                    EXPECT_EQ(p.venueCode(), t.venueCode);
                    EXPECT_EQ(p.meetingNo(), t.meetingNo);
                    EXPECT_EQ(p.meetingDay(), t.meetingDay);
                    EXPECT_EQ(p.surfaceCode(), t.surfaceCode);
                    EXPECT_EQ(p.distanceValue(), t.distance);
                    EXPECT_EQ(p.runnerCountValue(), t.runnerCount);
                    EXPECT_EQ(p.horseNoValue(), t.horseNo);
                    ++seasonBlocks;
                }
            }
        }
    }
    // Every expected season block was found and checked. The two GT checks ensure that both the
    // season path and the invented path were actually exercised.
    EXPECT_EQ(seasonBlocks, expectedSeasonBlocks);
    EXPECT_GT(seasonBlocks, 0u);
    EXPECT_GT(inventedBlocks, 0u);
}

TEST(GenSeason, EachRaceHasOneFinishingOrderOverItsStarters) {
    const GeneratedSeason& season = smallSeason();
    const auto days = loadedDays(season);
    // Counts only codes from kFell upward (see the check below), enough to show that each kind
    // occurs somewhere in the season.
    std::map<int, int> codes; // finishing codes 31..35 over the season
    for (size_t d = 0; d < days.size(); ++d) {
        const data::RaceDay& day = days[d];
        // Results and loaded races must line up one-to-one before they can be compared by index.
        ASSERT_EQ(season.days[d].results.size(), static_cast<size_t>(day.raceCount));
        for (int k = 0; k < day.raceCount; ++k) {
            const RaceResult& res = season.days[d].results[static_cast<size_t>(k)];
            const data::RaceLine raceLine{day.raceLine(k)};
            SCOPED_TRACE(res.raceKey);
            EXPECT_EQ(res.raceKey, raceLine.raceKey());
            EXPECT_EQ(res.date, raceLine.raceDate());
            EXPECT_EQ(res.venueCode, raceLine.venueCode());
            EXPECT_EQ(res.raceNo, raceLine.raceNoValue());
            auto range = data::runnerRange(day, k);
            ASSERT_TRUE(range);
            ASSERT_EQ(res.runners.size(), static_cast<size_t>(range->count()));
            std::set<int> places, popularities;
            int placed = 0, started = 0;
            for (int n = 1; n <= range->count(); ++n) {
                const RunnerResult& r = res.runners[static_cast<size_t>(n - 1)];
                // Results list runners in horse-number order: horse n is results index n-1 and
                // loaded line range->first + n - 1.
                EXPECT_EQ(r.horseNo, n);
                EXPECT_EQ(r.horseCode,
                          data::HorseLine{day.horseLine(range->first + n - 1)}.horseCodeValue());
                const auto odds = data::oddsOf(day, k, n);
                ASSERT_TRUE(odds.has_value());
                // Scratched exactly when the day's odds line says "/".
                EXPECT_EQ(data::trim(*odds) == "/", r.finishPos == kScratched) << "horse " << n;
                if (r.finishPos >= kFell)
                    ++codes[r.finishPos];
                // Scratched and excluded runners carry their code as popularity too, and they
                // count neither as started nor as placed.
                if (r.finishPos == kScratched || r.finishPos == kExcluded) {
                    EXPECT_EQ(r.popularity, r.finishPos) << "horse " << n;
                    continue;
                }
                ++started;
                popularities.insert(r.popularity);
                // Positions 1 to 18 are placings. Anything else a starter gets must be a code from
                // kFell through kDidNotFinish.
                if (r.finishPos >= 1 && r.finishPos <= 18) {
                    ++placed;
                    places.insert(r.finishPos);
                } else {
                    EXPECT_TRUE(r.finishPos >= kFell && r.finishPos <= kDidNotFinish)
                        << "horse " << n << ": " << r.finishPos;
                }
            }
            // 1..placed and 1..started, each once.
            EXPECT_EQ(static_cast<int>(places.size()), placed);
            // A set size equal to the count means no repeats, and with the maximum equal to the
            // count and the minimum equal to 1 the set is exactly 1..count. For example, placed 3
            // requires {1,2,3}. With no placings, the empty-set defaults 0 and 1 make both checks
            // pass.
            EXPECT_EQ(places.empty() ? 0 : *places.rbegin(), placed);
            EXPECT_EQ(places.empty() ? 1 : *places.begin(), 1);
            EXPECT_EQ(static_cast<int>(popularities.size()), started);
            EXPECT_EQ(popularities.empty() ? 0 : *popularities.rbegin(), started);
            EXPECT_EQ(popularities.empty() ? 1 : *popularities.begin(), 1);
        }
    }
    // The season shows every kind of end a review has to count.
    EXPECT_GT(codes[kFell] + codes[kDisqualified] + codes[kDidNotFinish], 0);
    EXPECT_GT(codes[kScratched], 0);
    EXPECT_GT(codes[kExcluded], 0);
}

TEST(GenSeason, AHorseRunsOnceADayKeepsItselfAndRestsBetweenRuns) {
    const GeneratedSeason& season = smallSeason();
    const auto days = loadedDays(season);
    struct Seen {
        std::string name, sexCode;
        int birthYear = 0;
        long lastDay = 0;
    };
    std::map<int, Seen> horses;
    int reruns = 0;
    for (size_t d = 0; d < days.size(); ++d) {
        const data::RaceDay& day = days[d];
        const std::string today = season.days[d].card.date;
        // dayNumber turns a date into a day count, so subtracting two of them gives the days
        // between.
        const long dayNo = dayNumber(today);
        std::set<int> todays;
        size_t lines = 0;
        for (int k = 0; k < day.raceCount; ++k) {
            auto range = data::runnerRange(day, k);
            ASSERT_TRUE(range);
            for (int i = range->first; i <= range->last; ++i, ++lines) {
                const data::HorseLine h{day.horseLine(i)};
                const data::EntryLine e{day.entryLine(i)};
                const int code = h.horseCodeValue();
                EXPECT_TRUE(todays.insert(code).second) << code << " twice on " << today;
                // Birth year is the calendar year minus the listed age. For example, age 2 in 2027
                // gives 2025. It must stay the same on every day a horse runs.
                const Seen now{h.horseNameText(), std::string(e.sexCode()),
                               digitsOf(today, 0, 4) - e.ageValue(), dayNo};
                EXPECT_EQ(e.horseNameText(), now.name);
                // The first sighting stores the horse. Later sightings are compared with the
                // stored one and counted as reruns.
                auto [it, first] = horses.try_emplace(code, now);
                if (first)
                    continue;
                ++reruns;
                EXPECT_EQ(it->second.name, now.name) << code;
                EXPECT_EQ(it->second.sexCode, now.sexCode) << code;
                EXPECT_EQ(it->second.birthYear, now.birthYear) << code;
                // At least six days between runs: Sunday to the next Saturday is exactly 6, while
                // Saturday to Sunday is 1, so no horse runs both days of a weekend.
                EXPECT_GE(dayNo - it->second.lastDay, 6) << code << " on " << today;
                it->second.lastDay = dayNo;
            }
        }
        // Every runner line of the day was a different horse.
        EXPECT_EQ(todays.size(), lines);
    }
    // Without any reruns, the identity and rest checks above would never run.
    EXPECT_GT(reruns, 0);
}

TEST(GenSeason, ResultOfNamesTheRaceByHorseAndDate) {
    const GeneratedSeason& season = smallSeason();
    const auto truth = truthOf(season);
    for (const auto& [key, run] : truth) {
        const RunnerResult* r = season.resultOf(key.first, key.second);
        ASSERT_NE(r, nullptr) << key.first << " " << key.second;
        EXPECT_EQ(r->horseCode, key.first);
        EXPECT_EQ(r->horseNo, run.horseNo);
        EXPECT_EQ(r->finishPos, run.finishPos);
        EXPECT_EQ(r->popularity, run.popularity);
    }
    // A day the horse did not run, and a day outside the season.
    const int code = truth.begin()->first.first;
    for (const auto& d : season.days) {
        if (!truth.count({code, d.card.date})) {
            EXPECT_EQ(season.resultOf(code, d.card.date), nullptr) << d.card.date;
        }
    }
    // This date is before the season's first day, 20270102.
    EXPECT_EQ(season.resultOf(code, "20261231"), nullptr);
}

TEST(GenSeason, SameSeedSameBytesOtherSeedOtherSeason) {
    SeasonOptions other = smallOptions();
    other.seed = 2;
    // a is regenerated with seed 1 and compared with the cached b, and c uses seed 2. Equal bytes
    // for a and b mean generation depends only on the options.
    const GeneratedSeason a = generateSeason(smallOptions());
    const GeneratedSeason& b = smallSeason();
    const GeneratedSeason c = generateSeason(other);
    ASSERT_EQ(a.days.size(), b.days.size());
    bool differs = false;
    for (size_t d = 0; d < a.days.size(); ++d) {
        auto filesOf = [](const SeasonDay& day) {
            auto files = raceCardFiles(day.card, Generation::Vd2);
            for (auto& f : oddsFiles(day.card, Generation::Vd2))
                files.push_back(std::move(f));
            return files;
        };
        const auto x = filesOf(a.days[d]), y = filesOf(b.days[d]), z = filesOf(c.days[d]);
        // With Vd2 that is three race-card files and one odds file.
        ASSERT_EQ(x.size(), 4u);
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].bytes, y[i].bytes) << a.days[d].card.date << " " << x[i].name;
            // Another seed only has to change some file on some day, not every file.
            differs |= x[i].bytes != z[i].bytes;
        }
        // The results table rows of each day must match as well.
        EXPECT_EQ(seasonResultsLines(a.days[d]), seasonResultsLines(b.days[d]));
    }
    EXPECT_TRUE(differs);
}

TEST(GenSeasonCli, WritesEveryDayAndTheResultsTable) {
    TempDir dir;
    const fs::path out = dir.path() / "season";
    // Three days from Friday 20270101 are 0102, 0103 and 0109, hence the three pairs of archives
    // below.
    const auto run =
        runProgram(builtProgram("velmar-gen"),
                   {"season", "--out", argOf(out), "--from", "20270101", "--days", "3", "--races",
                    "3", "--seed", "5", "--archive", "--standard-data", argOf(out / "Data")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"Data", "hz270102.lzh", "hz270103.lzh",
                                                      "hz270109.lzh", "j270102.lzh", "j270103.lzh",
                                                      "j270109.lzh", "results.csv"}));

    // The table lists every runner as the library's season has it.
    SeasonOptions o;
    o.from = "20270101";
    o.days = 3;
    o.races = 3;
    o.seed = 5;
    // The same options generated in-process, so the expected table and file names come from the
    // library, not from the program's output.
    const GeneratedSeason season = generateSeason(o);
    // The standard data of every course of the season, once each.
    std::set<std::string> standard;
    // The set drops a course's file seen on several days and sorts the names for the comparison.
    for (const auto& d : season.days)
        for (const auto& f : standardDataFiles(d.card, o.seed))
            standard.insert(f.name);
    EXPECT_EQ(namesIn(out / "Data"), std::vector<std::string>(standard.begin(), standard.end()));
    const auto lines = data::splitLines(readBytes(out / "results.csv"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "date,venue,race,horse_no,horse_code,finish_pos,popularity");
    // Rows follow day, then race, then runner order, starting after the header. The final check
    // rejects any extra rows.
    size_t row = 1;
    for (const auto& d : season.days)
        for (const auto& race : d.results)
            for (const auto& r : race.runners) {
                ASSERT_LT(row, lines.size());
                const auto f = data::splitFields(lines[row++], ',');
                ASSERT_EQ(f.size(), 7u);
                EXPECT_EQ(f[0], race.date);
                EXPECT_EQ(f[1], race.venueCode);
                EXPECT_EQ(data::intOf(f[2]), race.raceNo);
                EXPECT_EQ(data::intOf(f[3]), r.horseNo);
                EXPECT_EQ(data::intOf(f[4]), r.horseCode);
                EXPECT_EQ(data::intOf(f[5]), r.finishPos);
                EXPECT_EQ(data::intOf(f[6]), r.popularity);
            }
    EXPECT_EQ(row, lines.size());

    // The last day imports with its companion found beside it, and its horse
    // lines carry the earlier days.
    const fs::path home = dir.path() / "home";
    fs::create_directories(home);
    // The last day's card archive is imported into an empty home, and its odds archive j270109.lzh
    // must be found beside it as the companion.
    const auto imported = data::importArchive(home, out / "hz270109.lzh", data::RaceDay{});
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    ASSERT_TRUE(imported->companion.has_value());
    const data::RaceDay& day = imported->day;
    EXPECT_EQ(day.raceCount, 3);
    EXPECT_TRUE(data::oddsOfSameDay(day));
    EXPECT_EQ(data::RaceLine{day.raceLine(0)}.raceDate(), "20270109");
}

TEST(GenSeasonCli, LooseFilesGoIntoOneFolderPerDayAndBadOptionsFail) {
    const fs::path gen = builtProgram("velmar-gen");
    TempDir dir;
    const fs::path out = dir.path() / "season";
    const auto run = runProgram(
        gen, {"season", "--out", argOf(out), "--from", "20270102", "--days", "2", "--races", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without --archive, each day gets a folder named by its date next to results.csv.
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"20270102", "20270103", "results.csv"}));
    for (const char* date : {"20270102", "20270103"}) {
        auto loaded = data::loadRaceDay(out / date);
        ASSERT_TRUE(loaded && loaded->complete) << date;
        EXPECT_EQ(loaded->day.raceCount, 2) << date;
        EXPECT_TRUE(fs::exists(out / date / "cnx_ods.vd2")) << date;
    }

    // Each case lists the extra arguments after "season", the expected exit status and text. A
    // 7-digit date or month 13 gives 2 and the date message. Out-of-range --days, --races,
    // --runners and an unknown --gen give 105.
    velmar::testing::expectRefused(
        {"season"}, dir.path() / "refused",
        {
            {{"--from", "2027010"}, 2, "日付が不正です: 2027010 (YYYYMMDD)\n"},
            {{"--from", "20271301"}, 2, "日付が不正です: 20271301 (YYYYMMDD)\n"},
            {{"--days", "0"}, 105, "--days: "},
            {{"--races", "40"}, 105, "--races: "},
            {{"--runners", "19"}, 105, "--runners: "},
            {{"--gen", "vd4"}, 105, "--gen: "},
        });
}
