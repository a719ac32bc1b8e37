// Lines of the bet, index, CSV and bulk files, and how they reach the disk.

#include "bets/bet_file.h"
#include "bets/csv_file.h"
#include "bets/day_export.h"
#include "bets/index_file.h"

#include "bets_fixture.h"
#include "data/file_io.h"
#include "data/text.h"
#include "data/utf8_path.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using test::dayOf;
using test::predictionOf;
using test::raceLine;
using testing::readBytes;

// A ticket line is 19 characters: a two-character place, an eight-digit date, a two-digit race
// number, the type at index 12, then a six-digit code; "0420090607113051200" is place 04, race 11,
// type 3, code 051200.
std::size_t countType(const std::vector<std::string>& lines, char type) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.size() == 19 && l[12] == type; });
}

// Tokyo, 2009-06-07, races 1 to 12.
data::RaceDay tokyoDay() {
    // Twelve race lines on one date, 16 runners each, so race index r-1 holds race r, as the 08
    // read back for index 7 shows.
    std::vector<std::string> lines;
    for (int r = 1; r <= 12; ++r)
        lines.push_back(raceLine("04", r, "20090607", 16));
    return dayOf(lines);
}

TEST(BetFile, HonmeiAt11RGivesQuinellaTrioTrifectaLines) {
    // Index 10 is 11R and pattern 1 gives boxes: 6 quinella and 4 trio lines plus 24 trifecta
    // lines, since 11R is past 8R, for 34 in all. With both flags off no rank comment or gap-horse
    // line is added.
    const auto day = tokyoDay();
    const auto p = predictionOf(10, 11, {5, 12, 3, 7, 1, 15}, 1);
    std::vector<std::string> lines;
    appendBetLines(lines, day, 10, p, false, false);
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(countType(lines, '3'), 6u);
    EXPECT_EQ(countType(lines, '6'), 4u);
    EXPECT_EQ(countType(lines, '7'), 24u);
    // Quinella 5-12, trio 3-5-12, trifecta 12-3-5 in the file's format.
    EXPECT_EQ(lines[0], "0420090607113051200");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0420090607116030512"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0420090607117120305"), lines.end());
    for (const auto& l : lines)
        EXPECT_EQ(l.size(), 19u) << l;
    // betFileLines gives exactly the lines that appending with both flags off gives.
    EXPECT_EQ(betFileLines(day, 10, p), lines);
}

TEST(BetFile, EighthRaceWritesNoTrifectaEvenWithTrifectaEntries) {
    // Index 7 is 8R: the 6 quinella and 4 trio box lines remain, and their race field reads 08.
    const auto day = tokyoDay();
    auto p = predictionOf(7, 8, {5, 12, 3, 7, 1, 15}, 1);
    // Whatever the list holds, a race before 9R has no trifecta lines.
    p.tickets.trifecta =
        engine::buildTicketLists(p.markedHorses, engine::RacePattern::Favourite, false, false, 11)
            .trifecta;
    std::vector<std::string> lines;
    appendBetLines(lines, day, 7, p, false, false);
    EXPECT_EQ(lines.size(), 10u);
    EXPECT_EQ(countType(lines, '7'), 0u);
    EXPECT_EQ(lines[0].substr(0, 12), "042009060708");
}

TEST(BetFile, NoBetsNoLinesAtAll) {
    // With pattern 2 and no marks even the rank comment is left out, though both flags are on.
    const auto day = tokyoDay();
    const auto p = predictionOf(10, 11, {0, 0, 0, 0, 0, 0}, 2);
    std::vector<std::string> lines;
    appendBetLines(lines, day, 10, p, true, true);
    EXPECT_TRUE(lines.empty());

    // ◎ alone (one runner): no comment line, no gap tickets either.
    auto alone = predictionOf(10, 11, {1, 0, 0, 0, 0, 0}, 1, false, false, 1);
    alone.gapHorses[0] = " 1 ウマ1";
    // lines is still empty from the first call, so the check below covers this call alone.
    appendBetLines(lines, day, 10, alone, true, true);
    EXPECT_TRUE(lines.empty());
}

