#pragma once
// The model of a generated race day: plain values and UTF-8 texts, built by
// day_builder.h and written as fixed-column lines by day_lines.h. Codes are
// kept as the exact texts written into the lines.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmar::tools {

// One of the five past-race blocks of a horse line. Codes are kept as the
// exact texts written into the line.
struct GeneratedPastRace {
    std::string venueCode;  // 2
    std::string meetingNo;  // 2
    std::string meetingDay; // 2
    std::string raceDate;   // YYYYMMDD
    bool jump = false;
    std::string raceName;       // short form, at most 14 bytes; empty for an ordinary race
    std::string gradeCode;      // 1, " " for none
    std::string weightRuleCode; // 2
    std::string classCode;      // 5
    std::string surfaceCode;    // "1" turf, "0" dirt
    std::string courseLayoutCode;
    std::string railCode;
    int distance = 0;
    int runnerCount = 0;
    std::string paceCode;  // "0" H, "1" M, "2" S
    std::string goingCode; // "0".."3"
    int horseNo = 0;
    int weightCarried = 0; // tenths of a kilogram
    int bodyWeight = 0;
    std::string jockeyName;             // at most 8 bytes
    int popularity = 0;                 // 34 scratched, 35 excluded
    int finishPos = 0;                  // 31..35 abnormal, 0 no result
    std::string raceTime;               // 4 digits: m ss t
    int margin = 0;                     // tenths; 998 no margin
    std::string first3F;                // 3 digits
    std::string last3F;                 // 3 digits
    std::array<std::string, 4> corners; // 2 digits each, +40 and 31..35 codes included
    std::string straightPos;            // 1
    std::string opponentName;
};

struct Horse {
    int horseCode = 0; // 7 digits
    std::string name;  // katakana, at most 9 characters
    std::string coatCode;
    std::string producerAreaCode;
    std::string horseMarkCode;
    std::string sireName, damName, damSireName, damDamName;
    std::string ownerName;
    std::string breederName;
    std::string trainerName; // at most 8 bytes
    std::string trainerCentreCode;
    long long mainPrize = 0, prizeA = 0, prizeB = 0; // yen
    std::array<int, 4> career{};                     // firsts, seconds, thirds, others
    std::array<int, 144> stats{};                    // StatsBlock counters
    std::vector<GeneratedPastRace> pastRaces;        // most recent first, 0..5
};

struct Runner {
    int horseNo = 0;
    int frameNo = 0;
    std::string sexCode;
    int age = 0;
    int weightCarried = 0;       // tenths of a kilogram
    std::string jockeyName;      // at most 12 bytes
    std::string jockeyShortName; // at most 8 bytes
    int rating = 0;              // tenths; 0 no rating
    std::string winOdds;         // the 5 characters of the odds field
    int oddsTenths = 0;          // the predicted odds, also where winOdds shows a mark
    Horse horse;
};

struct Race {
    std::string venueCode;
    int meetingNo = 0, meetingDay = 0, raceNo = 0;
    std::string date;        // YYYYMMDD
    std::string weekdayCode; // "01" Saturday .. "07" Friday
    bool jump = false;
    int editionNo = 0;
    std::string raceName; // at most 30 bytes
    std::string gradeCode = " ";
    bool jpnFlag = false;
    std::string weightRuleCode;
    std::string conditionCode = "  ";
    std::string designationCode = "  ";
    std::string breedAgeCode;
    std::string classCode;
    std::string surfaceCode, turnCode, courseLayoutCode, railCode;
    int distance = 0;
    bool withheld = false;
    std::string postTime; // 5 characters, e.g. "15:25"
    std::vector<Runner> runners;
    std::uint64_t fillerSeed = 0; // digits in columns the program does not read

    std::string raceKey() const; // columns 1-22 of the race line (ASCII)
};

// A whole day: its races in the order of the race-card file.
struct GeneratedDay {
    std::string date;
    std::vector<Race> races;
};

} // namespace velmar::tools
