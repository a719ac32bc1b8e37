// Standard data: unscrambling, file choice, line choice, the fallback rule and
// the malformed-line message.

#include "engine_fixtures.h"

#include "engine/standard_data.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::engine;
using namespace velmar::enginetest;

namespace {

// 18 fields: four groups of (first, second, count) and the two fallbacks.
std::string fields(const std::array<std::string, 18>& f) {
    // Joins the fields with commas and no trailing separator, the line format that
    // parseStandardData splits.
    std::string s;
    for (size_t i = 0; i < f.size(); ++i)
        s += (i ? "," : "") + f[i];
    return s;
}

// The first field is the tag followed by 1, so tag 5 gives 51, read as 51.0 and stored as 510
// tenths. All the counts here are above 29, so each group keeps its own values.
std::string rowLine(const std::string& tag) {
    return fields({tag + "1", "2.25", "30", "3", "4", "31", "5", "6", "99", "7", "8", "40", "9.5",
                   "10", "30", "11", "12", "35"});
}

// Joins the lines with CRLF and swaps the nibbles of every byte, giving the form that
// loadStandardData unscrambles when it reads a file.
void writeScrambled(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    velmar::testing::writeBytes(file, swapNibbles(velmar::testing::crlfJoin(lines)));
}

// Line i starts with i1, so a test can tell from the first value which line a row came from.
std::vector<std::string> eightLines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 8; ++i)
        lines.push_back(rowLine(std::to_string(i)));
    return lines;
}

} // namespace

TEST(StandardData, NibbleSwap) {
    // Each byte's two four-bit halves trade places, CR and LF included.
    EXPECT_EQ(swapNibbles(std::string("\x12\x0d\x0a\xf0", 4)), std::string("\x21\xd0\xa0\x0f", 4));
    // The swap is its own inverse, so the same function both scrambles and unscrambles.
    EXPECT_EQ(swapNibbles(swapNibbles("05S1600")), "05S1600");
}

TEST(StandardData, RowsComeFromLinesOneToFourOrFiveToEight) {
    TempDir home;
    writeScrambled(home.path() / "Data" / "05S1600.dat", eightLines());
    for (auto [front, firstLine] : {std::pair{0, 110}, {2, 110}, {3, 510}, {7, 510}}) {
        auto d = loadStandardData(home.path(), "中山", "芝", front, "内", "1600");
        ASSERT_TRUE(d.ok());
        EXPECT_TRUE(d->messages.empty());
        // Row 0 group 0: own count 30 > 29, so its own values.
        EXPECT_EQ(d->values[0][0][0], firstLine) << front; // tenths of 11.0 / 51.0
        EXPECT_EQ(d->values[1][0][0], 23) << front;        // tenths of 2.25, half away from zero
    }
}

TEST(StandardData, FallbackRules) {
    // Group counts 30, 29, 5, 100; fallbacks: group 5 count 40, group 6 count 29.
    const std::vector<std::string> row = {
        fields({"1", "2", "30", "3", "4", "29", "5", "6", "5", "7", "8", "100", "9", "10", "40",
                "0.6", "2.9", "29"})};
    // Every row is the same line, so only the groups differ. In values, the first index picks the
    // first or second value, the next picks the row, and the last picks the group.
    std::vector<std::string> lines(8, row[0]);
    auto d = parseStandardData(lines, "05D1200.dat", 0);
    ASSERT_TRUE(d.ok());
    const auto& first = d->values[0][0];
    const auto& second = d->values[1][0];
    // Group 0's count of 30 is above 29, so its own 1 and 2 become 10 and 20 tenths.
    EXPECT_EQ(first[0], 10);
    EXPECT_EQ(second[0], 20);
    EXPECT_EQ(first[1], 90); // own count 29: the fallback group (count 40)
    EXPECT_EQ(second[1], 100);
    // Group 2's count of 5 also falls back to 9 and 10, while group 3's count of 100 keeps its own
    // 7.
    EXPECT_EQ(first[2], 90);
    EXPECT_EQ(first[3], 70);
    // Column 3 with a small own count and a small fallback: two thirds, floor 1.0.
    lines.assign(8, fields({"1", "2", "30", "3", "4", "29", "5", "6", "5", "7", "8", "3", "9", "10",
                            "40", "0.6", "2.9", "29"}));
    // Group 3's count of 3 is small, and its fallback is the last group, whose count of 29 is not
    // above 29. That group's 0.6 and 2.9 are therefore taken at two thirds and raised to at least
    // 1.0.
    d = parseStandardData(lines, "05D1200.dat", 0);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->values[0][0][3], 10); // 0.4
    EXPECT_EQ(d->values[1][0][3], 19); // 1.933
}