TEST(BetFile, GapHorsesAndRankCommentOfTheBulkFile) {
    // Index 9 is 10R; with both flags on, the rank comment comes first, then two lines for the gap
    // horse (types 0 and 1), then the box tickets.
    const auto day = tokyoDay();
    auto p = predictionOf(9, 10, {12, 3, 7, 1, 15, 9}, 1);
    p.gapHorses = {" 5 ウマ5", "", "11 ウマ11", ""}; // stops at the first empty entry
    std::vector<std::string> lines;
    appendBetLines(lines, day, 9, p, true, true);
    ASSERT_EQ(lines.size(), 37u); // 1 + 2 + 6 + 4 + 24
    EXPECT_EQ(lines[0], "'rank=12,3,7,1,15,9");
    EXPECT_EQ(lines[1], "0420090607100050000");
    EXPECT_EQ(lines[2], "0420090607101050000"); // place ticket on horse 5 ends in 1050000
    EXPECT_EQ(lines[3], "0420090607103031200");
}

TEST(BetFile, RankCommentStopsAtTheFirstEmptyMark) {
    // A 0 ends the list, so a later mark, such as the 4 in the last case, is dropped.
    EXPECT_EQ(rankComment({12, 3, 7, 1, 15, 9}), "'rank=12,3,7,1,15,9");
    EXPECT_EQ(rankComment({5, 2, 3, 0, 0, 0}), "'rank=5,2,3");
    EXPECT_EQ(rankComment({5, 2, 0, 4, 0, 0}), "'rank=5,2");
}

TEST(IndexFile, OneLinePerRunnerWithEmptyQvWhenZero) {
    // After the head line, one line per runner of the 16: place, date, race number, horse number,
    // name and QV index; the values not set here are the fixture's.
    const auto day = tokyoDay();
    auto p = predictionOf(10, 11, {12, 3, 7, 1, 15, 9}, 1);
    p.runners[4].horseName = "ディープ,インパクト"; // written unchanged, no quoting
    p.runners[4].qvIndex = 104;
    p.runners[6].qvIndex = 0;
    std::vector<std::string> lines{kIndexFileHead};
    appendIndexLines(lines, day, 10, p);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "QV");
    EXPECT_EQ(lines[1], "04,20090607,11,1,ウマ1,41");
    EXPECT_EQ(lines[5], "04,20090607,11,5,ディープ,インパクト,104");
    EXPECT_EQ(lines[7], "04,20090607,11,7,ウマ7,");
    EXPECT_EQ(lines[16], "04,20090607,11,16,ウマ16,56");
}

TEST(CsvFile, RaceFieldsThenThreeFieldsPerRunner) {
    // 6 race fields (year, month, day, place name, race number, runner count), then name, odds
    // text and rating per runner: 6 + 3 × 16 = 54. Ratings are written divided by ten with one
    // decimal: 0 → 0.0, 612 → 61.2.
    const auto day = tokyoDay();
    auto p = predictionOf(10, 11, {12, 3, 7, 1, 15, 9}, 1);
    p.runners[0].oddsText = "/";
    p.runners[0].rating = 0;
    p.runners[1].rating = 612;
    p.runners[2].rating = 5;
    std::vector<std::string> lines;
    appendCsvLine(lines, day, 10, p);
    ASSERT_EQ(lines.size(), 1u);
    const auto fields = data::splitFields(lines[0], ',');
    ASSERT_EQ(fields.size(), 54u);
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 6),
              (std::vector<std::string>{"2009", "06", "07", "東京", "11", "16"}));
    EXPECT_EQ(std::vector<std::string>(fields.begin() + 6, fields.begin() + 12),
              (std::vector<std::string>{"ウマ1", "/", "0.0", "ウマ2", "2.5", "61.2"}));
    // fields[14] is the third runner's rating, 6 + 3 × 2 + 2, so 5 is written as 0.5.
    EXPECT_EQ(fields[14], "0.5");
    // Runner 16's fields start at 6 + 3 × 15 = 51.
    EXPECT_EQ(fields[51], "ウマ16");
    EXPECT_EQ(fields[53], "51.6");
}

