// velmar-cli predict prints what the core predicts.

#include "engine_fixtures.h"

#include "data/utf8_path.h"
#include "engine/prediction.h"
#include "present/race_grid.h"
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
    // The subcommand and home go before the caller's arguments, so each run reads its day from the
    // given home.
    args.insert(args.begin(), {"predict", "--home", velmar::testing::argOf(home)});
    return velmar::testing::runCli(args);
}

// Writes the four day files that dayFiles builds under the file names the data layer defines, so
// loadRaceDay can read the same day back.
void writeDay(const fs::path& home, const std::vector<RaceRow>& races) {
    const DayFileContents f = dayFiles(races);
    velmar::testing::writeBytes(home / data::kRaceFileName, f.races);
    velmar::testing::writeBytes(home / data::kEntryFileName, f.entries);
    velmar::testing::writeBytes(home / data::kHorseFileName, f.horses);
    velmar::testing::writeBytes(home / data::kOddsFileName, f.odds);
}

// Blanks and quotes in the home's path reach the program as they are.
const char* const kHomePrefix = "velmar cli 'predict'";

// Eight runners with rates from 60.0 to 52.0 and odds from 2.5 to 30.0, as the table in
// TablesAndErrors shows. The last odds "    /" print as 取消 in the table and as "/" in JSON. Only
// horse 1 gets a past race.
RaceRow exampleRow() {
    RaceRow r = raceOf({"600", "590", "570", "560", "565", "540", "530", "520"},
                       {"00025", "00040", "00055", "00080", "00120", "00150", "00300", "    /"});
    r.runners[0].past = {PastRaceRow{}};
    return r;
}

} // namespace

// Runs the program with --sort 9, then predicts the same race in-process from the same files and
// checks the JSON against that prediction.
TEST(CliPredict, JsonIsThePrediction) {
    TempDir home{kHomePrefix};
    writeDay(home.path(), {exampleRow()});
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
    EXPECT_EQ(j["pattern"], int(p->racePattern));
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
    EXPECT_EQ(j["cells"][0][5], present::pastRaceCell(p->runners[0].pastRaces[0]));
    EXPECT_EQ(j["colors"][0][5], "#D5E9F4");
    EXPECT_EQ(j["colors"][0][4], "#DDDDDD");
    // Tickets equal to "000000" are dropped, since the JSON lists only the others.
    std::vector<std::string> quinella;
    for (const std::string& t : p->tickets.quinella)
        if (t != "000000")
            quinella.push_back(t);
    EXPECT_EQ(j["tickets"]["quinella"], nlohmann::json(quinella));
    EXPECT_EQ(j["tickets"]["trifecta"].size(), 24u); // 11R, pattern 本命: the box
    // betText gives each kind a count line and then the tickets six to a line, with a blank line
    // between kinds. The box of four gives 6 quinella pairs and 4 × 3 × 2 = 24 trifecta orders.
    EXPECT_EQ(j["betText"],
              nlohmann::json({"[馬連] 計6点", " 1- 2   1- 3   1- 4   2- 3   2- 4   3- 4", "",
                              "[3連単] 計24点",
                              " 1- 2- 3   1- 2- 4   1- 3- 2   1- 3- 4   1- 4- 2   1- 4- 3",
                              " 2- 1- 3   2- 1- 4   3- 1- 2   3- 1- 4   4- 1- 2   4- 1- 3",
                              " 2- 3- 1   2- 4- 1   3- 2- 1   3- 4- 1   4- 2- 1   4- 3- 1",
                              " 2- 3- 4   2- 4- 3   3- 2- 4   3- 4- 2   4- 2- 3   4- 3- 2"}));
}

// A home whose name is Japanese (with a blank) is the same home: the path
// survives the command line and the program's own path handling.
TEST(CliPredict, AJapaneseHomeFolderGivesTheSameOutput) {
    TempDir top{kHomePrefix};
    const fs::path ascii = top.path() / "home";
    const fs::path japanese = top.path() / data::pathFromUtf8("競馬 ホーム");
    for (const fs::path& h : {ascii, japanese}) {
        fs::create_directories(h);
        writeDay(h, {exampleRow()});
    }
    const ProgramRun plain = cli(ascii, {"--race", "0", "--json"});
    const ProgramRun named = cli(japanese, {"--race", "0", "--json"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.out, plain.out);
}

TEST(CliPredict, TablesAndErrors) {
    TempDir home{kHomePrefix};
    // The second race is 12R, and its horse 5 carries the weight "5?0", which is no number; only
    // --all reaches that race.
    RaceRow second = exampleRow();
    second.raceNo = "12";
    second.runners[4].weight = "5?0";
    writeDay(home.path(), {exampleRow(), second});
    ProgramRun run = cli(home.path(), {"--race", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // QV is R plus O (horse 4: 35 + 40 = 75). Horse 5's rate of 56.5 ranks above horse 4's 56.0,
    // so their R ranks are 4 and 5, while their odds ranks follow horse order.
    EXPECT_EQ(run.out,
              "5回中山8日目11R  発走15:25\n"
              "2006年12月24日(日) サラ3歳以上500万 別定 芝右内A1600m 8頭\n"
              "パターン: 本命\n"
              " 馬 馬名                  Rate R順位   R  オッズ O順位   O   QV  印  脚質  距離\n"
              "  1 ホース1               60.0     1  55     2.5     1  55  110  ◎  逃げ  同距離\n"
              "  2 ホース2               59.0     2  53     4.0     2  53  106  ○        \n"
              "  3 ホース3               57.0     3  43     5.5     3  43   86  ▲        \n"
              "  4 ホース4               56.0     5  35     8.0     4  40   75  △        \n"
              "  5 ホース5               56.5     4  40    12.0     5  35   75  ×        \n"
              "  6 ホース6               54.0     6  32    15.0     6  32   64  ×        \n"
              "  7 ホース7               53.0     7  28    30.0     7  28   56            \n"
              "  8 ホース8               52.0     8  26    取消     8  26   52            \n"
              "馬連(ボックス) 計6点  1－2－3－4\n"
              "3連複(ボックス) 計4点  1－2－3－4\n"
              "3連単(ボックス) 計24点  1－2－3－4\n"
              "\n");
    // --all stops on the bad weight with exit code 1, naming the venue, race, horse number and
    // name; stdout still holds runner tables.
    run = cli(home.path(), {"--all"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("ホース8"), std::string::npos);
    EXPECT_EQ(run.err, "中山12R 5番 ホース5: "
                       "斤量（WeightCarried）「5?0」が数値ではありません。処理を中止します。\n");
    // A home without the day files gives exit code 1, and the message names the path as it was
    // passed.
    run = cli(home.path() / "missing", {"--race", "0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "レースデータがありません: " +
                           velmar::testing::argOf(home.path() / "missing") + "\n");
}
