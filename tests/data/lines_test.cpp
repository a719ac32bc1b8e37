/*
 * Tests the fixed-column readers of the data library: the byte cutter and CP932-aware field
 * readers, the race, entry and odds line views, the horse line and the five past-race blocks
 * inside it. Test lines are built with Cp932Line, which writes text at 1-based byte columns of a
 * blank line of a given width and turns into a std::string. The first tests trace a few realistic
 * lines field by field. The later tables pair each field with its column, width, fill and reader,
 * and expectFieldsRead plants every fill between '#' sentinels, so any reader that is one column
 * off or one byte too wide or narrow fails.
 */
#include "data/horse_line.h"
#include "data/lines.h"
#include "data/race_line.h"
#include "support/cp932_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <type_traits>

using namespace velmar::data;
using velmar::testing::Cp932Line;

// cut takes a 1-based byte column and a width; the cases show it clips a width that runs past the
// end and returns empty for column 0 or below, a column past the end, a width of 0 or below, and
// an empty line.
TEST(FieldCutting, ByteColumnsAndShortLines) {
    struct Case {
        std::string_view line;
        int col, width;
        std::string_view cut;
    };
    // Column 6 with width 1 is the last byte "f", while column 7 is one past the end and gives "",
    // not an error.
    const Case cases[] = {
        {"abcdef", 1, 2, "ab"}, {"abcdef", 5, 2, "ef"}, {"abcdef", 5, 9, "ef"},
        {"abcdef", 6, 1, "f"},  {"abcdef", 7, 1, ""},   {"abcdef", 99, 3, ""},
        {"abcdef", 0, 3, ""},   {"abcdef", -4, 9, ""},  {"abcdef", 2, 0, ""},
        {"abcdef", 2, -1, ""},  {"", 1, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cut(c.line, c.col, c.width), c.cut) << c.line << " " << c.col << "," << c.width;
}

TEST(FieldCutting, FullWidthTextOccupiesTwoColumns) {
    // ディープ at 8 (8 bytes), then ASCII right behind it.
    std::string line = Cp932Line(40).put(8, "ディープ").put(16, "X").put(20, "　Ａ ").str();
    // Each katakana is two CP932 bytes, so columns 8-15 hold exactly the four characters and
    // fieldText returns them decoded to UTF-8.
    EXPECT_EQ(fieldText(line, 8, 8), "ディープ");
    // Column 10 is the lead byte of the second character: デ sits at 8-9, ィ at 10-11, ー at 12-13,
    // so width 4 yields ィー.
    EXPECT_EQ(fieldText(line, 10, 4), "ィー");
    EXPECT_EQ(fieldText(line, 16, 1), "X");
    // Width 9 reaches column 16, where the ASCII X follows the last katakana byte.
    EXPECT_EQ(fieldText(line, 8, 9), "ディープX");
    // fieldTrimmed drops the seven leading blanks and the blank at column 24, but keeps the three
    // ASCII blanks at 17-19 and the full-width space inside the text.
    EXPECT_EQ(fieldTrimmed(line, 1, 30), "ディープX   　Ａ");
    // Without trimming, the trailing ASCII blank at column 24 stays in the result.
    EXPECT_EQ(fieldText(line, 20, 5), "　Ａ ");
    // Cutting through a double-byte character must not crash or swallow ASCII.
    std::string half = fieldText(line, 9, 8);
    // Column 9 is the trail byte of デ, so only the last character is checked; the width of 8 still
    // ends on the X at 16.
    EXPECT_EQ(half.substr(half.size() - 1), "X");
    EXPECT_EQ(fieldInt("  12 0", 1, 4), 12);
    // Width 5 takes "  12 ": leading blanks are accepted, but a blank after the digits makes the
    // field read as 0.
    EXPECT_EQ(fieldInt("  12 0", 1, 5), 0);
}

TEST(LineViews, RaceEntryAndOddsFields) {
    // The 22-byte race key at column 1 carries the venue (1-2), race number (11-12), date (13-20)
    // and weekday code (21-22) that the accessors below read back.
    std::string race = Cp932Line(777)
                           .put(1, "0520060508112006122402")
                           .put(26, "051")
                           .put(29, "有馬記念")
                           .put(73, "0")
                           .put(74, "03")
                           .put(337, "14")
                           .put(358, "1");
    RaceLine r{race};
    EXPECT_EQ(r.venueCode(), "05");
    EXPECT_EQ(r.raceNo(), "11");
    EXPECT_EQ(r.raceDate(), "20061224");
    EXPECT_EQ(r.weekdayCode(), "02");
    // The three-byte edition "051" parses to 51.
    EXPECT_EQ(r.editionNoValue(), 51);
    EXPECT_EQ(r.raceNameText(), "有馬記念");
    EXPECT_EQ(r.gradeCode(), "0");
    EXPECT_EQ(r.weightRuleCode(), "03");
    EXPECT_EQ(r.runnerCountValue(), 14);
    EXPECT_EQ(r.jpnFlag(), "1");

    std::string entry = Cp932Line(741)
                            .put(23, "3")
                            .put(33, "ディープインパクト")
                            .put(65, "0")
                            .put(66, "04")
                            .put(149, "570")
                            .put(157, "武豊")
                            .put(189, "武")
                            .put(706, "553");
    // Entry fields sit at fixed byte columns of a 741-byte line; the jockey's full and short names
    // are separate fields at 157 and 189.
    EntryLine e{entry};
    EXPECT_EQ(e.frameNoValue(), 3);
    EXPECT_EQ(e.horseNameText(), "ディープインパクト");
    EXPECT_EQ(e.sexCode(), "0");
    EXPECT_EQ(e.ageValue(), 4);
    EXPECT_EQ(e.weightCarriedValue(), 570);
    EXPECT_EQ(e.jockeyNameText(), "武豊");
    EXPECT_EQ(e.jockeyShortNameText(), "武");
    EXPECT_EQ(e.ratingValue(), 553);
    // A line too short to reach column 706 reads its rating as 0 instead of failing.
    EXPECT_EQ(EntryLine{"short"}.ratingValue(), 0);

    // Win odds for horse n are 5 bytes at column 162 + 5(n - 1): horse 1 at 162, horse 2 at 167,
    // horse 18 at 247.
    std::string odds = Cp932Line(1502).put(162, "00035").put(167, "   35").put(247, "    /");
    OddsLine o{odds};
    EXPECT_EQ(o.winOdds(1), "00035");
    EXPECT_EQ(o.winOdds(2), "   35");
    EXPECT_EQ(o.winOdds(18), "    /");
    // Horse number 0 has no field and reads as empty.
    EXPECT_EQ(o.winOdds(0), "");
    // Cutting the line to 164 bytes leaves only columns 162-164 of the first field, so the read is
    // clipped to "000".
    EXPECT_EQ(OddsLine{odds.substr(0, 164)}.winOdds(1), "000");
}

namespace {

// A past-race block with the fields of a won race.
std::string pastBlock(std::string_view venue) {
    // A 590-byte past-race block whose fields match the expectations of PastRaceBlocks; only the
    // venue code at column 1 varies, and that code alone decides whether the block counts as in
    // use.
    return Cp932Line(590)
        .put(1, venue)
        .put(7, "05")
        .put(9, "08")
        .put(13, "20061224")
        .put(26, "0")
        .put(60, "有馬記念")
        .put(74, "0")
        .put(75, "02")
        .put(101, "00004")
        .put(116, "1")
        .put(118, "1")
        .put(119, "5")
        .put(120, "2500")
        .put(124, "14")
        .put(128, "1")
        .put(130, "0")
        .put(153, "04")
        .put(243, "550")
        .put(246, "438")
        .put(292, "武豊")
        .put(360, "01")
        .put(367, "01")
        .put(375, "2318")
        .put(382, "005")
        .put(385, "363")
        .put(388, "338")
        .put(391, "09")
        .put(393, "09")
        .put(395, "45")
        .put(397, "03")
        .put(399, "4")
        .put(517, "ポップロック");
}

} // namespace

TEST(HorseLineView, HeaderFields) {
    // A 4014-byte horse line with every header field filled; the stats block starts at column 657,
    // so the running-style digits at 665 and the group at 937 also fill its counters.
    Cp932Line b(4014);
    b.put(1, "2002100")
        .put(8, "ディープインパクト")
        .put(86, "03")
        .put(90, "005")
        .put(93, "00")
        .put(105, "サンデーサイレンス")
        .put(146, "ウインドインハーヘア")
        .put(187, "アルザオ")
        .put(228, "バーグクレア")
        .put(344, "金子真人ホールディングス")
        .put(464, "ノーザンファーム")
        .put(526, "池江泰郎")
        .put(534, "50")
        .put(570, "0000149999")
        .put(580, "9999999999")
        .put(610, "0000000001")
        .put(633, "012")
        .put(636, "001")
        .put(639, "000")
        .put(642, "001")
        .put(665, "03020100")
        .put(937, "12345678");
    std::string line = b;
    HorseLine h{line};
    EXPECT_EQ(h.horseCodeValue(), 2002100);
    EXPECT_EQ(h.horseNameText(), "ディープインパクト");
    EXPECT_EQ(h.coatCode(), "03");
    EXPECT_EQ(h.producerAreaCode(), "005");
    EXPECT_EQ(h.horseMarkCode(), "00");
    EXPECT_EQ(h.sireNameText(), "サンデーサイレンス");
    EXPECT_EQ(h.damNameText(), "ウインドインハーヘア");
    EXPECT_EQ(h.damSireNameText(), "アルザオ");
    EXPECT_EQ(h.damDamNameText(), "バーグクレア");
    EXPECT_EQ(h.ownerNameText(), "金子真人ホールディングス");
    EXPECT_EQ(h.breederNameText(), "ノーザンファーム");
    EXPECT_EQ(h.trainerNameText(), "池江泰郎");
    EXPECT_EQ(h.trainerCentreCode(), "50");
    // The main prize 149999 is divided by 10000 with the remainder dropped, giving 14万円.
    EXPECT_EQ(h.mainPrizeText(), "14万円");
    // Ten digits exceed 32 bits; the total must not wrap.
    EXPECT_EQ(h.totalPrizeValue(), 10000000000);
    // The total above is PrizeA plus PrizeB, 9999999999 + 1, without the main prize; divided by
    // 10000 it shows as 1000000万円.
    EXPECT_EQ(h.totalPrizeText(), "1000000万円");
    // The career counts are three-digit fields, so "012" reads as 12 and "001" as 1.
    EXPECT_EQ(h.careerFirstsValue(), 12);
    EXPECT_EQ(h.careerSecondsValue(), 1);
    EXPECT_EQ(h.careerThirdsValue(), 0);
    EXPECT_EQ(h.careerOthersValue(), 1);
    // "03020100" at 665 holds four two-digit counts, shown in order after 逃, 先, 差 and 追.
    EXPECT_EQ(h.runningStyleCountsText(), "逃3 先2 差1 追0");
    // Counter c is the two bytes at column 657 + 2c: counter 4 is column 665, "03", and counter
    // 143 is column 943, the "78" that ends the digits put at 937.
    EXPECT_EQ(h.statsCounter(4), 3);
    EXPECT_EQ(h.statsCounter(143), 78);
    // The block holds counters 0 to 143 only, so 144 and -1 read as 0.
    EXPECT_EQ(h.statsCounter(144), 0);
    EXPECT_EQ(h.statsCounter(-1), 0);
    // Group g is counters 4g to 4g + 3, so group 35 is counters 140-143 at columns 937-944; group
    // 36 lies past the block and reads as zeros.
    EXPECT_EQ(h.statsGroup(35), (std::array<int32_t, 4>{12, 34, 56, 78}));
    EXPECT_EQ(h.statsGroup(36), (std::array<int32_t, 4>{0, 0, 0, 0}));
}

TEST(HorseLineView, PastRaceBlocks) {
    // Block 1 raced, block 2 at venue "48" (four blanks, still a venue), block 3
    // carries a code outside the venue table, blocks 4 and 5 are missing.
    std::string line = std::string(1064, ' ') + pastBlock("05") + pastBlock("48") + pastBlock("81");
    // 1064 blanks put block 1 at byte 1064; only three blocks follow, so blocks 4 and 5 fall past
    // the end of the line.
    HorseLine h{line};
    PastRace p = h.past(1);
    EXPECT_TRUE(p.inUse());
    EXPECT_TRUE(h.past(2).inUse());
    EXPECT_FALSE(h.past(3).inUse());
    EXPECT_FALSE(h.past(4).inUse());
    // A block missing from the line, or a block number outside 1 to 5, gives an empty view rather
    // than an error.
    EXPECT_TRUE(h.past(4).block.empty());
    EXPECT_TRUE(h.past(0).block.empty());
    EXPECT_TRUE(h.past(6).block.empty());
    // The block views point into the caller's line without copying (block 2 at byte 1064 + 590),
    // so the line must outlive any PastRace taken from it.
    EXPECT_EQ(h.past(2).block.data(), line.data() + 1654);

    EXPECT_EQ(p.meetingNoValue(), 5);
    EXPECT_EQ(p.meetingDayValue(), 8);
    EXPECT_EQ(p.date(), (RaceDate{2006, 12, 24}));
    EXPECT_EQ(p.jumpFlag(), "0");
    EXPECT_EQ(p.raceNameText(), "有馬記念");
    EXPECT_EQ(p.gradeCode(), "0");
    EXPECT_EQ(p.classCode(), "00004");
    EXPECT_EQ(p.surfaceCode(), "1");
    EXPECT_EQ(p.courseLayoutCode(), "1");
    EXPECT_EQ(p.railCode(), "5");
    EXPECT_EQ(p.distanceValue(), 2500);
    EXPECT_EQ(p.runnerCountValue(), 14);
    EXPECT_EQ(p.paceCode(), "1");
    EXPECT_EQ(p.goingCode(), "0");
    EXPECT_EQ(p.horseNoValue(), 4);
    // With weight-rule code "02" the carried weight 550 is shown as "H55.0"; the plain case below,
    // with code "01", has no prefix.
    EXPECT_EQ(p.weightCarriedText(), "H55.0");
    EXPECT_EQ(p.bodyWeightValue(), 438);
    EXPECT_EQ(p.jockeyNameText(), "武豊");
    EXPECT_EQ(p.popularityValue(), 1);
    EXPECT_EQ(p.finishPosValue(), 1);
    // The four digits "2318" are minutes, two digits of seconds and tenths: 2.31.8.
    EXPECT_EQ(p.raceTimeText(), "2.31.8");
    // The margin "005" is in tenths; the winner (finish "01") gets it as negative, -0.5.
    EXPECT_EQ(p.marginShown(), -0.5);
    EXPECT_EQ(p.first3F(), "363");
    EXPECT_EQ(p.last3F(), "338");
    EXPECT_EQ(p.corner1(), "09");
    EXPECT_EQ(p.corner(3), "45");
    EXPECT_EQ(p.corner4(), "03");
    EXPECT_EQ(p.corner(5), "");
    EXPECT_EQ(p.straightPos(), "4");
    EXPECT_EQ(p.opponentNameText(), "ポップロック");
}

TEST(HorseLineView, DerivedValues) {
    struct MarginCase {
        const char* finish;
        const char* margin;
        double shown;
    };
    // Finish "01" turns the margin negative and any other finish keeps it positive; a blank or
    // non-digit margin shows as 0.0.
    const MarginCase margins[] = {
        {"01", "003", -0.3}, {"02", "003", 0.3}, {"01", "000", 0.0},
        {"05", "998", 99.8}, {"  ", "   ", 0.0}, {"01", "01x", 0.0},
    };
    for (const auto& c : margins) {
        std::string block = Cp932Line(590).put(367, c.finish).put(382, c.margin);
        double shown = PastRace{block}.marginShown();
        EXPECT_EQ(shown, c.shown) << c.finish << " " << c.margin;
        // A winner with margin "000" must show plain 0.0, not -0.0, which would compare equal but
        // print differently.
        EXPECT_FALSE(std::signbit(shown) && shown == 0.0) << "negative zero";
    }

    struct DateCase {
        const char* raw;
        std::optional<RaceDate> date;
    };
    // Only eight digits give a date; blanks, a blank inside, seven digits or separators give none.
    const DateCase dates[] = {
        {"20061203", RaceDate{2006, 12, 3}}, {"        ", std::nullopt}, {"2006 203", std::nullopt},
        {"2006120", std::nullopt},           {"2006-2-3", std::nullopt},
    };
    for (const auto& c : dates) {
        std::string block = Cp932Line(20).put(13, c.raw);
        // For a raw date shorter than 8 bytes the block ends right after it (12 bytes before
        // column 13 plus the raw length), so the date field itself runs off the end of the line.
        if (std::string_view(c.raw).size() < 8)
            block.resize(12 + std::string_view(c.raw).size());
        EXPECT_EQ(PastRace{block}.date(), c.date) << '"' << c.raw << '"';
    }

    std::string plain = Cp932Line(590).put(75, "01").put(243, "570").put(375, "1345");
    EXPECT_EQ(PastRace{plain}.weightCarriedText(), "57.0");
    EXPECT_EQ(PastRace{plain}.raceTimeText(), "1.34.5");

    // Yen are divided by 10000 with the remainder dropped, and a negative amount is shown as 0万円.
    EXPECT_EQ(prizeText(9999), "0万円");
    EXPECT_EQ(prizeText(10000), "1万円");
    EXPECT_EQ(prizeText(150000), "15万円");
    EXPECT_EQ(prizeText(0), "0万円");
    EXPECT_EQ(prizeText(-50000), "0万円");
}

TEST(HorseLineView, ShortLineReadsAsEmpty) {
    // A 100-byte line reaches the horse name but nothing after it, so every later field reads as
    // blank or zero.
    std::string line = Cp932Line(100).put(8, "ウマ");
    HorseLine h{line};
    EXPECT_EQ(h.horseNameText(), "ウマ");
    EXPECT_EQ(h.totalPrizeText(), "0万円");
    EXPECT_EQ(h.runningStyleCountsText(), "逃0 先0 差0 追0");
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(h.past(k).inUse());
        EXPECT_FALSE(h.past(k).date());
        // A race time with no digits still gets both separators, giving "..".
        EXPECT_EQ(h.past(k).raceTimeText(), "..");
    }
    // A default HorseLine has no bytes at all and still answers each accessor with an empty or
    // zero value.
    HorseLine none{};
    EXPECT_EQ(none.horseCodeValue(), 0);
    EXPECT_FALSE(none.past(1).inUse());
}

