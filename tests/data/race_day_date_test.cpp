// The date of a race day read from its date text.

#include "data/race_day_date.h"

#include <gtest/gtest.h>

using velmar::data::RaceDate;
using velmar::data::RaceDayDate;

TEST(RaceDayDate, PartsAsWrittenAndAsNumbers) {
    struct Case {
        const char* text;
        const char *compact, *japanese;
        int year, month, day;
    };
    const Case cases[] = {
        {"2006/12/24(日)", "20061224", "2006年12月24日", 2006, 12, 24},
        {"2027/01/02", "20270102", "2027年01月02日", 2027, 1, 2},
        // A text cut short keeps what it has; the missing parts are empty.
        {"2006/12/2", "2006122", "2006年12月2日", 2006, 12, 2},
        {"2006/1", "20061", "2006年1月日", 2006, 1, 0},
        {"", "", "年月日", 0, 0, 0},
        // Parts that are not numbers stay as written and count as 0.
        {"2006/xx/24", "2006xx24", "2006年xx月24日", 2006, 0, 24},
    };
    for (const Case& c : cases) {
        const RaceDayDate d = RaceDayDate::of(c.text);
        EXPECT_EQ(d.compact(), c.compact) << c.text;
        EXPECT_EQ(d.japanese(), c.japanese) << c.text;
        EXPECT_EQ(d.value(), (RaceDate{c.year, c.month, c.day})) << c.text;
    }
}
