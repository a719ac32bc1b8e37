// velmar-cli predict prints what the core predicts.

#include "engine_fixtures.h"

#include "data/utf8_path.h"
#include "engine/prediction.h"
#include "support/run_program.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;
namespace fs = std::filesystem;
using velmar::testing::builtProgram;
using velmar::testing::ProgramRun;
using velmar::testing::runProgram;

namespace {

// Runs `velmar-cli predict --home HOME ARGS` (ARGS split at blanks).
ProgramRun cli(const fs::path& scratch, const fs::path& home, const std::string& args) {
    std::vector<std::string> argv{"predict", "--home", data::utf8Of(home)};
    std::istringstream words(args);
    for (std::string w; words >> w;)
        argv.push_back(w);
    return runProgram(builtProgram("velmar-cli"), argv, scratch);
}

void writeDay(const fs::path& home, const std::vector<RaceRow>& races) {
    std::string den1, den2, uma, ods;
    for (const RaceRow& r : races) {
        den1 += raceLine(r) + "\r\n";
        for (const RunnerRow& s : r.runners) {
            den2 += entryLine(s) + "\r\n";
            uma += horseLine(s) + "\r\n";
        }
        ods += oddsLine(r) + "\r\n";
    }
    const std::pair<const char*, std::string*> files[] = {{"cnx_den1.vd2", &den1},
                                                          {"cnx_den2.vd2", &den2},
                                                          {"cnx_uma.vd2", &uma},
                                                          {"cnx_ods.vd2", &ods}};
    for (auto [name, bytes] : files)
        std::ofstream(home / name, std::ios::binary) << *bytes;
}

RaceRow example() {
    RaceRow r = raceOf({"600", "590", "570", "560", "565", "540", "530", "520"},
                       {"00025", "00040", "00055", "00080", "00120", "00150", "00300", "    /"});
    r.runners[0].past = {PastRaceRow{}};
    return r;
}

} // namespace

TEST(CliPredict, JsonIsThePrediction) {
    TempHome home;
    writeDay(home.path(), {example()});
    const ProgramRun run = cli(home.path(), home.path(), "--race 0 --json --sort 9");
    ASSERT_EQ(run.status, 0) << run.err;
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

// A home whose name is Japanese (with a blank) is the same home: the path
// survives the command line and the program's own path handling.
TEST(CliPredict, AJapaneseHomeFolderGivesTheSameOutput) {
    TempHome top;
    const fs::path ascii = top.path() / "home";
    const fs::path japanese = top.path() / data::pathFromUtf8("競馬 ホーム");
    for (const fs::path& h : {ascii, japanese}) {
        fs::create_directories(h);
        writeDay(h, {example()});
    }
    const ProgramRun plain = cli(top.path(), ascii, "--race 0 --json");
    const ProgramRun named = cli(top.path(), japanese, "--race 0 --json");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.out, plain.out);
}

TEST(CliPredict, TablesAndErrors) {
    TempHome home;
    RaceRow second = example();
    second.raceNo = "12";
    second.runners[4].weight = "5?0";
    writeDay(home.path(), {example(), second});
    ProgramRun run = cli(home.path(), home.path(), "--race 0");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("パターン: 本命"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("馬連(ボックス) 計6点"), std::string::npos);
    run = cli(home.path(), home.path(), "--all");
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.out.find("ホース8"), std::string::npos);
    EXPECT_NE(run.err.find("中山12R 5番"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("WeightCarried"), std::string::npos);
    run = cli(home.path(), home.path() / "missing", "--race 0");
    EXPECT_NE(run.status, 0);
    EXPECT_FALSE(run.err.empty());
}