// Every fixed-column field read at its full width, with a non-blank byte right
// before and right after it: a field cut one column early or late, or one byte
// too wide or too narrow, reads something else.
namespace {

// One row of a field table; read turns an accessor of the view into text that can be compared with
// the fill or with want.
template <class View> struct Field {
    const char* name;
    int col, width;   // byte columns (within the block for past races)
    std::string fill; // UTF-8; exactly `width` bytes in CP932
    std::function<std::string(const View&)> read;
    std::string want = {}; // empty: the fill itself
};

// An accessor of a view as text: raw fields decoded, numbers in decimal.
template <class View, class T> std::function<std::string(const View&)> get(T (View::*f)() const) {
    // A std::string_view result is the raw CP932 bytes and is decoded with sjisToUtf8, a
    // std::string result is already text, and a number is written in decimal, so "12" read as a
    // value compares equal to the fill "12".
    return [f](const View& v) -> std::string {
        const T value = (v.*f)();
        if constexpr (std::is_same_v<T, std::string_view>)
            return sjisToUtf8(value);
        else if constexpr (std::is_same_v<T, std::string>)
            return value;
        else
            return std::to_string(value);
    };
}

// "1234567890123..." cut to n digits: no leading zero, every width a new value.
std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + (i + 1) % 10);
    return s;
}

