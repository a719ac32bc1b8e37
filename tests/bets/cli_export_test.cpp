// velmar-cli export writes exactly the files of the core's exports.

#include "bets/day_export.h"

#include "data/atomic_writer.h"
#include "data/file_io.h"
#include "data/race_day.h"
#include "data/sjis.h"
#if !defined(_WIN32)
#include "support/background_process.h"
#endif
#include "support/generated_day.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using testing::argOf;
using testing::ProgramRun;
using testing::readBytes;
using testing::runCli;

// Each test gets its own temporary home with a generated day of 24 races. day_ and options_ point
// at that same home, so the core calls read exactly the files the CLI reads.
class CliExport : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::writeGeneratedDay(home_.path(), {.races = 24, .seed = 5});
        day_ = testing::loadDay(home_.path());
        options_.home = home_.path();
    }

    // `velmar-cli export KIND --home HOME` and the further arguments.
    ProgramRun exportCli(const std::string& kind, std::vector<std::string> args,
                         const fs::path& home) {
        // The command and home go in front of the caller's arguments, giving "export KIND --home
        // HOME ARGS".
        args.insert(args.begin(), {"export", kind, "--home", argOf(home)});
        return runCli(args);
    }
    ProgramRun exportCli(const std::string& kind, std::vector<std::string> args) {
        return exportCli(kind, std::move(args), home_.path());
    }

    testing::TempDir home_{"velmar-cli-export"};
    data::RaceDay day_;
    engine::PredictOptions options_;
};

TEST_F(CliExport, DayFilesMatchTheCoreExports) {
    struct Case {
        const char* command;
        DayExportKind kind;
    };
    for (const Case& c : {Case{"idx", DayExportKind::Index}, Case{"csv", DayExportKind::Csv},
                          Case{"bulk", DayExportKind::Bulk}}) {
        SCOPED_TRACE(c.command);
        const fs::path viaCli = home_.path() / (std::string("cli.") + c.command);
        const fs::path viaCore = home_.path() / (std::string("core.") + c.command);
        const ProgramRun r = exportCli(c.command, {"--out", argOf(viaCli)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // The core writes the same kind of file from the day loaded in SetUp, so any difference
        // comes from the CLI path alone.
        ASSERT_TRUE(exportDayFile(c.kind, viaCore, day_, 0, options_).ok());
        // Compared as a whole; the files are too long to print on a mismatch.
        EXPECT_TRUE(readBytes(viaCli) == readBytes(viaCore));
        // Without this, two empty files would pass the comparison above.
        EXPECT_FALSE(readBytes(viaCli).empty());
    }
}

#if !defined(_WIN32) // signals sent to a running program: POSIX only
// A stop request (Ctrl+C, kill) during a day export ends it with status 130
// and writes nothing: the earlier file stays as it was, no temporary is left.
TEST_F(CliExport, AStopRequestWritesNoDayFile) {
    struct Case {
        const char* command;
        int signal;
    };
    for (const Case& c : {Case{"idx", SIGINT}, Case{"csv", SIGTERM}, Case{"bulk", SIGINT}}) {
        SCOPED_TRACE(c.command);
        const fs::path out = home_.path() / (std::string("day.") + c.command);
        // The earlier file ends in CRLF, as the check further down expects; it shows the stopped
        // export left it untouched.
        ASSERT_TRUE(writeLinesFile(out, {"earlier"}).ok());
        testing::BackgroundProcess run(
            testing::builtProgram("velmar-cli"),
            {"export", c.command, "--home", home_.path().string(), "--out", out.string()},
            home_.path() / "stdout.txt", home_.path() / "stderr.txt");
        // The signal is sent only once the program is catching it; sent earlier, the default
        // action would end the program without its own stop handling.
        ASSERT_TRUE(run.waitUntilCatching(c.signal));
        run.signal(c.signal);
        // 130 is expected for SIGTERM as well as SIGINT.
        EXPECT_EQ(run.wait(), 130);
        EXPECT_NE(readBytes(home_.path() / "stderr.txt")
                      .find("中断しました。ファイルは書き出していません。"),
                  std::string::npos)
            << readBytes(home_.path() / "stderr.txt");
        EXPECT_EQ(readBytes(out), "earlier\r\n");
        EXPECT_EQ(testing::leftoverTemporaries(home_.path()), std::vector<fs::path>{});
    }
}
#endif

TEST_F(CliExport, BetFileOfOneRace) {
    const fs::path out = home_.path() / "kaime.kmi";
    const ProgramRun r = exportCli("kmi", {"--race", "10", "--out", argOf(out)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto p = engine::predictRace(day_, 10, options_);
    ASSERT_TRUE(p.ok());
    // The expected bytes are built from the core's own prediction for race 10, turned into
    // bet-file lines and Shift_JIS.
    EXPECT_TRUE(readBytes(out) == data::sjisLines(betFileLines(day_, 10, *p)));

    // With 24 races the valid indices are 0 to 23, so 24 is refused with status 1 and the range
    // named.
    const ProgramRun outside = exportCli("kmi", {"--race", "24", "--out", argOf(out)});
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_EQ(outside.err, "レース番号 24 はこの開催日にありません（0〜23）。\n");
}

TEST_F(CliExport, MalformedDayFailsNamingTheRaceAndWritesNothing) {
    // RunnerCount of the fifth race is not a number.
    auto races = data::readFile(home_.path() / data::kRaceFileName);
    ASSERT_TRUE(races.ok());
    auto lines = data::splitLines(*races);
    // Column 337 (offset 336) holds the runner count, as in the fixture's race-line layout;
    // lines[4] is the fifth race.
    lines[4].replace(336, 2, "x1");
    std::string bytes;
    for (const auto& l : lines)
        bytes += l + "\r\n";
    // Lines are rejoined with CRLF, so only the two changed bytes differ from the generated file.
    ASSERT_TRUE(data::writeFileAtomic(home_.path() / data::kRaceFileName, bytes).ok());

    const fs::path out = home_.path() / "qv.idx";
    ASSERT_TRUE(writeLinesFile(out, {"earlier"}).ok());
    const ProgramRun r = exportCli("idx", {"--out", argOf(out)});
    EXPECT_EQ(r.exitCode, 1);
    // The error names the file, the one-based line, the race and the text that failed to parse.
    EXPECT_EQ(r.err, "cnx_den1.vd2 の 5 行目（中山05R）の出走頭数「x1」を数値に変換できません。\n");
    EXPECT_EQ(readBytes(out), "earlier\r\n");
}

TEST_F(CliExport, MissingDayIsAnError) {
    // The "empty" home has no race data, so the export fails before anything is written.
    const ProgramRun r =
        exportCli("csv", {"--out", argOf(home_.path() / "x.csv")}, home_.path() / "empty");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "レースデータがありません: " + argOf(home_.path() / "empty") + "\n");
    EXPECT_FALSE(fs::exists(home_.path() / "x.csv"));
}

} // namespace
} // namespace velmar::bets
