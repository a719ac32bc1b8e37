/*
 * Writes one generated season day either as two archives straight into one folder or as loose
 * files in a dated subfolder, and flattens that day's race results into CSV rows that follow a
 * separate header.
 */
#include "tools/season_files.h"

namespace velmar::tools {

Result<std::vector<std::filesystem::path>> writeSeasonDay(const std::filesystem::path& dir,
                                                          const SeasonDay& day, Generation gen,
                                                          bool archives) {
    if (archives)
        return writeDayArchives(dir, day.card, gen);
    const std::filesystem::path folder = dir / day.card.date;
    // On failure the write's error is passed up instead of the folder path.
    if (auto st = writeDayFiles(folder, day.card, gen); !st)
        return st.error();
    return std::vector<std::filesystem::path>{folder};
}

std::string seasonResultsHeader() {
    return "date,venue,race,horse_no,horse_code,finish_pos,popularity\r\n";
}

std::string seasonResultsLines(const SeasonDay& day) {
    std::string out;
    // A day without races or runners yields an empty string, so rows from many days can be
    // appended beneath one header.
    for (const auto& race : day.results)
        for (const auto& r : race.runners)
            out += race.date + "," + race.venueCode + "," + std::to_string(race.raceNo) + "," +
                   std::to_string(r.horseNo) + "," + std::to_string(r.horseCode) + "," +
                   std::to_string(r.finishPos) + "," + std::to_string(r.popularity) + "\r\n";
    return out;
}

} // namespace velmar::tools