TEST(StandardData, MalformedLineShowsTheMessageAndKeepsEarlierRows) {
    std::vector<std::string> lines = eightLines();
    lines[2] = "1,2,3"; // row 2 of the first block
    auto d = parseStandardData(lines, "05S1600.dat", 0);
    ASSERT_TRUE(d.ok());
    // The message is reported while the result stays ok, keeping the rows read before the bad
    // line.
    EXPECT_EQ(d->messages, (std::vector<std::string>{"05S1600.datが不正です。処理を中止します。"}));
    EXPECT_EQ(d->values[0][0][0], 110);
    EXPECT_EQ(d->values[0][1][0], 210);
    // Rows from the bad line onward stay zero.
    EXPECT_EQ(d->values[0][2][0], 0);
    EXPECT_EQ(d->values[0][3][3], 0);
    // Seven lines: nothing read, no message.
    lines = eightLines();
    // With fewer than eight lines nothing is parsed and no message is added.
    lines.pop_back();
    d = parseStandardData(lines, "05S1600.dat", 0);
    ASSERT_TRUE(d.ok());
    EXPECT_TRUE(d->messages.empty());
    EXPECT_EQ(d->values[0][0][0], 0);
}

TEST(StandardData, CountsAndScaledValuesMustBeNumbers) {
    std::vector<std::string> lines = eightLines();
    // Field 3 is a count and is not a number. Unlike the short line above, this is a hard
    // InvalidData error.
    lines[1] = fields({"1", "2", "3x", "3", "4", "31", "5", "6", "99", "7", "8", "40", "9", "10",
                       "30", "11", "12", "35"});
    auto d = parseStandardData(lines, "05S1600.dat", 0);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().kind, ErrorKind::InvalidData);
    // The message gives the file name, the 1-based line and field numbers, the field's role and
    // its text.
    EXPECT_EQ(d.error().message, "05S1600.dat 2行目 3番目の項目（件数）「3x」が数値ではありません。"
                                 "処理を中止します。");
    lines = eightLines();
    // Group 0's count is 3, so its values are taken from the group in fields 13 to 15, whose count
    // is also small. The value in field 13 is then required as a number, and abc is rejected.
    lines[0] = fields({"1", "2", "3", "3", "4", "31", "5", "6", "99", "7", "8", "40", "abc", "10",
                       "3", "11", "12", "35"});
    d = parseStandardData(lines, "05S1600.dat", 0);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().message, "05S1600.dat 1行目 13番目の項目（値）「abc」が数値ではありません。"
                                 "処理を中止します。");
    // A value that is not scaled is read leniently.
    lines[0] = fields({"x", "2", "30", "3", "4", "31", "5", "6", "99", "7", "8", "40", "abc", "10",
                       "3", "11", "12", "35"});
    // Group 0's count is 30 again, so field 13 goes unused, and the x in field 1 reads as 0
    // instead of failing.
    d = parseStandardData(lines, "05S1600.dat", 0);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->values[0][0][0], 0);
}

TEST(StandardData, FileChoice) {
    TempDir home;
    // Only the inner-course file exists at first.
    writeScrambled(home.path() / "Data" / "04S2000.dat", eightLines());
    // Outer course without its own file: the inner file serves.
    auto d = loadStandardData(home.path(), "東京", "芝", 0, "外", "2000");
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->values[0][0][0], 110);
    std::vector<std::string> outer = eightLines();
    outer[0] = rowLine("9");
    // The outer-course file name adds O before the distance.
    writeScrambled(home.path() / "Data" / "04SO2000.dat", outer);
    d = loadStandardData(home.path(), "東京", "芝", 0, "外", "2000");
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->values[0][0][0], 910);
    // Dirt, steeplechase and a missing file read nothing.
    for (auto kind : {"ダ", "障", ""}) {
        // None of these cases adds a message, so a missing file is not reported as malformed.
        d = loadStandardData(home.path(), "東京", kind, 0, "外", "2000");
        ASSERT_TRUE(d.ok());
        EXPECT_EQ(d->values[0][0][0], 0) << kind;
        EXPECT_TRUE(d->messages.empty());
    }
    // The name joins a two-digit venue code, the surface letter, the distance and .dat.
    EXPECT_EQ(standardDataFileName("函館", "D", "1000"), "09D1000.dat");
}
