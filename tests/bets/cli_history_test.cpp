// velmar-cli gapdata / history / export gapkmi / import, run as the user runs
// them, on generated days in the test's own home.

#include "bets/gap_data.h"
#include "bets/gap_map.h"
#include "data/atomic_writer.h"
#include "data/file_io.h"
#include "data/race_day.h"
#include "data/sjis.h"
#include "engine/history_line.h"
#include "history/history_store.h"
#include "present/race_grid.h"
#include "support/background_process.h"
#include "support/generated_day.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>
#include <map>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using history::HistoryLocation;
using history::HistoryStore;
using testing::argOf;
using testing::ProgramRun;
using testing::RunOptions;
using testing::TempDir;

// The day of every test: 12 races of 16 runners.
const testing::DayOptions kDay{.races = 12, .runners = 16, .seed = 11};

class CliHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        model = testing::writeGeneratedDay(home.path(), kDay).model;
        reload();
    }

    void reload() { day = testing::loadDay(home.path()); }

    // `velmar-cli ARGS --home AT`.
    ProgramRun cliAt(const fs::path& at, std::vector<std::string> args,
                     const RunOptions& options = {}) {
        args.insert(args.end(), {"--home", argOf(at)});
        return testing::runCli(args, options);
    }
    ProgramRun cli(std::vector<std::string> args) { return cliAt(home.path(), std::move(args)); }

    fs::path gapFile() { return *data::gapFile(home.path(), day); }

    // Horses with stored rows, read with the store itself (then closed, so the
    // next command can open the file).
    std::vector<std::pair<int32_t, std::vector<engine::HistoryRow>>> storedHorses() {
        std::vector<std::pair<int32_t, std::vector<engine::HistoryRow>>> out;
        HistoryStore store;
        HistoryLocation l;
        l.home = home.path();
        EXPECT_TRUE(store.connectHistory(l).ok());
        for (const auto& race : model.races)
            for (const auto& r : race.runners) {
                auto rows = store.fetchHorseHistory(r.horse.horseCode);
                EXPECT_TRUE(rows.ok());
                if (rows.ok() && !rows->empty())
                    out.emplace_back(r.horse.horseCode, *rows);
            }
        EXPECT_TRUE(store.disconnectHistory().ok());
        return out;
    }

    TempDir home{"velmar-cli-history"};
    tools::GeneratedDay model;
    data::RaceDay day;
};

