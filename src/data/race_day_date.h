#pragma once
// The date of a race day as the race texts write it, "YYYY/MM/DD(曜)", read
// in one place: its year, month and day parts as written.

#include <string>
#include <string_view>

namespace velmar::data {

struct RaceDayDate {
    std::string year;  // "2006"
    std::string month; // "12"
    std::string day;   // "24"

    // The parts of a date text; a text too short gives what it has of each
    // part (empty beyond its end).
    static RaceDayDate of(std::string_view text);

    std::string compact() const { return year + month + day; } // "20061224"
    std::string japanese() const { return year + "年" + month + "月" + day + "日"; }
    // The parts as numbers; 0 for a part that is not one.
    int yearValue() const;
    int monthValue() const;
    int dayValue() const;
};

} // namespace velmar::data
