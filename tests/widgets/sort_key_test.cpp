// The grid's sort keys without Qt: which texts read as numbers, dates and
// times (exactly the forms Qt's readers accept), and the order of keys.

#include "widgets/sort_key.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace velmar::widgets {
namespace {

using Kind = SortKey::Kind;

struct KeyCase {
    std::u16string cell;
    Kind kind;
    double value; // unused for texts
    std::u16string text;
};

std::string show(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        out += c < 0x80 ? std::string(1, char(c)) : "\\u" + std::to_string(unsigned(c));
    }
    return out;
}

TEST(SortKey, ReadsTheFormsQtReads) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<KeyCase> cases = {
        // Numbers: ASCII digits, sign, point, exponent; blanks around them.
        {u"12", Kind::Number, 12, u"12"},
        {u" 12\u3000", Kind::Number, 12, u"12"},
        {u"\t-2.5 ", Kind::Number, -2.5, u"-2.5"},
        {u"+1.5e2", Kind::Number, 150, u"+1.5e2"},
        {u".5", Kind::Number, 0.5, u".5"},
        {u"5.", Kind::Number, 5, u"5."},
        {u"1.E+3", Kind::Number, 1000, u"1.E+3"},
        {u"00012", Kind::Number, 12, u"00012"},
        {u"-INF", Kind::Number, -inf, u"-INF"},
        {u"inF", Kind::Number, inf, u"inF"},
        {u"4.9e-324", Kind::Number, 4.9e-324, u"4.9e-324"}, // the smallest denormal
        // Not numbers.
        {u"1e", Kind::Text, 0, u"1e"},
        {u"1e999", Kind::Text, 0, u"1e999"},   // too large
        {u"1e-999", Kind::Text, 0, u"1e-999"}, // too small
        {u"+nan", Kind::Text, 0, u"+nan"},
        {u"infinity", Kind::Text, 0, u"infinity"},
        {u"1,000", Kind::Text, 0, u"1,000"},
        {u"\uFF11\uFF12", Kind::Text, 0, u"\uFF11\uFF12"}, // full-width digits
        {u"0x10", Kind::Text, 0, u"0x10"},
        {u"1 2", Kind::Text, 0, u"1 2"},
        {u"- 1", Kind::Text, 0, u"- 1"},
        {u".", Kind::Text, 0, u"."},
        // Dates: four, two and two digits, a real day; the value is the Julian day.
        {u"2023/01/05", Kind::Date, 2459950, u"2023/01/05"},
        {u"2024/02/29", Kind::Date, 2460370, u"2024/02/29"},
        {u"0001/01/01", Kind::Date, 1721426, u"0001/01/01"},
        {u"-0001/12/31", Kind::Date, 1721425, u"-0001/12/31"}, // 1 BC, the day before
        {u"-2025/02/29", Kind::Date, 981868, u"-2025/02/29"},  // 2025 BC was a leap year
        {u"9999/12/31", Kind::Date, 5373484, u"9999/12/31"},
        {u"2023/02/29", Kind::Text, 0, u"2023/02/29"},
        {u"-2024/02/29", Kind::Text, 0, u"-2024/02/29"},
        {u"2023/04/31", Kind::Text, 0, u"2023/04/31"},
        {u"2023/13/01", Kind::Text, 0, u"2023/13/01"},
        {u"2023/1/5", Kind::Text, 0, u"2023/1/5"},
        {u"23/01/05", Kind::Text, 0, u"23/01/05"},
        {u"0000/01/01", Kind::Text, 0, u"0000/01/01"},
        {u"+2023/01/05", Kind::Text, 0, u"+2023/01/05"},
        // Times: one or two digits of the hour, two of the minute.
        {u"9:30", Kind::Time, 34200000, u"9:30"},
        {u"09:30", Kind::Time, 34200000, u"09:30"},
        {u"0:00", Kind::Time, 0, u"0:00"},
        {u"23:59", Kind::Time, 86340000, u"23:59"},
        {u"24:00", Kind::Text, 0, u"24:00"},
        {u"9:60", Kind::Text, 0, u"9:60"},
        {u"9:5", Kind::Text, 0, u"9:5"},
        {u"009:30", Kind::Text, 0, u"009:30"},
        {u"1:23.4", Kind::Text, 0, u"1:23.4"}, // a race time is text
        // Texts keep their inner blanks.
        {u"\u4E2D\u5C71  1\u7740", Kind::Text, 0, u"\u4E2D\u5C71  1\u7740"},
        {u"", Kind::Text, 0, u""},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(show(c.cell));
        const SortKey key = sortKeyOf(c.cell);
        EXPECT_EQ(key.kind, c.kind);
        EXPECT_EQ(key.text, c.text);
        if (c.kind != Kind::Text) {
            EXPECT_EQ(key.value, c.value);
        }
    }
    const SortKey nan = sortKeyOf(u"NaN");
    EXPECT_EQ(nan.kind, Kind::Number);
    EXPECT_TRUE(std::isnan(nan.value));
}

TEST(SortKey, OrdersKindsThenValuesThenCodeUnits) {
    // Each entry sorts strictly before the next.
    const std::vector<std::u16string> ascending = {
        u"-1e3",        u"-0.5",       u"2",
        u"10",          u"100",                       // numbers by value, not as text
        u"-0001/12/31", u"2023/01/05", u"2023/01/06", // dates
        u"0:00",        u"9:30",       u"10:00",      // times
        u"1:23.4",      u"abc",        u"abd",
        u"\U0001F600", // U+1F600 is D83D DE00 in UTF-16: before U+FF21
        u"\uFF21",
    };
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(show(ascending[i]) + " < " + show(ascending[i + 1]));
        const SortKey a = sortKeyOf(ascending[i]);
        const SortKey b = sortKeyOf(ascending[i + 1]);
        EXPECT_TRUE(sortsBefore(a, b));
        EXPECT_FALSE(sortsBefore(b, a));
    }
    // Equal keys are not ordered: the grid keeps their rows as they were.
    EXPECT_FALSE(sortsBefore(sortKeyOf(u"9"), sortKeyOf(u" 9.0")));
    EXPECT_FALSE(sortsBefore(sortKeyOf(u" 9.0"), sortKeyOf(u"9")));
}

} // namespace
} // namespace velmar::widgets
