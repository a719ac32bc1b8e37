#pragma once
// Dates of races. RaceDate is a date as numbers (a past race's block holds
// one as "YYYYMMDD"); RaceDayDate is the race day's date text
// "YYYY/MM/DD(曜)" read in one place: its parts as written.

#include <string>
#include <string_view>

namespace velmar::data {

struct RaceDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const RaceDate&) const = default;
};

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
    RaceDate value() const;
};

} // namespace velmar::data