// Full-width characters filling n bytes.
std::string kana(int n) {
    // Twenty-five katakana, each two bytes in CP932; kana(n) uses n / 2 of them, so an even n
    // fills exactly n bytes.
    static const char* const chars[] = {"ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク", "ケ",
                                        "コ", "サ", "シ", "ス", "セ", "ソ", "タ", "チ", "ツ",
                                        "テ", "ト", "ナ", "ニ", "ヌ", "ネ", "ノ"};
    std::string s;
    for (int i = 0; i < n / 2; ++i)
        s += chars[i % 25];
    return s;
}

// base is added to each column so the same past-race table can be checked in each of the five
// blocks.
template <class View>
void expectFieldsRead(const std::vector<Field<View>>& fields, int lineWidth, int base,
                      const std::function<View(std::string_view)>& viewOf,
                      const std::string& where) {
    for (const Field<View>& f : fields) {
        const std::string bytes = utf8ToSjis(f.fill);
        // The fill must encode to exactly the field width, or the sentinels would not sit just
        // outside the field.
        ASSERT_EQ(bytes.size(), static_cast<size_t>(f.width)) << where << f.name;
        std::string line(static_cast<size_t>(lineWidth), ' ');
        // Columns are 1-based, so the field starts at byte base + col - 1; a RaceLine field at
        // column 337 starts at byte 336.
        const size_t at = static_cast<size_t>(base + f.col - 1);
        // A field at byte 0 has no byte before it, so only the trailing sentinel is written.
        if (at > 0)
            line[at - 1] = '#';
        line.replace(at, bytes.size(), bytes);
        // The trailing '#' goes one byte past the field, so every field in the tables must end
        // before the last byte of its line.
        line[at + bytes.size()] = '#';
        // A row with an empty want expects its fill back unchanged.
        EXPECT_EQ(f.read(viewOf(line)), f.want.empty() ? f.fill : f.want) << where << f.name;
    }
}

