/*
 * Builds one race line of a day file as a blank-padded 777-byte CP932 line. Each RaceLineFields
 * value is written at its fixed 1-based byte column, so a test sets only the fields it checks and
 * leaves the others at their defaults.
 */
#pragma once
// The race line (cnx_den1) built from its fields.

#include "support/cp932_line.h"

#include <string>

namespace velmar::testing {

// Fields of a race line as written in the file; the defaults describe the
// 51st Arima Kinen.
struct RaceLineFields {
    std::string venue = "05";
    std::string meetingNo = "05";
    std::string meetingDay = "08";
    std::string raceNo = "11";
    std::string date = "20061224";
    std::string weekday = "02";
    std::string jump = "0";
    std::string edition = "051";
    // Encoded to CP932 before it is placed: these four kanji become 8 bytes in columns 29 to 36,
    // inside the 44 bytes before grade at column 73.
    std::string name = "有馬記念";
    std::string grade = "0";
    std::string weightRule = "03";
    std::string condition = "  ";
    std::string designation = "  ";
    std::string breedAge = "3";
    std::string classCode = "00004";
    std::string surface = "1";
    std::string turn = "0";
    std::string layout = "1";
    std::string rail = "0";
    std::string distance = "2500";
    std::string withheld = "0";
    std::string postTime = "15:25";
    std::string runnerCount = "14";
    std::string jpn = " ";
};

inline std::string raceLine(const RaceLineFields& r) {
    // The fields are written in column order, so a value longer than its gap is partly overwritten
    // by the next one. Column 3 always gets the fixed text "2006", whatever `date` holds. The last
    // write, 1 byte at column 358, stays inside the width, so the line never grows.
    return Cp932Line(777)
        .put(1, r.venue)
        .put(3, "2006")
        .put(7, r.meetingNo)
        .put(9, r.meetingDay)
        .put(11, r.raceNo)
        .put(13, r.date)
        .put(21, r.weekday)
        .put(25, r.jump)
        .put(26, r.edition)
        .put(29, r.name)
        .put(73, r.grade)
        .put(74, r.weightRule)
        .put(94, r.condition)
        .put(96, r.designation)
        .put(98, r.breedAge)
        .put(100, r.classCode)
        .put(105, r.surface)
        .put(106, r.turn)
        .put(107, r.layout)
        .put(108, r.rail)
        .put(109, r.distance)
        .put(331, r.withheld)
        .put(332, r.postTime)
        .put(337, r.runnerCount)
        .put(358, r.jpn);
}

} // namespace velmar::testing
