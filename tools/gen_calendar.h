#pragma once
// Dates and fixed-width numbers for the generator: civil dates as day numbers
// (so past races can be spaced by weeks), YYYYMMDD texts and zero padding.

#include <cstddef>
#include <string>

namespace velmar::tools {

// Days since 1970-01-01 of a civil date.
long daysFromCivil(int y, int m, int d);
// Day number of a YYYYMMDD text; characters that are not digits count as 0.
long dayNumber(const std::string& yyyymmdd);
// YYYYMMDD of a day number.
std::string dateOf(long days);

// Decimal value of the n characters of s from pos; non-digits count as 0.
int digitsOf(const std::string& s, size_t pos, size_t n);

// v in `width` digits with leading zeros; a negative value gives zeros, a
// value too wide for the field gives nines.
std::string zeroPadded(long long v, int width);

// Weekday code of a YYYYMMDD date ("01" Saturday, "02" Sunday, "03" Monday ...).
std::string weekdayCodeOf(const std::string& date);

} // namespace velmar::tools
