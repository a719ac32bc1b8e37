/*
 * Checks the code tables that turn fixed-width record codes into display text, both row by row and
 * as whole tables. Each table-driven case pairs a lookup function with a code and the exact text
 * expected, and unknown, blank or oddly padded codes pin down what each table returns by default.
 * Loops then walk every two- or three-digit code, built with twoDigits or by hand, and check
 * column widths with sjisWidth and counts of listed rows, so a mistyped, dropped or extra row
 * fails even when no single case covers it.
 */
#include "data/codes.h"
#include "data/sjis.h"
#include "support/cp932_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace velmar::data;
using velmar::testing::twoDigits;

namespace {

// One lookup check: table is only a label for failure messages, and lookup is held as a
// std::function so that lookups of different tables fit in one array.
struct Case {
    const char* table;
    std::function<std::string(std::string_view)> lookup;
    const char* code;
    const char* text;
};

} // namespace

TEST(CodeTables, RowsAndDefaults) {
    const Case cases[] = {
        // Codes are compared as they stand: no trimming, no number conversion.
        {"venue", venueName, "05", "中山"},
        {"venue", venueName, "5", "----"},
        {"venue", venueName, " 5", "----"},
        {"venue", venueName, "48", "    "},
        {"venue", venueName, "49", "    "},
        {"venue", venueName, "81", "----"},
        {"venue", venueName, "51", "美浦南"},
        {"venue", venueName, "65", "UAE "},
        {"venue", venueName, "72", "ﾁﾘ  "},
        {"venue", venueName, "78", "ｽｲｽ "},
        {"venue", venueName, "80", "ﾏｶｵ "},
        {"venue", venueName, "99", "北海"},
        {"venue", venueName, "", "----"},
        {"weekday", weekdayText, "01", "(土)"},
        {"weekday", weekdayText, "07", "(金)"},
        {"weekday", weekdayText, "08", "(祝)"},
        {"weekday", weekdayText, " 1", "(祝)"},
        {"breedAge", breedAgeText, "3", "サラ3歳以上"},
        {"breedAge", breedAgeText, "C", "アラブ4歳"},
        {"breedAge", breedAgeText, "c", ""},
        {"turn", turnText, "2", "直"},
        {"layout", courseLayoutText, "3", "ﾀｽ"},
        {"layout", courseLayoutText, "7", ""},
        {"rail", railText, "5", "A2"},
        {"pace", paceText, "2", "S"},
        {"centre", centreText, "50", " (栗)"},
        {"centre", centreText, "53", ""},
        {"handicap", handicapMark, "02", "H"},
        {"handicap", handicapMark, " 2", ""},
        {"grade", gradeText, "0", "G1 "},
        {"grade", gradeText, "5", "JG3 "},
        {"grade", gradeText, " ", ""},
        {"weightRule", weightRuleText, "90", "規定"},
        {"weightRule", weightRuleText, "2", ""},
        {"sex", sexText, "2", "セン"},
        {"sex", sexText, "3", ""},
        {"coat", coatText, "14", "鹿毛"},
        {"coat", coatText, "19", "鹿毛"},
        {"coat", coatText, "13", "粕"},
        {"coat", coatText, "35", "黒鹿毛"},
        {"coat", coatText, "01", "栗毛"},
        {"horseMark", horseMarkText, "00", ""},
        {"horseMark", horseMarkText, "13", ""},
        {"horseMark", horseMarkText, "12", "(父)(市)(地)"},
        {"horseMark", horseMarkText, "27", "(父)[外]"},
        {"going", goingText, "3", "不"},
        {"going", goingText, "4", ""},
        {"straight", straightPosText, "0", "最内"},
        {"straight", straightPosText, "1", "内　 "},
        {"straight", straightPosText, "3", "外　"},
        {"straight", straightPosText, "5", "　　"},
        {"straight", straightPosText, " ", "　　"},
        {"producer", producerAreaText, "003", "浦河  "},
        {"producer", producerAreaText, "055", "森    "},
        {"producer", producerAreaText, "024", "長万部"},
        {"producer", producerAreaText, "228", "      "},
        {"producer", producerAreaText, "150", ""},
        {"producer", producerAreaText, "3", ""},
        {"condition", conditionText, "04", " (混)"},
        {"condition", conditionText, "40", " (国際)牡・牝"},
        {"condition", conditionText, "41", ""},
        {"condition", conditionText, "  ", ""},
        {"designation", designationText, "02", " (特指) "},
        {"designation", designationText, "04", " (指)"},
        {"designation", designationText, "05", ""},
        {"jraVenue", jraVenueCode, "函館", "09"},
        {"jraVenue", jraVenueCode, "大井", ""},
        {"class", classText, "00004", "オープン"},
        {"class", classText, "00001", "新馬"},
        {"class", classText, "05000", "500万"},
        {"class", classText, "10000", "1000万"},
        {"class", classText, "     ", "0万"},
        {"class", classText, "00005", "0万"},
        {"corner", cornerMark, "31", "落"},
        {"corner", cornerMark, "33", "止"},
        {"corner", cornerMark, "35", "除"},
        {"corner", cornerMark, "01", "①"},
        {"corner", cornerMark, "18", "⑱"},
        {"corner", cornerMark, "19", "  "},
        {"corner", cornerMark, "00", "  "},
        {"corner", cornerMark, "  ", "  "},
        {"corner", cornerMark, " ", "  "},
        {"corner", cornerMark, " 3", "  "},
        {"corner", cornerMark, "40", "　"},
        {"corner", cornerMark, "43", "<FONT COLOR=\"#999999\">③</FONT>"},
        {"corner", cornerMark, "58", "<FONT COLOR=\"#999999\">⑱</FONT>"},
        {"corner", cornerMark, "59", "  "},
        {"corner", cornerMark, "99", "  "},
    };
    // The message quotes the code so that blank or space-padded codes such as " 5" are visible
    // when a row fails.
    for (const auto& c : cases)
        EXPECT_EQ(c.lookup(c.code), c.text) << c.table << " \"" << c.code << '"';
}

