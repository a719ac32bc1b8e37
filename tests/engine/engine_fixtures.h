#pragma once
// Race days built in code for the engine tests: each test states only the
// fields it is about; everything else is a plausible default.

#include "data/race_day.h"
#include "support/cp932_line.h"
#include "support/race_line.h"
#include "support/temp_dir.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmar::enginetest {

using testing::Cp932Line;
using testing::TempDir;

struct PastRaceRow {
    std::string venue = "05";
    std::string meetingNo = "05";
    std::string meetingDay = "02";
    std::string date = "20061126";
    std::string jump = "0";
    std::string name;        // short race name (14 bytes)
    std::string grade = " "; // GradeCode
    std::string weightRule = "00";
    std::string classCode = "05000";
    std::string surface = "1";
    std::string distance = "1600";
    std::string runners = "16";
    std::string jockey = "武豊";
    std::string weight = "570";
    std::string finish = "03";
    std::string time = "1345";
    std::array<std::string, 4> corners{"03", "03", "02", "02"};
};

struct RunnerRow {
    std::string frame = "1";
    std::string name = "テストホース";
    std::string sex = "0";
    std::string age = "03";
    std::string weight = "570";
    std::string jockey = "武豊";
    std::string jockeyShort = "武";
    std::string rating = "553";
    std::string odds = "00035"; // the 5 bytes of WinOdds
    std::string horseCode = "1000001";
    std::string coat = "03";
    std::vector<PastRaceRow> past; // most recent first
};

// A race line with its runners. Unlike RaceLineFields' Arima Kinen, the
// race defaults to a 500万下 mile on the inner turf course; the runner count
// defaults to the number of runners.
struct RaceRow : testing::RaceLineFields {
    RaceRow() {
        edition = "000";
        name = "";
        grade = " ";
        weightRule = "00";
        classCode = "05000";
        layout = "0";
        distance = "1600";
        runnerCount = "";
    }
    bool withOdds = true;
    std::vector<RunnerRow> runners;
};

inline std::string raceLine(const RaceRow& r) {
    testing::RaceLineFields fields = r;
    if (fields.runnerCount.empty())
        fields.runnerCount = (r.runners.size() < 10 ? "0" : "") + std::to_string(r.runners.size());
    return testing::raceLine(fields);
}

inline std::string entryLine(const RunnerRow& s) {
    return Cp932Line(741)
        .put(23, s.frame)
        .put(33, s.name)
        .put(65, s.sex)
        .put(66, s.age)
        .put(149, s.weight)
        .put(157, s.jockey)
        .put(189, s.jockeyShort)
        .put(706, s.rating)
        .str();
}

inline void putPast(Cp932Line& l, int k, const PastRaceRow& p) {
    const int base = 1064 + 590 * (k - 1);
    l.put(base + 1, p.venue)
        .put(base + 7, p.meetingNo)
        .put(base + 9, p.meetingDay)
        .put(base + 13, p.date)
        .put(base + 26, p.jump)
        .put(base + 60, p.name)
        .put(base + 74, p.grade)
        .put(base + 75, p.weightRule)
        .put(base + 101, p.classCode)
        .put(base + 116, p.surface)
        .put(base + 120, p.distance)
        .put(base + 124, p.runners)
        .put(base + 243, p.weight)
        .put(base + 292, p.jockey)
        .put(base + 367, p.finish)
        .put(base + 375, p.time);
    for (int c = 0; c < 4; ++c)
        l.put(base + 391 + 2 * c, p.corners[c]);
}

inline std::string horseLine(const RunnerRow& s) {
    Cp932Line l(4014);
    l.put(1, s.horseCode).put(8, s.name).put(86, s.coat);
    for (size_t k = 0; k < s.past.size() && k < 5; ++k)
        putPast(l, static_cast<int>(k + 1), s.past[k]);
    return l.str();
}

inline std::string oddsLine(const RaceRow& r) {
    Cp932Line l(1502);
    l.put(1, raceLine(r).substr(0, 22));
    for (size_t h = 0; h < r.runners.size(); ++h)
        l.put(162 + 5 * static_cast<int>(h), r.runners[h].odds);
    return l.str();
}

// The four day files (race card, runners, horses, odds) of the given races.
struct DayFileContents {
    std::string races, entries, horses, odds;
};

inline DayFileContents dayFiles(const std::vector<RaceRow>& races) {
    DayFileContents f;
    for (const RaceRow& r : races) {
        f.races += raceLine(r) + "\r\n";
        for (const RunnerRow& s : r.runners) {
            f.entries += entryLine(s) + "\r\n";
            f.horses += horseLine(s) + "\r\n";
        }
        f.odds += (r.withOdds ? oddsLine(r) : Cp932Line(1502).put(1, "99").str()) + "\r\n";
    }
    return f;
}

// A day of the given races, loaded through the race-day loader.
inline data::RaceDay makeDay(const std::vector<RaceRow>& races) {
    const DayFileContents f = dayFiles(races);
    auto loaded = data::loadRaceDay(data::RaceDayFiles{f.races, f.entries, f.horses, f.odds});
    if (!loaded || !loaded->complete)
        throw std::runtime_error("fixture day did not load");
    return std::move(loaded->day);
}

// n runners with the given ratings and odds keys (horse 1 first).
inline RaceRow raceOf(const std::vector<std::string>& ratings,
                      const std::vector<std::string>& odds) {
    RaceRow r;
    for (size_t i = 0; i < ratings.size(); ++i) {
        RunnerRow s;
        s.rating = ratings[i];
        s.odds = i < odds.size() ? odds[i] : "";
        s.name = "ホース" + std::to_string(i + 1);
        s.horseCode = std::to_string(2000000 + i);
        s.frame = std::to_string(i / 2 + 1);
        r.runners.push_back(s);
    }
    return r;
}

} // namespace velmar::enginetest
