/*
 * Appends one comma-separated line per runner of a predicted race to a caller-owned list of index
 * lines.
 */
#include "bets/index_file.h"

#include "data/lines.h"

namespace velmar::bets {

void appendIndexLines(std::vector<std::string>& lines, const data::RaceDay& day, int raceIndex,
                      const engine::Prediction& prediction) {
    // The three-field prefix is cut once from the race's card line and is shared by every runner.
    const std::string_view raceLine = day.raceLine(raceIndex);
    const std::string prefix = data::fieldText(raceLine, 1, 2) + "," +
                               data::fieldText(raceLine, 13, 8) + "," +
                               data::fieldText(raceLine, 11, 2) + ",";
    for (std::size_t j = 0; j < prediction.runners.size(); ++j) {
        const engine::RunnerRecord& r = prediction.runners[j];
        // The runner number is the 1-based position in prediction.runners; a qvIndex of 0 leaves
        // the last field empty.
        std::string line = prefix + std::to_string(j + 1) + "," + r.horseName + ",";
        if (r.qvIndex != 0)
            line += std::to_string(r.qvIndex);
        lines.push_back(std::move(line));
    }
}

} // namespace velmar::bets