// raceKindText and classGradeText take two codes each, so they get their own cases instead of the
// single-code table above.
TEST(CodeTables, RaceKindAndClassGrade) {
    EXPECT_EQ(raceKindText("1", "1"), "障");
    EXPECT_EQ(raceKindText("0", "1"), "芝");
    EXPECT_EQ(raceKindText("0", "0"), "ダ");
    EXPECT_EQ(raceKindText(" ", "2"), "");
    // trackKindText and trackKindNumber must round-trip for 1 to 3, while 0 and 4 give an empty
    // text.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(trackKindNumber(trackKindText(n)), n) << n;
    EXPECT_EQ(trackKindText(0), "");
    EXPECT_EQ(trackKindText(4), "");
    EXPECT_EQ(trackKindText(2), "ダ");
    // The match is exact: one trailing space after the text is enough to give 0.
    EXPECT_EQ(trackKindNumber("芝 "), 0);

    struct GradeCase {
        const char* cls;
        const char* grade;
        const char* text;
    };
    // The grade code only matters with some class codes: with "00004", "6" or a blank grade falls
    // back to the class text, and other class codes give their own text whatever the grade.
    const GradeCase cases[] = {
        {"00004", "0", "G1"},
        {"00004", "1", "G2"},
        {"00004", "3", "J.G1"},
        {"00004", "5", "J.G3"},
        {"00004", "6", "オープン"},
        {"00004", " ", "オープン"},
        {"00005", "1", "オープン，牝馬"},
        {"00000", " ", "未受"},
        {"00022", " ", "B2"},
        {"00044", "0", "D4"},
        {"00094", " ", "能力試験"},
        {"01000", "0", "100万"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classGradeText(c.cls, c.grade), c.text) << c.cls << " " << c.grade;
}

// Whole-table properties that catch a mistyped or missing row.
TEST(CodeTables, VenueTextsAreFourColumnsWide) {
    // Counts the codes from 00 to 99 whose text is not "----"; the loop expects exactly 84 of
    // them.
    int known = 0;
    for (int n = 0; n <= 99; ++n) {
        std::string text = venueName(twoDigits(n));
        if (text == "----")
            continue;
        ++known;
        // Codes 51 and 52 are the only ones allowed six columns, as with the three full-width
        // characters expected for "51"; every other known venue must be four, for example two
        // half-width katakana plus two spaces.
        if (n == 51 || n == 52)
            EXPECT_EQ(sjisWidth(text), 6) << n;
        else
            EXPECT_EQ(sjisWidth(text), 4) << n << " " << text;
    }
    EXPECT_EQ(known, 84);
    // Each of the codes 00 to 09 must come back unchanged after going to a venue name and through
    // jraVenueCode.
    for (int n = 0; n <= 9; ++n)
        EXPECT_EQ(jraVenueCode(venueName(twoDigits(n))), twoDigits(n));
}

TEST(CodeTables, ProducerAreasArePaddedToSixColumns) {
    int known = 0;
    for (int n = 0; n <= 999; ++n) {
        // Pads to three digits by hand: 7 becomes "007", 55 becomes "055" and 150 stays "150".
        std::string code = (n < 100 ? (n < 10 ? "00" : "0") : "") + std::to_string(n);
        std::string text = producerAreaText(code);
        // The listed codes are 0 to 112 (113 codes) and 200 to 255 (56 codes), which gives the 169
        // checked at the end; any other code must give an empty text.
        bool listed = n <= 112 || (n >= 200 && n <= 255);
        if (!listed) {
            EXPECT_EQ(text, "") << code;
            continue;
        }
        ++known;
        EXPECT_EQ(sjisWidth(text), 6) << code << " \"" << text << '"';
        // Code 228 is the one listed row whose text is all spaces, as the single case above
        // expects, so only it may be blank.
        if (n != 228) {
            EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << code;
        }
    }
    EXPECT_EQ(known, 169);
}

TEST(CodeTables, ConditionAndHorseMarkRows) {
    // Every condition code from 00 to 40 must give a text that starts with a space and has at
    // least one more byte after it.
    for (int n = 0; n <= 40; ++n) {
        std::string text = conditionText(twoDigits(n));
        ASSERT_GE(text.size(), 2u) << n;
        EXPECT_EQ(text[0], ' ') << n;
    }
    int marks = 0;
    // Counts the horse-mark codes from 00 to 99 that give a non-empty text; 25 are expected.
    for (int n = 0; n <= 99; ++n)
        marks += !horseMarkText(twoDigits(n)).empty();
    EXPECT_EQ(marks, 25);
    int coats = 0;
    for (int n = 0; n <= 99; ++n)
        coats += coatText(twoDigits(n)) != "鹿毛" || n == 3 || n == 23 || n == 28 || n == 30;
    EXPECT_EQ(coats, 29);
}
