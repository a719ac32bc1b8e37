#include "widgets/sort_key.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace velmar::widgets {

namespace {

// Unicode separators and the control characters Qt counts as blanks; cells
// often end in a full-width space (U+3000).
bool isBlank(char16_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

std::u16string_view trimmed(std::u16string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

bool equalsIgnoringCase(std::u16string_view s, std::u16string_view word) {
    if (s.size() != word.size()) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (lower(s[i]) != word[i]) {
            return false;
        }
    }
    return true;
}

// A decimal number in ASCII digits: sign, digits with at most one point (at
// least one digit), an optional exponent; or "inf" with an optional sign, or
// "nan" without. A value too large for a double, or a non-zero one too small
// for it, is no number.
std::optional<double> numberOf(std::u16string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
        negative = s.front() == u'-';
        s.remove_prefix(1);
        if (equalsIgnoringCase(s, u"inf")) {
            return negative ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
        }
    } else if (equalsIgnoringCase(s, u"inf")) {
        return std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase(s, u"nan")) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::string ascii;
    ascii.reserve(s.size());
    size_t i = 0;
    size_t digits = 0;
    bool nonZero = false;
    while (i < s.size() && isDigit(s[i])) {
        nonZero |= s[i] != u'0';
        ascii += char(s[i++]);
        ++digits;
    }
    if (i < s.size() && s[i] == u'.') {
        ascii += '.';
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            nonZero |= s[i] != u'0';
            ascii += char(s[i++]);
            ++digits;
        }
    }
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            ascii += char(s[i++]);
        }
        const size_t start = i;
        while (i < s.size() && isDigit(s[i])) {
            ascii += char(s[i++]);
        }
        if (i == start) {
            return std::nullopt;
        }
    }
    if (i != s.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error != std::errc() || end != ascii.data() + ascii.size() || std::isinf(value) ||
        (value == 0 && nonZero)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

// ASCII digits as a number.
int digitsValue(std::u16string_view s) {
    int v = 0;
    for (char16_t c : s) {
        v = v * 10 + (c - u'0');
    }
    return v;
}

bool allDigits(std::u16string_view s) {
    for (char16_t c : s) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// Days of the proleptic Gregorian calendar; the year is astronomical (0 is 1 BC).
int64_t julianDay(int64_t year, int month, int day) {
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra + 1721120; // 0000-03-01 is Julian day 1721120
}

// "YYYY/MM/DD": four digits of a year (a minus for years BC; there is no
// year 0), two of the month and two of the day, a real date.
std::optional<double> dateOf(std::u16string_view s) {
    bool bc = false;
    if (!s.empty() && s.front() == u'-') {
        bc = true;
        s.remove_prefix(1);
    }
    if (s.size() != 10 || s[4] != u'/' || s[7] != u'/' || !allDigits(s.substr(0, 4)) ||
        !allDigits(s.substr(5, 2)) || !allDigits(s.substr(8, 2))) {
        return std::nullopt;
    }
    const int year = digitsValue(s.substr(0, 4));
    const int month = digitsValue(s.substr(5, 2));
    const int day = digitsValue(s.substr(8, 2));
    if (year == 0 || month < 1 || month > 12 || day < 1) {
        return std::nullopt;
    }
    const int64_t astronomical = bc ? 1 - year : year;
    const bool leap = astronomical % 4 == 0 && (astronomical % 100 != 0 || astronomical % 400 == 0);
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last) {
        return std::nullopt;
    }
    return double(julianDay(astronomical, month, day));
}

// "H:MM": one or two digits of the hour (0 to 23), two of the minute.
std::optional<double> timeOf(std::u16string_view s) {
    const size_t colon = s.find(u':');
    if (colon == std::u16string_view::npos || colon < 1 || colon > 2 || s.size() != colon + 3) {
        return std::nullopt;
    }
    const std::u16string_view hour = s.substr(0, colon);
    const std::u16string_view minute = s.substr(colon + 1);
    if (!allDigits(hour) || !allDigits(minute)) {
        return std::nullopt;
    }
    const int h = digitsValue(hour);
    const int m = digitsValue(minute);
    if (h > 23 || m > 59) {
        return std::nullopt;
    }
    return double((h * 60 + m) * 60000);
}

} // namespace

SortKey sortKeyOf(std::u16string_view plain) {
    SortKey key;
    const std::u16string_view t = trimmed(plain);
    key.text = std::u16string(t);
    if (const auto n = numberOf(t)) {
        key.kind = SortKey::Kind::Number;
        key.value = *n;
    } else if (const auto d = dateOf(t)) {
        key.kind = SortKey::Kind::Date;
        key.value = *d;
    } else if (const auto m = timeOf(t)) {
        key.kind = SortKey::Kind::Time;
        key.value = *m;
    }
    return key;
}

bool sortsBefore(const SortKey& a, const SortKey& b) {
    if (a.kind != b.kind) {
        return a.kind < b.kind;
    }
    if (a.kind != SortKey::Kind::Text) {
        return a.value < b.value;
    }
    return a.text < b.text;
}

} // namespace velmar::widgets
