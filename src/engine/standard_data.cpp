/*
 * Loads the per-course standard values a prediction compares against. loadStandardData picks the
 * file from venue, race kind, course layout and distance; readStandardData exchanges the nibbles
 * back and converts each Shift-JIS line; parseStandardData fills a 2×4×4 table in tenths from four
 * comma lines. A missing file or a race kind without data gives all zeros with no message, a
 * malformed line adds a message and leaves later rows at zero, and a count that is not a number is
 * an error.
 */
#include "engine/standard_data.h"

#include "data/codes.h"
#include "data/file_io.h"
#include "data/home.h"
#include "data/sjis.h"
#include "data/text.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace velmar::engine {

namespace {

StandardValues zeroValues() {
    return StandardValues{};
}

// Callers pass 0-based line and field indices; the message shows them from 1.
Error notANumber(std::string_view fileName, size_t line, size_t field, std::string_view what,
                 std::string_view text) {
    return Error{ErrorKind::InvalidData, std::string(fileName) + " " + std::to_string(line + 1) +
                                             "行目 " + std::to_string(field + 1) + "番目の項目（" +
                                             std::string(what) + "）「" + std::string(text) +
                                             "」が数値ではありません。処理を中止します。"};
}

} // namespace

std::string swapNibbles(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        auto b = static_cast<unsigned char>(c);
        // Example: 0x1F becomes 0xF1, and a second pass gives 0x1F back.
        c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
    }
    return out;
}

std::string standardDataFileName(std::string_view venueLabel, std::string_view kind,
                                 std::string_view distanceText) {
    if (kind.empty())
        return {};
    return data::jraVenueCode(venueLabel) + std::string(kind) + std::string(distanceText) + ".dat";
}

Result<StandardData> parseStandardData(const std::vector<std::string>& lines,
                                       std::string_view fileName, int frontRunnerCount) {
    StandardData out{zeroValues(), {}};
    // Fewer than eight lines cannot hold rows 5-8, so all values stay 0 and no message is added.
    if (lines.size() <= 7)
        return out;
    // Lines are counted from 1: rows from lines 1-4, or 5-8 with three or
    // more front runners.
    const size_t first = frontRunnerCount < 3 ? 0 : 4;
    for (size_t r = 0; r < 4; ++r) {
        const size_t lineNo = first + r;
        const std::vector<std::string> f = data::splitFields(lines[lineNo], ',');
        // A bad line ends the reading but still succeeds: rows already read keep their values,
        // later rows stay 0.
        if (f.size() != 18) {
            out.messages.push_back(std::string(fileName) + "が不正です。処理を中止します。");
            break;
        }
        auto count = [&](size_t idx) -> Result<int32_t> {
            const std::optional<int32_t> c = data::tryIntOf(f[idx]);
            if (!c)
                return notANumber(fileName, lineNo, idx, "件数", f[idx]);
            return *c;
        };
        // Group g reads the triple at 3g (two values, then a count); groups 0-2 fall back to the
        // triple at 12, group 3 to the one at 15.
        for (size_t g = 0; g < 4; ++g) {
            const size_t own = 3 * g;
            const size_t fallback = g < 3 ? 12 : 15;
            auto ownCount = count(own + 2);
            if (!ownCount)
                return ownCount.error();
            size_t from = own;
            bool scaled = false;
            // A count of 29 or less is too few races: the fallback triple is used, and if its
            // count is also 29 or less its values are scaled by 2/3 with a floor of 1.0. Example:
            // 4.5 becomes 3.0, stored as 30; 1.2 becomes 0.8, raised to 1.0, stored as 10.
            if (*ownCount <= 29) {
                auto fbCount = count(fallback + 2);
                if (!fbCount)
                    return fbCount.error();
                from = fallback;
                scaled = *fbCount <= 29;
            }
            for (size_t v = 0; v < 2; ++v) {
                const std::string& text = f[from + v];
                double x = 0;
                if (!scaled) {
                    // Unscaled values are read without a check; only scaled values must parse.
                    x = data::floatOf(text);
                } else {
                    const std::optional<double> read = data::tryFloatOf(text);
                    if (!read)
                        return notANumber(fileName, lineNo, from + v, "値", text);
                    x = std::max(*read * 2.0 / 3.0, 1.0);
                }
                // Stored in tenths, rounded: 12.34 becomes 123.
                out.values[v][r][g] = static_cast<int32_t>(std::lround(x * 10.0));
            }
        }
    }
    return out;
}

Result<StandardData> readStandardData(std::string_view fileBytes, std::string_view fileName,
                                      int frontRunnerCount) {
    std::vector<std::string> lines = data::splitLines(swapNibbles(fileBytes));
    for (std::string& l : lines)
        l = data::sjisToUtf8(l);
    return parseStandardData(lines, fileName, frontRunnerCount);
}

Result<StandardData> loadStandardData(const std::filesystem::path& home,
                                      std::string_view venueLabel, std::string_view raceKindLabel,
                                      int frontRunnerCount, std::string_view courseLayoutLabel,
                                      std::string_view distanceText) {
    StandardData none{zeroValues(), {}};
    std::string kind;
    // Turf on the outer layout uses SO, other turf S, dirt D; any other kind (such as 障) has no
    // file and gives zeros.
    if (raceKindLabel == "芝")
        kind = courseLayoutLabel == "外" ? "SO" : "S";
    else if (raceKindLabel == "ダ")
        kind = "D";
    else
        return none;

    std::error_code ec;
    std::string name = standardDataFileName(venueLabel, kind, distanceText);
    // A missing SO file falls back to the S file of the same distance; an error from exists counts
    // as missing.
    if (kind == "SO" && !std::filesystem::exists(data::standardDataFile(home, name), ec))
        name = standardDataFileName(venueLabel, "S", distanceText);
    // The names are ASCII for every central venue; other venues give names
    // that simply do not exist.
    const std::filesystem::path path = data::standardDataFile(home, name);
    if (!std::filesystem::is_regular_file(path, ec))
        return none;
    auto bytes = data::readFile(path);
    // The file exists but cannot be read: unlike a missing file, this is an error.
    if (!bytes)
        return bytes.error();
    return readStandardData(*bytes, name, frontRunnerCount);
}

} // namespace velmar::engine
