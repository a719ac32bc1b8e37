// velmar-cli review over a generated season imported day by day into one
// home, as a user takes the days in. The expected figures are worked out here
// from the generator's own results and from what `predict --json` showed for
// each race; the review must give exactly them, for any period, however often
// a day or a result comes in, and whatever broken blocks a day carries.

#include "data/home.h"
#include "history/firebird.h"
#include "history/history_store.h"
#include "support/files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/season.h"
#include "tools/season_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using testing::argOf;
using testing::runCli;
using testing::TempDir;
using tools::RunnerResult;

// Three weekends of one venue: horses rest a week between runs, so the later
// weekends carry the earlier ones' results.
tools::SeasonOptions seasonOptions(int days) {
    tools::SeasonOptions o;
    o.from = "20270102";
    o.days = days;
    o.races = 8;
    o.seed = 2;
    return o;
}

// The season's archives and standard data, written by velmar-gen itself.
void writeSeason(const tools::SeasonOptions& o, const fs::path& out, const fs::path& home) {
    const auto run = testing::runProgram(testing::builtProgram("velmar-gen"),
                                         {"season", "--out", argOf(out), "--from", o.from, "--days",
                                          std::to_string(o.days), "--races",
                                          std::to_string(o.races), "--seed", std::to_string(o.seed),
                                          "--archive", "--standard-data", argOf(home / "Data")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
}

fs::path raceCardArchive(const fs::path& dir, const std::string& date) {
    return dir / ("hz" + date.substr(2) + ".lzh");
}

void cliOk(const std::vector<std::string>& args) {
    const auto run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << args.front() << ": " << run.err;
}

// One runner as the prediction showed it.
struct ShownRunner {
    int horseNo = 0;
    int horseCode = 0;
    int mark = 0; // 1..6 in the order ◎ ○ ▲ △ × ×, 0 none
    int ratingRank = 0, oddsRank = 0, qvRank = 0;
    bool gap = false;
};

struct ShownRace {
    std::string date;
    bool recorded = false; // the gap-data run stores and records it
    int pattern = 0;
    std::vector<ShownRunner> runners;
    std::map<std::string, std::vector<std::string>> tickets; // by kind, as listed
};

// The race as `predict --json` shows it, with the horse codes of the card.
ShownRace shownRace(const Json& p, const tools::Race& card) {
    ShownRace race;
    race.date = card.date;
    race.recorded = p.at("hasRatings").get<bool>() && p.at("hasOdds").get<bool>() &&
                    card.classCode != "00001" && !card.withheld;
    race.pattern = p.at("pattern").get<int>();
    const std::vector<int> marks = p.at("marks").get<std::vector<int>>();
    std::set<int> gaps;
    for (const auto& g : p.at("gapHorses"))
        gaps.insert(std::stoi(g.get<std::string>().substr(0, 2)));
    struct Order {
        int horse, qv, oddsRank, rating;
    };
    std::vector<Order> qvOrder;
    for (const auto& r : p.at("runners")) {
        ShownRunner s;
        s.horseNo = r.at("horse").get<int>();
        s.horseCode = card.runners.at(static_cast<size_t>(s.horseNo - 1)).horse.horseCode;
        for (size_t u = 0; u < marks.size() && s.mark == 0; ++u)
            if (marks[u] == s.horseNo)
                s.mark = static_cast<int>(u) + 1;
        s.ratingRank = r.at("ratingRank").get<int>();
        s.oddsRank = r.at("oddsRank").get<int>();
        s.gap = gaps.count(s.horseNo) > 0;
        race.runners.push_back(s);
        qvOrder.push_back(
            {s.horseNo, r.at("qvIndex").get<int>(), s.oddsRank, r.at("rating").get<int>()});
    }
    // The QV order: QV index, then the odds order (odds, rating, horse).
    std::sort(qvOrder.begin(), qvOrder.end(), [](const Order& a, const Order& b) {
        return std::tuple(-a.qv, a.oddsRank, -a.rating, a.horse) <
               std::tuple(-b.qv, b.oddsRank, -b.rating, b.horse);
    });
    for (size_t i = 0; i < qvOrder.size(); ++i)
        race.runners[static_cast<size_t>(qvOrder[i].horse - 1)].qvRank = static_cast<int>(i) + 1;
    // The marks follow the QV order (a 大穴 race leaves its leader out):
    // the order worked out here is the program's.
    const size_t skip = race.pattern == 4 ? 1 : 0;
    for (size_t u = 0; u < marks.size(); ++u)
        if (marks[u] != 0 && u + skip < qvOrder.size()) {
            EXPECT_EQ(marks[u], qvOrder[u + skip].horse) << card.date << " R" << card.raceNo;
        }
    for (const char* kind : {"quinella", "trio", "trifecta"})
        race.tickets[kind] = p.at("tickets").at(kind).get<std::vector<std::string>>();
    return race;
}

// Every race of the loaded day, predicted by velmar-cli.
std::vector<ShownRace> predictDay(const fs::path& home, const tools::SeasonDay& day) {
    std::vector<ShownRace> races;
    for (size_t k = 0; k < day.card.races.size(); ++k) {
        const auto run =
            runCli({"predict", "--home", argOf(home), "--race", std::to_string(k), "--json"});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (run.exitCode != 0)
            return races;
        races.push_back(shownRace(Json::parse(run.out), day.card.races[k]));
    }
    return races;
}

// Every day of the season imported in turn by velmar-cli, each race predicted
// right after its day came in.
void importSeason(const tools::GeneratedSeason& season, const fs::path& out, const fs::path& home,
                  std::vector<ShownRace>& races) {
    for (const tools::SeasonDay& day : season.days) {
        ASSERT_NO_FATAL_FAILURE(
            cliOk({"import", argOf(raceCardArchive(out, day.card.date)), "--home", argOf(home)}));
        for (ShownRace& r : predictDay(home, day))
            races.push_back(std::move(r));
    }
}

using HorseDate = std::pair<int, std::string>;
using Known = std::map<HorseDate, RunnerResult>;

// The results the days taken in have carried: each runner's horse line
// holds its last five races, and the season's ones are the season's results.
Known carriedResults(const tools::GeneratedSeason& season, const std::vector<size_t>& daysTakenIn,
                     const std::set<HorseDate>& broken = {}) {
    std::map<int, std::vector<std::string>> runDates; // horse -> its season days
    for (const auto& d : season.days)
        for (const auto& race : d.results)
            for (const auto& r : race.runners)
                runDates[r.horseCode].push_back(race.date);
    Known known;
    for (size_t i : daysTakenIn) {
        const tools::SeasonDay& day = season.days[i];
        for (const auto& race : day.results)
            for (const auto& r : race.runners) {
                std::vector<std::string> before;
                for (const auto& date : runDates[r.horseCode])
                    if (date < day.card.date)
                        before.insert(before.begin(), date);
                before.resize(std::min<size_t>(before.size(), 5));
                for (const auto& date : before)
                    if (!broken.count({r.horseCode, date}))
                        known.emplace(HorseDate{r.horseCode, date},
                                      *season.resultOf(r.horseCode, date));
            }
    }
    return known;
}

bool ran(const RunnerResult* r) {
    return r && r->finishPos >= 1 && r->finishPos <= 33;
}

struct Line {
    int runs = 0, known = 0, wins = 0, top2 = 0, top3 = 0;
    void add(const RunnerResult* r) {
        ++runs;
        if (!ran(r))
            return;
        ++known;
        wins += r->finishPos == 1;
        top2 += r->finishPos <= 2;
        top3 += r->finishPos <= 3;
    }
    Json json() const {
        return {{"runs", runs}, {"known", known}, {"wins", wins}, {"top2", top2}, {"top3", top3}};
    }
};

struct Tickets {
    int tickets = 0, decided = 0, hits = 0;
    // A ticket's horses by their two-digit numbers; `fits` says whether a
    // finishing place at the ticket's position i can make it hit.
    template <class Fits>
    void add(const std::string& code, size_t horses, const std::map<int, const RunnerResult*>& by,
             Fits fits) {
        ++tickets;
        bool hit = true, ruledOut = false;
        for (size_t i = 0; i < horses; ++i) {
            const RunnerResult* r = by.at(std::stoi(code.substr(2 * i, 2)));
            const bool placedToFit = ran(r) && r->finishPos <= 18 && fits(i, r->finishPos);
            hit = hit && placedToFit;
            ruledOut = ruledOut || (r && (r->finishPos == 34 || r->finishPos == 35)) ||
                       (ran(r) && !placedToFit);
        }
        decided += hit || ruledOut;
        hits += hit;
    }
    Json json() const { return {{"tickets", tickets}, {"decided", decided}, {"hits", hits}}; }
};

// The figures of the races recorded in [from, to] ("" leaves an end open).
Json expectedReview(const std::vector<ShownRace>& races, const Known& known,
                    const std::string& from, const std::string& to) {
    int raceCount = 0, runners = 0, knownRunners = 0;
    std::string first, last;
    std::map<std::string, Line> marks;
    std::map<std::string, std::map<std::string, Line>> ranks;
    std::map<std::string, Line> patterns;
    Line gap;
    Tickets quinella, trio, trifecta;
    int popKnown = 0, exact = 0, within1 = 0;
    for (const std::string m : {"◎", "○", "▲", "△", "×"})
        marks[m];
    for (const char* kind : {"ratingRank", "oddsRank", "qvRank"})
        for (const char* rank : {"1", "2", "3"})
            ranks[kind][rank];
    for (const char* p : {"0", "1", "2", "3", "4"})
        patterns[p];
    const char* symbols[] = {"◎", "○", "▲", "△", "×", "×"};

    for (const ShownRace& race : races) {
        if (!race.recorded || (!from.empty() && race.date < from) ||
            (!to.empty() && race.date > to))
            continue;
        ++raceCount;
        first = first.empty() ? race.date : std::min(first, race.date);
        last = std::max(last, race.date);
        std::map<int, const RunnerResult*> byHorseNo;
        for (const ShownRunner& s : race.runners) {
            auto it = known.find({s.horseCode, race.date});
            const RunnerResult* r = it == known.end() ? nullptr : &it->second;
            byHorseNo[s.horseNo] = r;
            ++runners;
            knownRunners += ran(r);
            if (s.mark >= 1)
                marks[symbols[s.mark - 1]].add(r);
            for (const auto& [kind, rank] : {std::pair{"ratingRank", s.ratingRank},
                                             {"oddsRank", s.oddsRank},
                                             {"qvRank", s.qvRank}})
                if (rank >= 1 && rank <= 3)
                    ranks[kind][std::to_string(rank)].add(r);
            if (s.gap)
                gap.add(r);
            if (s.mark == 1)
                patterns[std::to_string(race.pattern)].add(r);
            if (ran(r) && r->popularity >= 1 && r->popularity <= 18) {
                ++popKnown;
                exact += s.oddsRank == r->popularity;
                within1 += std::abs(s.oddsRank - r->popularity) <= 1;
            }
        }
        for (const auto& code : race.tickets.at("quinella"))
            quinella.add(code, 2, byHorseNo, [](size_t, int pos) { return pos <= 2; });
        for (const auto& code : race.tickets.at("trio"))
            trio.add(code, 3, byHorseNo, [](size_t, int pos) { return pos <= 3; });
        for (const auto& code : race.tickets.at("trifecta"))
            trifecta.add(code, 3, byHorseNo,
                         [](size_t i, int pos) { return pos == static_cast<int>(i) + 1; });
    }
    auto lines = [](const std::map<std::string, Line>& m) {
        Json out = Json::object();
        for (const auto& [key, line] : m)
            out[key] = line.json();
        return out;
    };
    return {{"from", from.empty() ? first : from},
            {"to", to.empty() ? last : to},
            {"races", raceCount},
            {"runners", runners},
            {"known", knownRunners},
            {"marks", lines(marks)},
            {"ratingRank", lines(ranks["ratingRank"])},
            {"oddsRank", lines(ranks["oddsRank"])},
            {"qvRank", lines(ranks["qvRank"])},
            {"gapHorses", gap.json()},
            {"patterns", lines(patterns)},
            {"tickets",
             {{"quinella", quinella.json()}, {"trio", trio.json()}, {"trifecta", trifecta.json()}}},
            {"popularity", {{"known", popKnown}, {"exact", exact}, {"within1", within1}}}};
}

Json reviewJson(const fs::path& home, const std::string& from = {}, const std::string& to = {}) {
    std::vector<std::string> args = {"review", "--home", argOf(home), "--json"};
    if (!from.empty())
        args.insert(args.end(), {"--from", from});
    if (!to.empty())
        args.insert(args.end(), {"--to", to});
    const auto run = runCli(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (run.exitCode != 0)
        return Json();
    // The win chances' calibration has a season test of its own.
    Json figures = Json::parse(run.out);
    figures.erase("calibration");
    return figures;
}

std::vector<size_t> firstDays(size_t n) {
    std::vector<size_t> days(n);
    for (size_t i = 0; i < n; ++i)
        days[i] = i;
    return days;
}

TEST(ReviewSeason, TheFiguresAreTheSeasonsOwnResultsForEveryPeriod) {
    const tools::SeasonOptions options = seasonOptions(6);
    const tools::GeneratedSeason season = tools::generateSeason(options);
    TempDir dir{"velmar-review-season"};
    const fs::path out = dir.path() / "season", home = dir.path() / "ホーム 1";
    ASSERT_NO_FATAL_FAILURE(writeSeason(options, out, home));

    std::vector<ShownRace> races;
    ASSERT_NO_FATAL_FAILURE(importSeason(season, out, home, races));
    ASSERT_EQ(races.size(), 6u * 8u);
    const Known known = carriedResults(season, firstDays(season.days.size()));

    // The season shows what the review has to count: unknown results (the
    // last day's, horses that did not run again), scratched horses, hits and
    // undecided tickets.
    const Json all = expectedReview(races, known, "", "");
    ASSERT_GT(all["known"].get<int>(), 0);
    ASSERT_LT(all["known"].get<int>(), all["runners"].get<int>());
    ASSERT_GT(all["tickets"]["quinella"]["hits"].get<int>(), 0);
    ASSERT_GT(all["tickets"]["trio"]["hits"].get<int>(), 0);
    ASSERT_LT(all["tickets"]["trio"]["decided"].get<int>(),
              all["tickets"]["trio"]["tickets"].get<int>());
    ASSERT_GT(all["gapHorses"]["known"].get<int>(), 0);
    ASSERT_TRUE(std::any_of(known.begin(), known.end(),
                            [](const auto& k) { return k.second.finishPos == 34; }));

    struct Period {
        std::string from, to;
    };
    const Period periods[] = {
        {"", ""},
        {"20270103", ""},         // from the second day
        {"", "20270109"},         // up to the third day
        {"20270110", "20270110"}, // one day, both ends included
        {"20270103", "20270116"},
        {"20270111", "20270115"}, // between race days: nothing recorded
        {"20261201", "20261231"}, // before the season
    };
    auto checkPeriods = [&](const char* when) {
        for (const Period& p : periods)
            EXPECT_EQ(reviewJson(home, p.from, p.to), expectedReview(races, known, p.from, p.to))
                << when << ": " << p.from << "-" << p.to;
    };
    checkPeriods("every day imported once");

    // Days taken in again: each race counts once (the latest recording), each
    // result once.
    const std::string firstDay = season.days.front().card.date;
    const std::string lastDay = season.days.back().card.date;
    for (const std::string& date : {firstDay, lastDay}) {
        ASSERT_NO_FATAL_FAILURE(
            cliOk({"import", argOf(raceCardArchive(out, date)), "--home", argOf(home)}));
        ASSERT_NO_FATAL_FAILURE(cliOk({"gapdata", "--force", "--home", argOf(home)}));
    }
    checkPeriods("the first and the last day taken in twice");

    const auto text = runCli({"review", "--home", argOf(home)});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.out.rfind("成績検証 2027/01/02〜2027/01/17\n\n■ 対象\n", 0), 0u) << text.out;
}

// Blocks the review cannot read are left out: their results stay unknown,
// and an unreadable popularity leaves the result without one.
TEST(ReviewSeason, BrokenPastRaceBlocksAreSkipped) {
    const tools::SeasonOptions options = seasonOptions(3);
    tools::GeneratedSeason season = tools::generateSeason(options);
    TempDir dir{"velmar-review-broken"};
    const fs::path out = dir.path() / "season", home = dir.path() / "home";
    ASSERT_NO_FATAL_FAILURE(writeSeason(options, out, home));

    // The third day's horses that ran on the first day, their latest block broken.
    struct Breakage {
        const char* what;
        std::string raceDate; // empty: as it was
        int finishPos = -1;   // -1: as it was
        int popularity = -1;
        bool skipped = true;
    };
    const Breakage breakages[] = {
        {"a blank in the date", "2027 102"},
        {"no such day", "20270132"},
        {"no such finishing code", "", 25},
        {"popularity out of range", "", -1, 77, false},
    };
    const std::string firstDay = season.days[0].card.date;
    std::set<HorseDate> skipped;
    std::map<int, int> unknownPopularity; // horse -> its finishing place on the first day
    size_t next = 0;
    for (auto& race : season.days[2].card.races)
        for (auto& runner : race.runners) {
            auto& past = runner.horse.pastRaces;
            if (next == std::size(breakages) || past.empty() || past[0].raceDate != firstDay)
                continue;
            const Breakage& b = breakages[next++];
            if (!b.raceDate.empty())
                past[0].raceDate = b.raceDate;
            if (b.finishPos >= 0)
                past[0].finishPos = b.finishPos;
            if (b.popularity >= 0)
                past[0].popularity = b.popularity;
            if (b.skipped)
                skipped.insert({runner.horse.horseCode, firstDay});
            else
                unknownPopularity[runner.horse.horseCode] = past[0].finishPos;
        }
    ASSERT_EQ(next, std::size(breakages));
    auto written = tools::writeSeasonDay(out, season.days[2], tools::Generation::Vd2, true);
    ASSERT_TRUE(written.ok()) << written.error().message;

    std::vector<ShownRace> races;
    ASSERT_NO_FATAL_FAILURE(importSeason(season, out, home, races));
    Known known = carriedResults(season, firstDays(3), skipped);
    for (const auto& [code, finish] : unknownPopularity) {
        RunnerResult& r = known.at({code, firstDay});
        ASSERT_EQ(r.finishPos, finish);
        r.popularity = 0;
    }
    const Json expected = expectedReview(races, known, "", "");
    EXPECT_EQ(reviewJson(home), expected);
    // The broken blocks hid results the review would otherwise know.
    EXPECT_NE(expected, expectedReview(races, carriedResults(season, firstDays(3)), "", ""));
}

// The QV_DB rows of a history, each as its columns joined by "|".
std::vector<std::string> historyRows(const fs::path& home) {
    history::fb::ConnectParams p;
    p.location = data::historyDatabasePath(home).string();
    auto c = history::fb::Connection::attach(p);
    EXPECT_TRUE(c.ok()) << c.error().message;
    if (!c)
        return {};
    std::vector<std::string> rows;
    {
        auto t = (*c)->begin(true);
        auto s = history::fb::Statement::prepare(
            **c, *t, "SELECT UMACODE, YMD, ODDS, O_RANK, RATING, R_RANK FROM QV_DB");
        EXPECT_TRUE(s.ok() && s->open(*t).ok());
        while (s) {
            auto more = s->fetch();
            if (!more || !*more)
                break;
            rows.push_back(std::to_string(s->intAt(0)) + "|" + std::to_string(s->intAt(1)) + "|" +
                           s->textAt(2) + "|" + std::to_string(s->intAt(3)) + "|" +
                           std::to_string(s->intAt(4)) + "|" + std::to_string(s->intAt(5)));
        }
    }
    EXPECT_TRUE((*c)->detach().ok());
    return rows;
}

// A history made before the review: the first import adds the review's tables
// and records the day; the rows already there stay as they were.
TEST(ReviewSeason, AnOldHistoryGainsTheReviewOnTheFirstImport) {
    const tools::SeasonOptions options = seasonOptions(1);
    const tools::GeneratedSeason season = tools::generateSeason(options);
    TempDir dir{"velmar-review-old"};
    const fs::path out = dir.path() / "season", home = dir.path() / "home";
    ASSERT_NO_FATAL_FAILURE(writeSeason(options, out, home));
    {
        history::fb::ConnectParams p;
        p.location = data::historyDatabasePath(home).string();
        auto c = history::fb::Connection::create(p);
        ASSERT_TRUE(c.ok()) << c.error().message;
        for (const char* sql :
             {"CREATE TABLE QV_DB (UMACODE INTEGER, YMD INTEGER, ODDS VARCHAR(10), "
              "O_RANK INTEGER, RATING INTEGER, R_RANK INTEGER)",
              "INSERT INTO QV_DB VALUES (2010001, 20261226, '3.5', 1, 553, 2)",
              "INSERT INTO QV_DB VALUES (2010002, 20261226, '/', 0, 0, 0)"})
            ASSERT_TRUE((*c)->executeImmediate(sql).ok()) << sql;
        ASSERT_TRUE((*c)->detach().ok());
    }
    const std::vector<std::string> before = historyRows(home);
    ASSERT_EQ(before.size(), 2u);

    std::vector<ShownRace> races;
    ASSERT_NO_FATAL_FAILURE(importSeason(season, out, home, races));
    EXPECT_EQ(reviewJson(home), expectedReview(races, {}, "", ""));
    EXPECT_GT(reviewJson(home)["races"].get<int>(), 0);
    const std::vector<std::string> after = historyRows(home);
    ASSERT_GT(after.size(), before.size());
    std::vector<std::string> old;
    std::copy_if(after.begin(), after.end(), std::back_inserter(old), [](const std::string& row) {
        return row.find("|20261226|") != std::string::npos;
    });
    EXPECT_EQ(old, before);
}

// Without a history to read, the review says so and has nothing recorded.
TEST(ReviewSeason, AHistoryThatCannotBeOpenedGivesItsMessageAndNothingRecorded) {
    struct Case {
        const char* what;
        const char* database; // the bytes of Data/QV.FDB; null: no file
        std::string message;
    };
    const Case cases[] = {
        {"no database", nullptr, std::string(history::kConnectFailedMessage) + "\n"},
        {"not a database", "not a database", std::string(history::kConnectFailedMessage) + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir home{"velmar-review-none"};
        if (c.database) {
            fs::create_directories(data::historyDatabasePath(home.path()).parent_path());
            home.write(fs::relative(data::historyDatabasePath(home.path()), home.path()),
                       c.database);
        }
        const auto json = runCli({"review", "--home", argOf(home.path()), "--json"});
        EXPECT_EQ(json.exitCode, 0);
        EXPECT_EQ(json.err.rfind(c.message, 0), 0u) << json.err;
        Json figures = Json::parse(json.out);
        EXPECT_EQ(figures.at("calibration").at("races"), 0);
        figures.erase("calibration");
        EXPECT_EQ(figures, expectedReview({}, {}, "", ""));
        const auto text = runCli({"review", "--home", argOf(home.path()), "--to", "20270131"});
        EXPECT_EQ(text.exitCode, 0);
        EXPECT_EQ(text.out, "成績検証 〜2027/01/31\n\n記録された予想はありません。\n");
        if (c.database)
            EXPECT_EQ(testing::readBytes(data::historyDatabasePath(home.path())), c.database);
        else
            EXPECT_FALSE(fs::exists(data::historyDatabasePath(home.path())));
    }
}

} // namespace
} // namespace velmar::bets
