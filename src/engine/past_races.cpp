/*
 * Turns one stored past race into a PastRaceRecord of display texts and values (meeting,
 * month-day, class, finish, field size, time, jockey, weight, corner marks). It also holds the
 * class-text rule and the month arithmetic for break detection. pastRaceRecord calls
 * pastRaceClassText.
 */
#include "engine/past_races.h"

#include "data/codes.h"
#include "data/sjis.h"
#include "data/text.h"

#include <chrono>

namespace velmar::engine {

// Fixed codes 00001–00004 map to named classes, the fourth through the grade code. Other codes use
// their first four characters as a number.
std::string pastRaceClassText(const data::PastRace& race) {
    const std::string_view code = race.classCode();
    std::string cls;
    if (code == "00001")
        cls = "新馬";
    else if (code == "00002")
        cls = "未出走";
    else if (code == "00003")
        cls = "未勝利";
    else if (code == "00004")
        cls = data::gradeText(race.gradeCode());
    else {
        cls = std::to_string(data::intOf(code.substr(0, std::min<size_t>(4, code.size()))));
        if (cls == "0")
            cls.clear();
    }
    // The short race name leads; outside the central venues it replaces the class.
    const std::string_view rawName = race.raceName();
    const std::string name6 =
        data::trimmed(rawName.substr(0, std::min<size_t>(6, rawName.size()))).empty()
            ? std::string()
            : data::sjisLeft(data::sjisToUtf8(rawName), 6);
    if (!data::trimmed(name6).empty()) {
        const std::string_view venue = race.venueCode();
        const bool central =
            venue.size() == 2 && venue[0] == '0' && venue[1] >= '0' && venue[1] <= '9';
        return central ? name6 + cls : name6;
    }
    // With no name, a class above 99 gets 万, 1 to 99 gives nothing, and anything else is kept.
    if (const std::optional<int32_t> value = data::tryIntOf(cls)) {
        if (*value > 99)
            return cls + "万";
        if (*value >= 1)
            return {};
    }
    return cls;
}

// The raw race time is kept unformatted, while the corner marks for corners 1–4 are concatenated.
PastRaceRecord pastRaceRecord(const data::PastRace& race, int32_t surface, int32_t distance) {
    PastRaceRecord r;
    r.meetingText = std::to_string(race.meetingNoValue()) +
                    data::sjisLeft(data::venueName(race.venueCode()), 4) +
                    std::to_string(race.meetingDayValue());
    const std::string_view date = race.raceDate();
    // Characters 4–5 and 6–7 of the date give "MM.DD". Missing characters leave empty parts around
    // the dot.
    r.monthDayText.append(date.size() > 4 ? date.substr(4, 2) : std::string_view{});
    r.monthDayText += '.';
    r.monthDayText.append(date.size() > 6 ? date.substr(6, 2) : std::string_view{});
    r.classText = pastRaceClassText(race);
    r.finish = race.finishPosValue();
    r.runnerCount = race.runnerCountValue();
    r.surface = surface;
    r.distance = distance;
    r.raceTime = std::string(race.raceTime());
    // The jockey text is the first six units by sjisLeft after conversion, then trimmed.
    r.jockey = data::trim(data::sjisLeft(data::sjisToUtf8(race.jockeyName()), 6));
    r.weightCarried = race.weightCarriedText();
    for (int c = 1; c <= 4; ++c)
        r.corners += data::cornerMark(race.corner(c));
    return r;
}

// Counts in whole months, then clamps the day to the result month's last day.
DateTime addMonths(const DateTime& d, int months) {
    using namespace std::chrono;
    int total = d.year * 12 + (d.month - 1) + months;
    DateTime out = d;
    out.year = total / 12;
    out.month = total % 12 + 1;
    const year_month_day_last last{year{out.year} / month{static_cast<unsigned>(out.month)} /
                                   std::chrono::last};
    const int lastDay = static_cast<int>(static_cast<unsigned>(last.day()));
    if (out.day > lastDay)
        out.day = lastDay;
    return out;
}

// A month outside 1–12 never counts as a long break.
bool longBreak(const DateTime& d, const DateTime& next) {
    if (d.month < 1 || d.month > 12)
        return false; // no usable date
    return addMonths(d, 3) < next;
}

} // namespace velmar::engine