// The date is written without zero padding, e.g. 2006-12-24, and a missing date as "none".
std::string dateText(const std::optional<RaceDate>& d) {
    return d ? std::to_string(d->year) + "-" + std::to_string(d->month) + "-" +
                   std::to_string(d->day)
             : "none";
}

} // namespace

// Every row is planted alone in a fresh blank line, so overlapping fields such as the race key and
// the venue code, race number and date inside it do not disturb one another.
TEST(LineViews, EveryRaceLineFieldAtItsFullWidth) {
    using F = Field<RaceLine>;
    const std::vector<F> fields = {
        {"RaceKey", 1, 22, digits(22), get(&RaceLine::raceKey)},
        {"VenueCode", 1, 2, "12", get(&RaceLine::venueCode)},
        {"MeetingNo", 7, 2, "12", get(&RaceLine::meetingNo)},
        {"MeetingDay", 9, 2, "12", get(&RaceLine::meetingDay)},
        {"RaceNo", 11, 2, "12", get(&RaceLine::raceNo)},
        {"RaceNo value", 11, 2, "12", get(&RaceLine::raceNoValue)},
        {"RaceDate", 13, 8, digits(8), get(&RaceLine::raceDate)},
        {"WeekdayCode", 21, 2, "12", get(&RaceLine::weekdayCode)},
        {"JumpFlag", 25, 1, "1", get(&RaceLine::jumpFlag)},
        {"EditionNo", 26, 3, "123", get(&RaceLine::editionNo)},
        {"EditionNo value", 26, 3, "123", get(&RaceLine::editionNoValue)},
        {"RaceName", 29, 30, kana(30), get(&RaceLine::raceName)},
        {"RaceName text", 29, 30, kana(30), get(&RaceLine::raceNameText)},
        {"GradeCode", 73, 1, "1", get(&RaceLine::gradeCode)},
        {"WeightRuleCode", 74, 2, "12", get(&RaceLine::weightRuleCode)},
        {"ConditionCode", 94, 2, "12", get(&RaceLine::conditionCode)},
        {"DesignationCode", 96, 2, "12", get(&RaceLine::designationCode)},
        {"BreedAgeCode", 98, 1, "1", get(&RaceLine::breedAgeCode)},
        {"ClassCode", 100, 5, digits(5), get(&RaceLine::classCode)},
        {"SurfaceCode", 105, 1, "1", get(&RaceLine::surfaceCode)},
        {"TurnCode", 106, 1, "1", get(&RaceLine::turnCode)},
        {"CourseLayoutCode", 107, 1, "1", get(&RaceLine::courseLayoutCode)},
        {"RailCode", 108, 1, "1", get(&RaceLine::railCode)},
        {"Distance", 109, 4, "1234", get(&RaceLine::distance)},
        {"Distance value", 109, 4, "1234", get(&RaceLine::distanceValue)},
        {"WithheldFlag", 331, 1, "1", get(&RaceLine::withheldFlag)},
        {"PostTime", 332, 5, "15:25", get(&RaceLine::postTime)},
        {"RunnerCount", 337, 2, "12", get(&RaceLine::runnerCount)},
        {"RunnerCount value", 337, 2, "12", get(&RaceLine::runnerCountValue)},
        {"JpnFlag", 358, 1, "1", get(&RaceLine::jpnFlag)},
    };
    expectFieldsRead<RaceLine>(
        fields, 777, 0, [](std::string_view l) { return RaceLine{l}; }, "race line ");
}

