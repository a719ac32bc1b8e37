/*
 * Converts between civil dates and day numbers counted from 1970-01-01 and formats numbers and
 * dates as fixed-width digit texts; dayNumber and weekdayCodeOf read YYYYMMDD texts through
 * digitsOf.
 */
#include "tools/gen_calendar.h"

namespace velmar::tools {

namespace {

// Inverse of daysFromCivil. It works in 400-year eras with years that start in March, so
// February's leap day falls at the end of a year; m <= 2 moves January and February into the next
// civil year.
void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

} // namespace

// Days since 1970-01-01 of a civil date (Howard Hinnant's algorithm).
long daysFromCivil(int y, int m, int d) {
    // Check: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int digitsOf(const std::string& s, size_t pos, size_t n) {
    int v = 0;
    for (size_t i = pos; i < pos + n && i < s.size(); ++i)
        v = v * 10 + (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : 0);
    return v;
}

long dayNumber(const std::string& yyyymmdd) {
    return daysFromCivil(digitsOf(yyyymmdd, 0, 4), digitsOf(yyyymmdd, 4, 2),
                         digitsOf(yyyymmdd, 6, 2));
}

std::string zeroPadded(long long v, int width) {
    std::string s = std::to_string(v < 0 ? 0 : v);
    if (static_cast<int>(s.size()) > width)
        s = std::string(static_cast<size_t>(width), '9');
    // For example, (5, 3) gives "005", (1234, 3) gives "999" and (-2, 3) gives "000".
    return std::string(static_cast<size_t>(width) - s.size(), '0') + s;
}

std::string dateOf(long days) {
    int y, m, d;
    civilFromDays(days, y, m, d);
    return zeroPadded(y, 4) + zeroPadded(m, 2) + zeroPadded(d, 2);
}

std::string weekdayCodeOf(const std::string& date) {
    // 1970-01-01 was a Thursday; 0 = Sunday.
    const long days = dayNumber(date);
    // Adding 7 after % keeps negative day numbers in range; day 0, a Thursday, gives dow 4 and
    // code "06".
    const int dow = static_cast<int>(((days % 7) + 7 + 4) % 7);
    static const char* codes[] = {"02", "03", "04", "05", "06", "07", "01"};
    return codes[dow];
}

} // namespace velmar::tools
