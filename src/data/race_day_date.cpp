/*
 * Cuts a date text into year, month and day at fixed byte positions and reads the parts as
 * numbers.
 */
#include "data/race_day_date.h"

#include "data/text.h"

namespace velmar::data {

RaceDayDate RaceDayDate::of(std::string_view text) {
    auto part = [&](size_t at, size_t len) {
        return at < text.size() ? std::string(text.substr(at, len)) : std::string();
    };
    // Bytes 4 and 7, the separators, are skipped.
    return RaceDayDate{part(0, 4), part(5, 2), part(8, 2)};
}

RaceDate RaceDayDate::value() const {
    return RaceDate{intOf(year), intOf(month), intOf(day)};
}

} // namespace velmar::data