TEST(CsvFile, FieldCountFollowsTheRunnerCountOfTheRaceLine) {
    // The race line's runner count, 9, sets the field count to 6 + 3 × 9, and place 05 gives its
    // own place name.
    const auto day = dayOf({raceLine("05", 1, "20091227", 9)});
    std::vector<std::string> lines;
    appendCsvLine(lines, day, 0, predictionOf(0, 1, {1, 2, 3, 4, 5, 6}, 1, false, false, 9));
    const auto fields = data::splitFields(lines[0], ',');
    EXPECT_EQ(fields.size(), 6u + 27u);
    EXPECT_EQ(fields[3], "中山");
    EXPECT_EQ(fields[5], "9");
}

TEST(DayFileNames, QvAndTheDateOfTheFirstRace) {
    // The names take yymmdd from the first race's date, 090607, not from the later 20090608 line.
    const auto day = dayOf({raceLine("04", 1, "20090607", 16), raceLine("08", 1, "20090608", 16)});
    EXPECT_EQ(indexFileName(day), "qv090607.idx");
    EXPECT_EQ(csvFileName(day), "qv090607.csv");
    EXPECT_EQ(bulkFileName(day), "qv090607.kmi");
    EXPECT_EQ(std::string(kBetFileName), "kaime.kmi");
}

class WriteFile : public ::testing::Test {
  protected:
    const fs::path& dir() const { return dir_.path(); }
    testing::TempDir dir_{"velmar-bets"};
};

TEST_F(WriteFile, Cp932WithCrLfAfterEveryLineIncludingTheLast) {
    // Every line, even an empty last one, ends in CR LF, and non-ASCII text goes out as CP932
    // bytes.
    const fs::path target = dir() / "qv090607.idx";
    ASSERT_TRUE(writeLinesFile(target, {"QV", "04,20090607,11,1,アイ,104", ""}).ok());
    EXPECT_EQ(readBytes(target),
              std::string("QV\r\n04,20090607,11,1,\x83\x41\x83\x43,104\r\n\r\n"));

    // No lines (a bulk file without bets): an empty file.
    ASSERT_TRUE(writeLinesFile(target, {}).ok());
    // An empty list truncates the file written above to zero bytes.
    EXPECT_EQ(readBytes(target), "");
}

TEST_F(WriteFile, FailedWriteKeepsTheEarlierFile) {
    const fs::path target = dir() / "kaime.kmi";
    ASSERT_TRUE(writeLinesFile(target, {"0420090607113051200"}).ok());
    // before holds the good file that the failing write must leave as it is.
    const std::string before = readBytes(target);

    // The file size limit makes the write itself fail, whoever runs the test.
    if (testing::kNoFileSizeLimit)
        GTEST_SKIP() << testing::kNoFileSizeLimit;
    // The limit lives only inside the lambda, so only this write runs under it; 50 lines of 21
    // bytes each are far above 16.
    const auto result = [&] {
        testing::FileSizeLimit limit(16);
        EXPECT_TRUE(limit.ok());
        return writeLinesFile(target, std::vector<std::string>(50, "0420090607113051200"));
    }();

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::Io);
    // The system's reason follows in brackets, in the system's words.
    const std::string& m = result.error().message;
    EXPECT_TRUE(m.starts_with("ファイルを書き込めません: " + data::utf8Of(target) + " (") &&
                m.ends_with(")"))
        << m;
    // The earlier file is still there byte for byte.
    EXPECT_EQ(readBytes(target), before);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

TEST_F(WriteFile, MissingFolderIsAnErrorNotACrash) {
    // A missing parent folder comes back as an error result.
    const auto result = writeLinesFile(dir() / "no-such-folder" / "qv.idx", {"QV"});
    EXPECT_FALSE(result.ok());
}

} // namespace
} // namespace velmar::bets
