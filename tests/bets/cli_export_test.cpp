// velmar-cli export writes exactly the files of the core's exports.

#include "bets/day_export.h"

#include "data/atomic_writer.h"
#include "data/file_io.h"
#include "data/race_day.h"
#include "data/sjis.h"
#include "support/run_program.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;

using velmar::testing::builtProgram;
using velmar::testing::ProgramRun;
using velmar::testing::runProgram;

class CliExport : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = fs::temp_directory_path() /
                ("velmar-cli-export-" + std::to_string(std::random_device{}()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_);
        tools::GenOptions gen;
        gen.races = 24;
        gen.seed = 5;
        const tools::GeneratedDay model = tools::generateRaceDay(gen);
        ASSERT_TRUE(tools::writeDayFiles(home_, model, tools::Generation::Vd2).ok());
        ASSERT_TRUE(tools::writeStandardData(home_ / "Data", model, 5).ok());
        auto loaded = data::loadRaceDay(home_);
        ASSERT_TRUE(loaded.ok() && loaded->complete);
        day_ = std::move(loaded->day);
        options_.home = home_;
    }
    void TearDown() override { fs::remove_all(home_); }

    // Runs velmar-cli with ARGS split at blanks (the paths here have none).
    ProgramRun cli(const std::string& args) {
        std::vector<std::string> argv;
        std::istringstream words(args);
        for (std::string w; words >> w;)
            argv.push_back(w);
        return runProgram(builtProgram("velmar-cli"), argv, home_);
    }

    static std::string contentOf(const fs::path& p) {
        auto r = data::readFile(p);
        return r ? r.value() : std::string("<unreadable>");
    }

    std::string home() const { return "--home " + home_.string(); }

    fs::path home_;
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
        const fs::path viaCli = home_ / (std::string("cli.") + c.command);
        const fs::path viaCore = home_ / (std::string("core.") + c.command);
        const ProgramRun r =
            cli(std::string("export ") + c.command + " " + home() + " --out " + viaCli.string());
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_TRUE(exportDayFile(c.kind, viaCore, day_, 0, options_).ok());
        // Compared as a whole; the files are too long to print on a mismatch.
        EXPECT_TRUE(contentOf(viaCli) == contentOf(viaCore));
        EXPECT_FALSE(contentOf(viaCli).empty());
    }
}

TEST_F(CliExport, BetFileOfOneRace) {
    const fs::path out = home_ / "kaime.kmi";
    const ProgramRun r = cli("export kmi " + home() + " --race 10 --out " + out.string());
    ASSERT_EQ(r.status, 0) << r.err;
    auto p = engine::predictRace(day_, 10, options_);
    ASSERT_TRUE(p.ok());
    EXPECT_TRUE(contentOf(out) == data::sjisLines(betFileLines(day_, 10, *p)));

    const ProgramRun outside = cli("export kmi " + home() + " --race 24 --out " + out.string());
    EXPECT_NE(outside.status, 0);
    EXPECT_NE(outside.err.find("レース"), std::string::npos) << outside.err;
}

TEST_F(CliExport, MalformedDayFailsNamingTheRaceAndWritesNothing) {
    // RunnerCount of the fifth race is not a number.
    auto races = data::readFile(home_ / data::kRaceFileName);
    ASSERT_TRUE(races.ok());
    auto lines = data::splitLines(*races);
    lines[4].replace(336, 2, "x1");
    std::string bytes;
    for (const auto& l : lines)
        bytes += l + "\r\n";
    ASSERT_TRUE(data::writeFileAtomic(home_ / data::kRaceFileName, bytes).ok());

    const fs::path out = home_ / "qv.idx";
    ASSERT_TRUE(writeLinesFile(out, {"earlier"}).ok());
    const ProgramRun r = cli("export idx " + home() + " --out " + out.string());
    EXPECT_NE(r.status, 0);
    const std::string label = day_.texts(4).venueLabel + day_.texts(4).raceNoText + "R";
    EXPECT_NE(r.err.find(label), std::string::npos) << r.err;
    EXPECT_EQ(contentOf(out), "earlier\r\n");
}

TEST_F(CliExport, MissingDayIsAnError) {
    const ProgramRun r = cli("export csv --home " + (home_ / "empty").string() + " --out " +
                             (home_ / "x.csv").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("レースデータがありません"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(home_ / "x.csv"));
}

} // namespace
} // namespace velmar::bets
