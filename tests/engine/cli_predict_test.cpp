// velmar-cli predict prints what the core predicts.

#include "engine_fixtures.h"

#include "engine/prediction.h"
#include "support/program_run.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;
using velmar::testing::ProgramRun;
namespace fs = std::filesystem;

namespace {

// `velmar-cli predict --home HOME ARGS`.
ProgramRun cli(const fs::path& home, std::vector<std::string> args) {
    args.insert(args.begin(), {"predict", "--home", velmar::testing::argOf(home)});
    return velmar::testing::runCli(args);
}

void writeDay(const fs::path& home, const std::vector<RaceRow>& races) {
    const DayFileContents f = dayFiles(races);
    velmar::testing::writeBytes(home / data::kRaceFileName, f.races);
    velmar::testing::writeBytes(home / data::kEntryFileName, f.entries);
    velmar::testing::writeBytes(home / data::kHorseFileName, f.horses);
    velmar::testing::writeBytes(home / data::kOddsFileName, f.odds);
}

// Blanks and quotes in the home's path reach the program as they are.
const char* const kHomePrefix = "velmar cli 'predict'";

RaceRow example() {
    RaceRow r = raceOf({"600", "590", "570", "560", "565", "540", "530", "520"},
                       {"00025", "00040", "00055", "00080", "00120", "00150", "00300", "    /"});
    r.runners[0].past = {PastRaceRow{}};
    return r;
}

} // namespace

TEST(CliPredict, JsonIsThePrediction) {
    TempDir home{kHomePrefix};
    writeDay(home.path(), {example()});
    const ProgramRun run = cli(home.path(), {"--race", "0", "--json", "--sort", "9"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);

    auto loaded = data::loadRaceDay(home.path());
    ASSERT_TRUE(loaded.ok());
    const data::RaceDay& day = loaded->day;
    PredictOptions o;
    o.home = home.path();
    auto p = predictRace(day, 0, o);
    ASSERT_TRUE(p.ok());

    EXPECT_EQ(j["race"], 0);
    EXPECT_EQ(j["pattern"], p->racePattern);
    EXPECT_EQ(j["marks"], nlohmann::json(p->markedHorses));
    EXPECT_EQ(j["gapHorses"], nlohmann::json::array());
    ASSERT_EQ(j["runners"].size(), 8u);
    EXPECT_EQ(j["runners"][7]["oddsText"], "/");
    EXPECT_EQ(j["runners"][1]["name"], "ホース2");
    EXPECT_EQ(j["runners"][3]["rIndex"], p->runners[3].rIndex);
    // Runners and cells in horse-number order whatever the sort.
    for (int h = 1; h <= 8; ++h) {
        EXPECT_EQ(j["runners"][h - 1]["horse"], h);
        EXPECT_EQ(j["cells"][h - 1][1], "<BR><P ALIGN=\"center\">" + std::to_string(h) + "</P>");
    }
    EXPECT_EQ(j["cells"][0][5], p->runners[0].pastRaceCells[0]);
    EXPECT_EQ(j["colors"][0][5], "#D5E9F4");
    EXPECT_EQ(j["colors"][0][4], "#DDDDDD");
    std::vector<std::string> quinella;
    for (const std::string& t : p->tickets.quinella)
        if (t != "000000")
            quinella.push_back(t);
    EXPECT_EQ(j["tickets"]["quinella"], nlohmann::json(quinella));
    EXPECT_EQ(j["tickets"]["trifecta"].size(), 24u); // 11R, pattern 本命: the box
    EXPECT_FALSE(j["betText"].empty());
}

TEST(CliPredict, TablesAndErrors) {
    TempDir home{kHomePrefix};
    RaceRow second = example();
    second.raceNo = "12";
    second.runners[4].weight = "5?0";
    writeDay(home.path(), {example(), second});
    ProgramRun run = cli(home.path(), {"--race", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("パターン: 本命"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("馬連(ボックス) 計6点"), std::string::npos);
    run = cli(home.path(), {"--all"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.out.find("ホース8"), std::string::npos);
    EXPECT_NE(run.err.find("中山12R 5番"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("WeightCarried"), std::string::npos);
    run = cli(home.path() / "missing", {"--race", "0"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.err.empty());
}