TEST(LineViews, EveryEntryLineFieldAtItsFullWidth) {
    using F = Field<EntryLine>;
    const std::vector<F> fields = {
        {"FrameNo", 23, 1, "7", get(&EntryLine::frameNo)},
        {"FrameNo value", 23, 1, "7", get(&EntryLine::frameNoValue)},
        {"HorseName", 33, 18, kana(18), get(&EntryLine::horseName)},
        {"HorseName text", 33, 18, kana(18), get(&EntryLine::horseNameText)},
        {"SexCode", 65, 1, "1", get(&EntryLine::sexCode)},
        {"Age", 66, 2, "12", get(&EntryLine::age)},
        {"Age value", 66, 2, "12", get(&EntryLine::ageValue)},
        {"WeightCarried", 149, 3, "123", get(&EntryLine::weightCarried)},
        {"WeightCarried value", 149, 3, "123", get(&EntryLine::weightCarriedValue)},
        {"JockeyName", 157, 12, kana(12), get(&EntryLine::jockeyName)},
        {"JockeyName text", 157, 12, kana(12), get(&EntryLine::jockeyNameText)},
        {"JockeyShortName", 189, 8, kana(8), get(&EntryLine::jockeyShortName)},
        {"JockeyShortName text", 189, 8, kana(8), get(&EntryLine::jockeyShortNameText)},
        {"Rating", 706, 3, "123", get(&EntryLine::rating)},
        {"Rating value", 706, 3, "123", get(&EntryLine::ratingValue)},
    };
    expectFieldsRead<EntryLine>(
        fields, 741, 0, [](std::string_view l) { return EntryLine{l}; }, "entry line ");
}