TEST_F(CliHistory, GapDataThenPredictShowsTheStoredDayUnderThePastRace) {
    ProgramRun made = cli({"gapdata"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_NE(made.out.find(gapFile().string()), std::string::npos) << made.out;
    ASSERT_TRUE(fs::exists(gapFile()));
    const auto stored = storedHorses();
    ASSERT_FALSE(stored.empty());
    int total = 0;
    for (const auto& s : stored)
        total += static_cast<int>(s.second.size());
    EXPECT_NE(made.out.find("履歴 " + std::to_string(total) + " 行"), std::string::npos)
        << made.out;

    // Asking again shows the existing file and stores nothing twice.
    ProgramRun again = cli({"gapdata"});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("作成済み"), std::string::npos);
    EXPECT_EQ(storedHorses().size(), stored.size());

    // history prints the rows of one horse.
    const auto& [code, rows] = stored.front();
    ProgramRun shown = cli({"history", "--horse", std::to_string(code)});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const std::string expectedRow = std::to_string(rows[0].ymd) + "\t" + rows[0].odds + "\t" +
                                    std::to_string(rows[0].oddsRank) + "\t" +
                                    std::to_string(rows[0].rating) + "\t" +
                                    std::to_string(rows[0].ratingRank) + "\n";
    EXPECT_NE(shown.out.find(expectedRow), std::string::npos) << shown.out;

    // A later day: the stored horse's most recent race is the day just
    // stored. Its past-race cell then carries the history line of that day.
    int raceIndex = -1;
    int horseNo = 0;
    for (size_t k = 0; k < model.races.size() && raceIndex < 0; ++k)
        for (size_t i = 0; i < model.races[k].runners.size(); ++i)
            if (model.races[k].runners[i].horse.horseCode == code) {
                raceIndex = static_cast<int>(k);
                horseNo = static_cast<int>(i) + 1;
            }
    ASSERT_GE(raceIndex, 0);
    {
        auto bytes = data::readFile(home.path() / data::kHorseFileName);
        ASSERT_TRUE(bytes.ok());
        auto lines = data::splitLines(*bytes);
        int first = 0;
        for (int k = 0; k < raceIndex; ++k)
            first += static_cast<int>(model.races[static_cast<size_t>(k)].runners.size());
        std::string& line = lines[static_cast<size_t>(first + horseNo - 1)];
        // Block 1 starts at column 1065; its race date is at offset 13.
        line.replace(1065 - 1 + 12, 8, model.date);
        std::string out;
        for (const auto& l : lines)
            out += l + "\r\n";
        ASSERT_TRUE(data::writeFileAtomic(home.path() / data::kHorseFileName, out).ok());
    }
    ProgramRun predicted = cli({"predict", "--json", "--race", std::to_string(raceIndex)});
    ASSERT_EQ(predicted.exitCode, 0) << predicted.err;
    auto j = nlohmann::json::parse(predicted.out);
    const std::string cell = j["cells"][horseNo - 1][5];
    const auto row = engine::historyRowOn(rows, model.date);
    ASSERT_TRUE(row);
    const std::string line = present::historyLine(*row);
    EXPECT_NE(cell.find("      " + line), std::string::npos) << cell;
    // Horses never stored have no history line.
    for (size_t h = 0; h < j["cells"].size(); ++h) {
        if (static_cast<int>(h) == horseNo - 1)
            continue;
        const std::string other = j["cells"][h][5];
        EXPECT_EQ(other.find("位"), std::string::npos) << other;
    }
}

// Ctrl+C, kill (SIGTERM) or a closed terminal (SIGHUP) while the gap data are
// made, once the history is open (the database client then has handlers of
// its own for these signals): the run stops after the race at hand, exits
// with 130 and writes no gap file; the history holds whole races only. A
// second request ends the program at once, still without a gap file. The
// next run makes the file.
TEST_F(CliHistory, AStopRequestEndsGapDataWithoutAGapFile) {
    struct Case {
        int signal;
        int requests;
        const char* what;
    };
    for (const Case& c : {Case{SIGINT, 1, "Ctrl+C"}, Case{SIGTERM, 1, "kill"},
                          Case{SIGHUP, 1, "closed terminal"}, Case{SIGINT, 2, "Ctrl+C twice"}}) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(data::historyDatabasePath(home.path()), ec);
        const fs::path err = home.path() / "stderr.txt";
        testing::BackgroundProcess run(testing::builtProgram("velmar-cli"),
                                       {"gapdata", "--home", home.path().string()},
                                       home.path() / "stdout.txt", err);
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.waitUntilOpen("QV.FDB"));
        for (int i = 0; i < c.requests; ++i)
            run.signal(c.signal);
        EXPECT_EQ(run.wait(), 130) << testing::readBytes(err);
        if (c.requests == 1) {
            EXPECT_NE(
                testing::readBytes(err).find("中断しました。GAPデータファイルは作成していません"),
                std::string::npos)
                << testing::readBytes(err);
        }
        EXPECT_FALSE(fs::exists(gapFile()));
        EXPECT_EQ(testing::leftoverTemporaries(home.path()), std::vector<fs::path>{});

        // Rows of this day (the day's results of earlier races are recorded
        // besides, as the run opens the history).
        std::map<int32_t, size_t> rowsOf;
        for (const auto& [code, rows] : storedHorses())
            for (const auto& row : rows)
                rowsOf[code] += row.ymd == std::stoi(model.date) ? 1 : 0;
        for (size_t k = 0; k < model.races.size(); ++k) {
            size_t stored = 0;
            for (const auto& r : model.races[k].runners)
                stored += rowsOf[r.horse.horseCode] > 0 ? 1 : 0;
            EXPECT_TRUE(stored == 0 || stored == model.races[k].runners.size())
                << "race " << k << ": " << stored << " of " << model.races[k].runners.size();
        }
    }
    ProgramRun next = cli({"gapdata"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_TRUE(fs::exists(gapFile()));
}

// Killed (SIGKILL) at several moments of a gap-data run: the gap file is
// missing or whole, never a part, and the next run makes the same file.
TEST_F(CliHistory, KilledGapDataLeavesNoPartOfTheGapFile) {
    ProgramRun reference = cli({"gapdata"});
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::string whole = testing::readBytes(gapFile());
    ASSERT_FALSE(whole.empty());

    using Moment = std::function<bool(testing::BackgroundProcess&)>;
    const fs::path gapFolder = gapFile().parent_path();
    const std::vector<std::pair<const char*, Moment>> moments = {
        {"started", [](testing::BackgroundProcess& p) { return p.waitUntilCatching(SIGINT); }},
        {"history open", [](testing::BackgroundProcess& p) { return p.waitUntilOpen("QV.FDB"); }},
        // The file is written last; the run may be over before it is seen.
        {"gap file being written",
         [&](testing::BackgroundProcess& p) {
             (void)p.waitFor([&] { return !testing::leftoverTemporaries(gapFolder).empty(); });
             return true;
         }},
    };
    for (const auto& [what, moment] : moments) {
        SCOPED_TRACE(what);
        std::error_code ec;
        fs::remove(gapFile(), ec);
        testing::BackgroundProcess run(testing::builtProgram("velmar-cli"),
                                       {"gapdata", "--home", home.path().string()},
                                       home.path() / "stdout.txt", home.path() / "stderr.txt");
        ASSERT_TRUE(moment(run));
        run.signal(SIGKILL);
        const int status = run.wait();
        EXPECT_TRUE(status == 128 + SIGKILL || status == 0) << status;
        if (fs::exists(gapFile())) {
            EXPECT_TRUE(testing::readBytes(gapFile()) == whole);
        }

        ProgramRun next = cli({"gapdata", "--force"});
        EXPECT_EQ(next.exitCode, 0) << next.err;
        EXPECT_TRUE(testing::readBytes(gapFile()) == whole);
    }
}

TEST_F(CliHistory, GapKmiWritesWinAndPlaceLinesOfTheGapFile) {
    ProgramRun missing = cli({"export", "gapkmi", "--out", argOf(home.path() / "g.kmi")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err,
              "2026年12月13日のGAPデータがありません。（velmar-cli gapdata で作成できます）\n");
    EXPECT_FALSE(fs::exists(home.path() / "g.kmi"));

    ASSERT_EQ(cli({"gapdata"}).exitCode, 0);
    ProgramRun written = cli({"export", "gapkmi", "--out", argOf(home.path() / "g.kmi")});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    auto bytes = data::readFile(home.path() / "g.kmi");
    ASSERT_TRUE(bytes.ok());
    auto gap = data::readFile(gapFile());
    ASSERT_TRUE(gap.ok());
    const auto gapLines = data::splitLines(*gap);
    const auto kmiLines = data::splitLines(*bytes);
    ASSERT_FALSE(gapLines.empty());
    EXPECT_EQ(kmiLines.size(), 2 * gapLines.size());
    for (const auto& l : kmiLines) {
        EXPECT_EQ(l.size(), 19u);
        EXPECT_EQ(l.substr(2, 8), model.date);
    }
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
}

TEST_F(CliHistory, OddsOfAnotherDayAreRefusedAndNothingIsWritten) {
    auto bytes = data::readFile(home.path() / data::kOddsFileName);
    ASSERT_TRUE(bytes.ok());
    auto lines = data::splitLines(*bytes);
    std::string out;
    for (auto& l : lines) {
        l.replace(12, 8, "20200101");
        out += l + "\r\n";
    }
    ASSERT_TRUE(data::writeFileAtomic(home.path() / data::kOddsFileName, out).ok());
    reload();
    ProgramRun r = cli({"gapdata"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, std::string(kOddsNotSameDayMessage) + "\n");
    EXPECT_FALSE(fs::exists(gapFile()));
    EXPECT_FALSE(fs::exists(data::historyDatabasePath(home.path())));
}

TEST_F(CliHistory, ADatabaseHeldByTheDesktopProgramIsNamedAndTheGapFileStillMade) {
    HistoryStore desktop; // this process stands in for the desktop program
    HistoryLocation l;
    l.home = home.path();
    ASSERT_TRUE(desktop.connectHistory(l).ok());
    ProgramRun r = cli({"gapdata"});
    // The files are made, the history is not: said, and a status of its own.
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const std::string busy =
        std::string(history::kConnectFailedMessage) + "\n" + history::kDatabaseBusyMessage + "\n";
    EXPECT_EQ(r.err, busy + "履歴データベースに接続できなかったため、履歴は保存していません。"
                            "ファイルは作成しました。履歴データベースが使えるようになってから "
                            "velmar-cli gapdata --force で保存し直してください。\n");
    EXPECT_TRUE(fs::exists(gapFile()));
    EXPECT_EQ(r.out, argOf(gapFile()) + "\nGAP馬 6 頭、履歴 0 行を保存しました\n");

    ProgramRun h = cli({"history", "--horse", "1"});
    EXPECT_EQ(h.exitCode, 1);
    EXPECT_EQ(h.err, busy);
}

TEST_F(CliHistory, ImportCreatesTheDaysGapDataWhenMissing) {
    TempDir archives{"velmar-cli-archives"};
    testing::DayOptions asArchives = kDay;
    asArchives.asArchives = true;
    asArchives.standardData = false;
    const auto paths = testing::writeGeneratedDay(archives.path(), asArchives).archives;
    TempDir fresh{"velmar-cli-import"};
    fs::copy(home.path() / "Data", fresh.path() / "Data");
    ProgramRun r = cliAt(fresh.path(), {"import", argOf(paths.front())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path gap = *data::gapFile(fresh.path(), day);
    EXPECT_TRUE(fs::exists(gap));
    EXPECT_NE(r.out.find(gap.string()), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(data::historyDatabasePath(fresh.path())));
}

TEST_F(CliHistory, AJapaneseHomeWorksWithoutAUtf8Locale) {
    const fs::path jp = home.path() / "競馬データ";
    testing::writeGeneratedDay(jp, kDay);
    // As under cron: no LANG, no LC_ALL.
    ProgramRun r =
        cliAt(jp, {"gapdata"}, RunOptions{}.unset("LC_ALL").unset("LANG").unset("LC_CTYPE"));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(data::historyDatabasePath(jp)));
    EXPECT_EQ(r.out.find("履歴 0 行"), std::string::npos) << r.out;
}

} // namespace
} // namespace velmar::bets
