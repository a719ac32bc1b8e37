/*
 * Turns the bytes of a gap file into the three-column rows of the map window, and those rows into
 * bet lines. parseGapMap splits the file into lines, converts each from Shift JIS to UTF-8 and
 * hands it to gapMapRow. gapMapRow wraps the race label and the horse entry in anchors whose HREF
 * carries the race index, plus the horse number for a horse link. gapMapLink reads such an HREF
 * back into numbers. gapBetLines walks the rows in order, carries the last venue and race seen
 * down to blank cells, and emits a win and a place line per horse.
 */
#include "bets/gap_map.h"

#include "data/codes.h"
#include "data/file_io.h"
#include "data/race_day_date.h"
#include "data/sjis.h"
#include "data/text.h"

#include <algorithm>
#include <charconv>

namespace velmar::bets {

namespace {

// Character positions count characters, not bytes, so a cut never splits one.
size_t charOffset(std::string_view text, size_t chars) {
    // Steps over one lead byte and then any continuation bytes (10xxxxxx) per character. For
    // example, in "有馬" (three bytes each) one character gives offset 3; a count past the end stops
    // at text.size().
    size_t i = 0;
    while (i < text.size() && chars > 0) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        --chars;
    }
    return i;
}

// Counts the bytes that are not UTF-8 continuation bytes, that is, the characters.
size_t charCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string leftChars(std::string_view text, size_t n) {
    return std::string(text.substr(0, charOffset(text, n)));
}

std::string fromChar(std::string_view text, size_t n) {
    return std::string(text.substr(charOffset(text, n)));
}

// One or two ASCII digits: "7" and "07" pass, while "" and "123" fail.
bool isNumber12(std::string_view t) {
    return !t.empty() && t.size() <= 2 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Example: label " 1R 有馬記念" with index "3" gives " 1R <A HREF="3">有馬記念</A>", since the first four
// characters stay outside the link. For the entry, the first three characters stay outside, and
// its first two characters, through plainNumber, become the horse part of the HREF "index,horse".
std::optional<std::array<std::string, 3>> gapMapRow(std::string_view line) {
    const auto f = data::splitFields(line, ',');
    if (f.size() != 4)
        return std::nullopt;
    std::array<std::string, 3> cells;
    const std::string& venue = f[0];
    const std::string& label = f[1];
    const std::string& entry = f[2];
    const std::string& index = f[3];

    // An empty venue, label or entry shows as a single space.
    cells[0] = venue.empty() ? " " : venue;

    if (label.empty())
        cells[1] = " ";
    else if (charCount(label) >= 4)
        cells[1] = leftChars(label, 4) + "<A HREF=\"" + index + "\">" + fromChar(label, 4) + "</A>";
    else
        cells[1] = label;

    if (entry.empty())
        cells[2] = " ";
    else
        cells[2] = leftChars(entry, 3) + "<A HREF=\"" + index + "," +
                   data::plainNumber(leftChars(entry, 2)) + "\">" + fromChar(entry, 3) + "</A>";
    return cells;
}

std::optional<GapMapLink> gapMapLink(int column, std::string_view target) {
    // A number as the links write it; anything else counts as 0.
    auto number = [](std::string_view text) {
        // Trims the text, allows one leading '+', and needs all of the rest to parse: " +12 "
        // gives 12, while "12a", "" or an out-of-range value gives 0.
        int value = 0;
        const std::string trimmed = data::trim(text);
        const char* first = trimmed.data();
        const char* last = first + trimmed.size();
        if (first != last && *first == '+')
            ++first;
        const auto [end, ec] = std::from_chars(first, last, value);
        return ec == std::errc{} && end == last && first != last ? value : 0;
    };
    if (column == 1)
        return GapMapLink{number(target), std::nullopt};
    if (column != 2)
        return std::nullopt;
    // Exactly one comma is required: "3,5" gives race 3 and horse 5, while "3" or "3,5,1" opens
    // nothing.
    const size_t comma = target.find(',');
    if (comma == std::string_view::npos || target.find(',', comma + 1) != std::string_view::npos)
        return std::nullopt;
    return GapMapLink{number(target.substr(0, comma)), number(target.substr(comma + 1))};
}

Result<GapMap> loadGapMap(const std::filesystem::path& file, const data::RaceDay& day) {
    auto bytes = data::readFile(file);
    if (!bytes)
        return bytes.error();
    // The caption and date come from the day's first race, not from the file name.
    GapMap map = parseGapMap(*bytes, day.texts(0).raceDateText);
    map.file = file;
    return map;
}

GapMap parseGapMap(std::string_view fileBytes, std::string_view d) {
    GapMap map;
    const data::RaceDayDate date = data::RaceDayDate::of(d);
    map.caption = date.japanese() + "の単勝GAPホースMAP";
    map.date = date.compact();

    const auto lines = data::splitLines(fileBytes);
    // lineCount includes the lines that failed to parse, so the window height covers every row
    // shown.
    map.lineCount = static_cast<int>(lines.size());
    map.rows.reserve(lines.size());
    for (const std::string& raw : lines) {
        // A line without four fields is a row of empty cells.
        map.rows.push_back(gapMapRow(data::sjisToUtf8(raw)).value_or(std::array<std::string, 3>{}));
    }
    // For example, 12 lines give 18 × 12 + 115 = 331.
    map.windowHeight = kGapMapRowHeight * map.lineCount + 115;
    return map;
}

std::string gapBetFileName(const GapMap& map) {
    // An eight-digit YYYYMMDD drops its century and gives "gapYYMMDD.kmi"; a date of any other
    // length is used whole.
    return "gap" + (map.date.size() == 8 ? map.date.substr(2) : map.date) + ".kmi";
}

GapBetLines gapBetLines(const GapMap& map) {
    GapBetLines out;
    std::string venueName; // of the nearest row above with a venue
    std::string venueCode; // empty: not a central venue
    std::string race;
    for (const auto& row : map.rows) {
        // A nonblank venue cell replaces both the name and the code; jraVenueCode gives an empty
        // code for a venue outside the central ones.
        if (std::string v = data::trim(row[0]); !v.empty()) {
            venueName = v;
            venueCode = data::jraVenueCode(v);
        }
        // The label cell starts with the right-aligned race number (" 1R …"), so its first two
        // characters, trimmed, are the race; this comes before any link markup. The horse is taken
        // the same way from the entry.
        if (std::string r = data::trim(leftChars(row[1], 2)); !r.empty())
            race = r;
        const std::string horse = data::trim(leftChars(row[2], 2));

        // Rows under a non-central venue are counted and their venue is listed once. Rows before
        // any venue have an empty name: they are counted but not listed.
        if (venueCode.empty()) {
            ++out.skippedRows;
            if (!venueName.empty() && std::find(out.skippedVenues.begin(), out.skippedVenues.end(),
                                                venueName) == out.skippedVenues.end())
                out.skippedVenues.push_back(venueName);
            continue;
        }
        // A horse number of 0 ("0" or "00") is rejected; the race number is not checked for zero.
        if (!isNumber12(race) || !isNumber12(horse) || data::intOf(horse) == 0) {
            ++out.skippedRows;
            continue;
        }
        // For race "1" and horse "5", head ends in "01" and tail is "050000". The win line puts
        // "0" between them, the place line "1".
        const std::string head = venueCode + map.date + data::zeroPad(race, 2);
        const std::string tail = data::zeroPad(horse, 2) + "0000";
        out.lines.push_back(head + "0" + tail);
        out.lines.push_back(head + "1" + tail);
    }
    return out;
}

} // namespace velmar::bets