TEST(LineViews, EveryOddsLineFieldAtItsFullWidth) {
    using F = Field<OddsLine>;
    // winOdds takes the horse number, so each row binds one number; horse 20 sits at 162 + 5 × 19
    // = 257.
    auto odds = [](int n) { return [n](const OddsLine& o) { return std::string(o.winOdds(n)); }; };
    const std::vector<F> fields = {
        {"RaceKey", 1, 22, digits(22), get(&OddsLine::raceKey)},
        {"WinOdds 1", 162, 5, digits(5), odds(1)},
        {"WinOdds 2", 167, 5, digits(5), odds(2)},
        {"WinOdds 18", 247, 5, digits(5), odds(18)},
        {"WinOdds 20", 257, 5, digits(5), odds(20)},
    };
    expectFieldsRead<OddsLine>(
        fields, 1502, 0, [](std::string_view l) { return OddsLine{l}; }, "odds line ");
}

TEST(HorseLineView, EveryHeaderFieldAtItsFullWidth) {
    using F = Field<HorseLine>;
    // Counter c is read at column 657 + 2c, which is why counter 0 is placed at 657 and counter
    // 143 at 943.
    auto counter = [](int c) {
        return [c](const HorseLine& h) { return std::to_string(h.statsCounter(c)); };
    };
    // The derived rows work from digits: the main prize 1234567890 divided by 10000 shows as
    // 123456万円, each prize alone is the whole total since the other is blank, and "12345678" at
    // 665 shows as 逃12 先34 差56 追78.
    const std::vector<F> fields = {
        {"HorseCode", 1, 7, digits(7), get(&HorseLine::horseCode)},
        {"HorseCode value", 1, 7, digits(7), get(&HorseLine::horseCodeValue)},
        {"HorseName", 8, 30, kana(30), get(&HorseLine::horseName)},
        {"HorseName text", 8, 30, kana(30), get(&HorseLine::horseNameText)},
        {"CoatCode", 86, 2, "12", get(&HorseLine::coatCode)},
        {"ProducerAreaCode", 90, 3, "123", get(&HorseLine::producerAreaCode)},
        {"HorseMarkCode", 93, 2, "12", get(&HorseLine::horseMarkCode)},
        {"SireName", 105, 34, kana(34), get(&HorseLine::sireName)},
        {"SireName text", 105, 34, kana(34), get(&HorseLine::sireNameText)},
        {"DamName", 146, 34, kana(34), get(&HorseLine::damName)},
        {"DamName text", 146, 34, kana(34), get(&HorseLine::damNameText)},
        {"DamSireName", 187, 34, kana(34), get(&HorseLine::damSireName)},
        {"DamSireName text", 187, 34, kana(34), get(&HorseLine::damSireNameText)},
        {"DamDamName", 228, 34, kana(34), get(&HorseLine::damDamName)},
        {"DamDamName text", 228, 34, kana(34), get(&HorseLine::damDamNameText)},
        {"OwnerName", 344, 40, kana(40), get(&HorseLine::ownerName)},
        {"OwnerName text", 344, 40, kana(40), get(&HorseLine::ownerNameText)},
        {"BreederName", 464, 20, kana(20), get(&HorseLine::breederName)},
        {"BreederName text", 464, 20, kana(20), get(&HorseLine::breederNameText)},
        {"TrainerName", 526, 8, kana(8), get(&HorseLine::trainerName)},
        {"TrainerName text", 526, 8, kana(8), get(&HorseLine::trainerNameText)},
        {"TrainerCentreCode", 534, 2, "12", get(&HorseLine::trainerCentreCode)},
        {"MainPrize", 570, 10, digits(10), get(&HorseLine::mainPrize)},
        {"MainPrize value", 570, 10, digits(10), get(&HorseLine::mainPrizeValue)},
        {"MainPrize text", 570, 10, digits(10), get(&HorseLine::mainPrizeText), "123456万円"},
        {"PrizeA", 580, 10, digits(10), get(&HorseLine::prizeA)},
        {"PrizeA in the total", 580, 10, digits(10), get(&HorseLine::totalPrizeValue)},
        {"PrizeB", 610, 10, digits(10), get(&HorseLine::prizeB)},
        {"PrizeB in the total", 610, 10, digits(10), get(&HorseLine::totalPrizeValue)},
        {"CareerFirsts", 633, 3, "123", get(&HorseLine::careerFirsts)},
        {"CareerFirsts value", 633, 3, "123", get(&HorseLine::careerFirstsValue)},
        {"CareerSeconds", 636, 3, "123", get(&HorseLine::careerSeconds)},
        {"CareerSeconds value", 636, 3, "123", get(&HorseLine::careerSecondsValue)},
        {"CareerThirds", 639, 3, "123", get(&HorseLine::careerThirds)},
        {"CareerThirds value", 639, 3, "123", get(&HorseLine::careerThirdsValue)},
        {"CareerOthers", 642, 3, "123", get(&HorseLine::careerOthers)},
        {"CareerOthers value", 642, 3, "123", get(&HorseLine::careerOthersValue)},
        {"StatsBlock", 657, 288, digits(288), get(&HorseLine::statsBlock)},
        {"StatsBlock counter 0", 657, 2, "12", counter(0)},
        {"StatsBlock counter 143", 943, 2, "12", counter(143)},
        {"running-style counts", 665, 8, digits(8), get(&HorseLine::runningStyleCountsText),
         "逃12 先34 差56 追78"},
    };
    expectFieldsRead<HorseLine>(
        fields, 4014, 0, [](std::string_view l) { return HorseLine{l}; }, "horse line ");
}

