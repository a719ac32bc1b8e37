// A gap file through the map window's reader and the bet lines of the map.
// The bytes up to the first 0x00 are the race date text of the loaded day
// ("YYYY/MM/DD(曜)" when well formed), the rest the file.

#include "bets/gap_map.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string_view>

using namespace velmar::bets;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string_view date = input.substr(0, cut);
    const std::string_view file = cut == std::string_view::npos ? "" : input.substr(cut + 1);

    GapMap map = parseGapMap(file, date);
    FUZZ_CHECK(map.rows.size() == static_cast<size_t>(map.lineCount));
    FUZZ_CHECK(map.windowHeight == kGapMapRowHeight * map.lineCount + 115);
    (void)gapBetFileName(map);

    GapBetLines bets = gapBetLines(map);
    FUZZ_CHECK(bets.skippedRows >= 0 && static_cast<size_t>(bets.skippedRows) <= map.rows.size());
    // Every row is either left out or gives a win and a place line.
    FUZZ_CHECK(bets.lines.size() == 2 * (map.rows.size() - static_cast<size_t>(bets.skippedRows)));
    if (map.date.size() == 8)
        for (const std::string& line : bets.lines)
            FUZZ_CHECK(line.size() == 19);
    return 0;
}