TEST(HorseLineView, EveryPastRaceFieldAtItsFullWidthInEveryBlock) {
    using F = Field<PastRace>;
    auto corner = [](int c) { return [c](const PastRace& p) { return std::string(p.corner(c)); }; };
    // The date rows use a real calendar date, and the parsed date is printed by dateText; the
    // weight-rule field is left blank, so the carried weight 123 shows as plain "12.3", and the
    // race time "1234" shows as 1.23.4.
    const std::vector<F> fields = {
        {"VenueCode", 1, 2, "12", get(&PastRace::venueCode)},
        {"MeetingNo", 7, 2, "12", get(&PastRace::meetingNo)},
        {"MeetingNo value", 7, 2, "12", get(&PastRace::meetingNoValue)},
        {"MeetingDay", 9, 2, "12", get(&PastRace::meetingDay)},
        {"MeetingDay value", 9, 2, "12", get(&PastRace::meetingDayValue)},
        {"RaceDate", 13, 8, "20061224", get(&PastRace::raceDate)},
        {"RaceDate as a date", 13, 8, "20061224",
         [](const PastRace& p) { return dateText(p.date()); }, "2006-12-24"},
        {"JumpFlag", 26, 1, "1", get(&PastRace::jumpFlag)},
        {"RaceName", 60, 14, kana(14), get(&PastRace::raceName)},
        {"RaceName text", 60, 14, kana(14), get(&PastRace::raceNameText)},
        {"GradeCode", 74, 1, "1", get(&PastRace::gradeCode)},
        {"WeightRuleCode", 75, 2, "12", get(&PastRace::weightRuleCode)},
        {"ClassCode", 101, 5, digits(5), get(&PastRace::classCode)},
        {"SurfaceCode", 116, 1, "1", get(&PastRace::surfaceCode)},
        {"CourseLayoutCode", 118, 1, "1", get(&PastRace::courseLayoutCode)},
        {"RailCode", 119, 1, "1", get(&PastRace::railCode)},
        {"Distance", 120, 4, "1234", get(&PastRace::distance)},
        {"Distance value", 120, 4, "1234", get(&PastRace::distanceValue)},
        {"RunnerCount", 124, 2, "12", get(&PastRace::runnerCount)},
        {"RunnerCount value", 124, 2, "12", get(&PastRace::runnerCountValue)},
        {"PaceCode", 128, 1, "1", get(&PastRace::paceCode)},
        {"GoingCode", 130, 1, "1", get(&PastRace::goingCode)},
        {"HorseNo", 153, 2, "12", get(&PastRace::horseNo)},
        {"HorseNo value", 153, 2, "12", get(&PastRace::horseNoValue)},
        {"WeightCarried", 243, 3, "123", get(&PastRace::weightCarried)},
        {"WeightCarried text", 243, 3, "123", get(&PastRace::weightCarriedText), "12.3"},
        {"BodyWeight", 246, 3, "123", get(&PastRace::bodyWeight)},
        {"BodyWeight value", 246, 3, "123", get(&PastRace::bodyWeightValue)},
        {"JockeyName", 292, 8, kana(8), get(&PastRace::jockeyName)},
        {"JockeyName text", 292, 8, kana(8), get(&PastRace::jockeyNameText)},
        {"Popularity", 360, 2, "12", get(&PastRace::popularity)},
        {"Popularity value", 360, 2, "12", get(&PastRace::popularityValue)},
        {"FinishPos", 367, 2, "12", get(&PastRace::finishPos)},
        {"FinishPos value", 367, 2, "12", get(&PastRace::finishPosValue)},
        {"RaceTime", 375, 4, "1234", get(&PastRace::raceTime)},
        {"RaceTime text", 375, 4, "1234", get(&PastRace::raceTimeText), "1.23.4"},
        {"Margin", 382, 3, "123", get(&PastRace::margin)},
        {"Margin value", 382, 3, "123", get(&PastRace::marginValue)},
        {"First3F", 385, 3, "123", get(&PastRace::first3F)},
        {"Last3F", 388, 3, "123", get(&PastRace::last3F)},
        {"Corner1", 391, 2, "12", get(&PastRace::corner1)},
        {"Corner1 by number", 391, 2, "12", corner(1)},
        {"Corner2", 393, 2, "12", get(&PastRace::corner2)},
        {"Corner2 by number", 393, 2, "12", corner(2)},
        {"Corner3", 395, 2, "12", get(&PastRace::corner3)},
        {"Corner3 by number", 395, 2, "12", corner(3)},
        {"Corner4", 397, 2, "12", get(&PastRace::corner4)},
        {"Corner4 by number", 397, 2, "12", corner(4)},
        {"StraightPos", 399, 1, "1", get(&PastRace::straightPos)},
        {"OpponentName", 517, 30, kana(30), get(&PastRace::opponentName)},
        {"OpponentName text", 517, 30, kana(30), get(&PastRace::opponentNameText)},
    };
    // Block k starts at column 1065 + 590(k - 1).
    for (int k = 1; k <= 5; ++k)
        expectFieldsRead<PastRace>(
            fields, 4014, 1064 + 590 * (k - 1),
            [k](std::string_view l) { return HorseLine{l}.past(k); },
            "block " + std::to_string(k) + " ");
}

// sameRaceKey compares only the first 22 bytes, the race key, and requires both lines to have at
// least that many.
TEST(LineViews, RaceKeysCompareTheirFirst22Bytes) {
    const std::string key = "0520060508112006122402";
    struct Case {
        const char* what;
        std::string other;
        bool same;
    };
    // Bytes after byte 22 are ignored, while a difference at the first or the 22nd byte, or a line
    // of 21 bytes, makes the keys differ.
    const Case cases[] = {
        {"equal keys, then different bytes", key + "XYZ", true},
        {"the 22nd byte differs", key.substr(0, 21) + "3" + "   ", false},
        {"the first byte differs", "1" + key.substr(1) + "   ", false},
        {"a line of 21 bytes", key.substr(0, 21), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sameRaceKey(key + "   ", c.other), c.same) << c.what;
    // Two identical 21-byte lines still do not match, because neither holds a whole key.
    EXPECT_FALSE(sameRaceKey(key.substr(0, 21), key.substr(0, 21)));
}
