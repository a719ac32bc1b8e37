/*
 * Turns a GeneratedDay into named byte files. raceCardFiles and oddsFiles render each race through
 * raceLine, entryLine, horseLine, oddsLine and odds2Line and join the lines with CR LF; for the
 * .vd3 generation each line first passes through the vd3*Line column rearrangements. writeDayFiles
 * writes those files loose, while writeDayArchives packs the race-card set and the odds set into
 * two LZH archives that share one entry time taken from the race date. standardDataFiles builds
 * one nibble-swapped .dat file per flat course, seeded from the seed and the file name, and
 * writeStandardData writes them; no state is kept between calls.
 */
#include "tools/day_files.h"

#include "data/atomic_writer.h"
#include "data/utf8_path.h"
#include "tools/day_lines.h"
#include "tools/gen_random.h"
#include "tools/lzh_writer.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <system_error>

namespace velmar::tools {

namespace fs = std::filesystem;

namespace {

// Columns a..b (1-based) of a line; blanks where the line is shorter.
std::string cols(std::string_view line, int a, int b) {
    // The result always has b - a + 1 characters, pre-filled with blanks that stay wherever the
    // line is too short. For example, cols("abc", 2, 5) gives "bc  ".
    std::string out(static_cast<size_t>(b - a + 1), ' ');
    for (int c = a; c <= b; ++c)
        if (static_cast<size_t>(c) <= line.size())
            out[static_cast<size_t>(c - a)] = line[static_cast<size_t>(c - 1)];
    return out;
}

// Digits standing for the ".vd3" fields the ".vd2" layout leaves out.
std::string fillerDigits(std::uint64_t seed, int count) {
    // Each call uses a fresh generator, so the same seed and count always give the same digits,
    // whatever was drawn elsewhere.
    GenRandom rng(seed);
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + rng.between(0, 9));
    return out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += l;
        // Every line, the last one included, ends in CR LF; an empty vector gives an empty string.
        out += "\r\n";
    }
    return out;
}

std::string yymmdd(const std::string& date) {
    // For example, "20261213" gives "261213"; a text shorter than eight characters is used whole.
    return date.size() >= 8 ? date.substr(2, 6) : date;
}

// Entry time of the archives: 18:00 (Japan) the day before the races, so the
// archives are byte-identical whenever they are made.
std::uint32_t archiveTime(const std::string& date) {
    using namespace std::chrono;
    // Non-digits read as 0, and characters past the end of the text are skipped.
    auto num = [&](size_t pos, size_t n) {
        int v = 0;
        for (size_t i = pos; i < pos + n && i < date.size(); ++i)
            v = v * 10 + (date[i] >= '0' && date[i] <= '9' ? date[i] - '0' : 0);
        return v;
    };
    const year_month_day ymd{year{num(0, 4)}, month{static_cast<unsigned>(num(4, 2))},
                             day{static_cast<unsigned>(num(6, 2))}};
    // An impossible date, such as day 31 of a 30-day month, falls back to one fixed time, so the
    // output stays reproducible.
    if (!ymd.ok())
        return 1700000000;
    const auto days = sys_days{ymd}.time_since_epoch().count();
    // days counts from 1970-01-01 UTC. One day back plus nine hours is 09:00 UTC of the previous
    // day, which is 18:00 at UTC+9; for 20261213 that is 09:00 UTC on 12 December.
    return static_cast<std::uint32_t>((days - 1) * 86400L + 9 * 3600L);
}

Status writeAll(const fs::path& dir, const std::vector<DayFile>& files) {
    std::error_code ec;
    // Errors come back through ec rather than as exceptions; a folder that already exists is not
    // an error.
    fs::create_directories(dir, ec);
    if (ec)
        return Error{ErrorKind::Io,
                     "フォルダを作成できません: " + data::utf8Of(dir) + " (" + ec.message() + ")"};
    // Stops at the first failed write and returns its status; files written before it remain on
    // disk.
    for (const auto& f : files)
        if (auto st = data::writeFileAtomic(dir / f.name, f.bytes); !st)
            return st;
    return okStatus();
}

} // namespace

std::string vd3RaceLine(std::string_view vd2, std::uint64_t fillerSeed) {
    // Column 358 (the flag) moves to column 74, 68 filler digits follow column 349 and one follows
    // column 357, and column 358 is not repeated: 73 + 1 + 276 + 68 + 8 + 1 + 419 = 846 columns.
    // The two filler runs use seeds fillerSeed and fillerSeed + 1.
    return cols(vd2, 1, 73) + cols(vd2, 358, 358) + cols(vd2, 74, 349) +
           fillerDigits(fillerSeed, 68) + cols(vd2, 350, 357) + fillerDigits(fillerSeed + 1, 1) +
           cols(vd2, 359, 777);
}

std::string vd3EntryLine(std::string_view vd2, std::uint64_t fillerSeed) {
    // Inserts 1, 33 and 101 filler digits after columns 255, 693 and 708, each run from its own
    // seed (fillerSeed, +1, +2), giving 255 + 1 + 438 + 33 + 15 + 101 + 33 = 876 columns.
    return cols(vd2, 1, 255) + fillerDigits(fillerSeed, 1) + cols(vd2, 256, 693) +
           fillerDigits(fillerSeed + 1, 33) + cols(vd2, 694, 708) +
           fillerDigits(fillerSeed + 2, 101) + cols(vd2, 709, 741);
}

std::string vd3OddsLine(std::string_view vd2, char jpnFlag) {
    // Inserts the flag at column 74 and drops column 161, the blank oddsLine leaves there, so the
    // width stays 73 + 1 + 87 + 1341 = 1502.
    return cols(vd2, 1, 73) + std::string(1, jpnFlag) + cols(vd2, 74, 160) + cols(vd2, 162, 1502);
}

std::vector<DayFile> raceCardFiles(const GeneratedDay& day, Generation gen) {
    const bool vd3 = gen == Generation::Vd3;
    // Lines go in race order and, within a race, in runner index order; the entry file and the
    // horse file get one line per runner in matching order.
    std::vector<std::string> races, entries, horses;
    for (const auto& race : day.races) {
        races.push_back(vd3 ? vd3RaceLine(raceLine(race), race.fillerSeed) : raceLine(race));
        for (int i = 0; i < static_cast<int>(race.runners.size()); ++i) {
            const std::string entry = entryLine(race, i);
            // Runner seeds step by 7 from fillerSeed + 7, and each runner uses three consecutive
            // seeds. No runner's seeds therefore overlap another runner's, or the race line's
            // fillerSeed and fillerSeed + 1.
            entries.push_back(vd3 ? vd3EntryLine(entry, race.fillerSeed + 7 * (i + 1)) : entry);
            horses.push_back(horseLine(race, i));
        }
    }
    const std::string ext = vd3 ? ".vd3" : ".vd2";
    return {{"cnx_den1" + ext, joinLines(races)},
            {"cnx_den2" + ext, joinLines(entries)},
            {"cnx_uma" + ext, joinLines(horses)}};
}

std::vector<DayFile> oddsFiles(const GeneratedDay& day, Generation gen) {
    const bool vd3 = gen == Generation::Vd3;
    std::vector<std::string> odds, odds2;
    for (const auto& race : day.races) {
        odds.push_back(vd3 ? vd3OddsLine(oddsLine(race), race.jpnFlag ? '1' : '0')
                           : oddsLine(race));
        // Built for both generations but written only for .vd3.
        odds2.push_back(odds2Line(race));
    }
    if (!vd3)
        return {{"cnx_ods.vd2", joinLines(odds)}};
    return {{"cnx_ods.vd3", joinLines(odds)}, {"cnx_ods2.vd3", joinLines(odds2)}};
}

std::string raceCardArchiveName(const std::string& date, Generation gen) {
    // For example, "20261213" gives "hz261213.lzh" for .vd2 and "vd3_hz261213.lzh" for .vd3.
    return (gen == Generation::Vd3 ? "vd3_hz" : "hz") + yymmdd(date) + ".lzh";
}

std::string oddsArchiveName(const std::string& date, Generation gen) {
    return (gen == Generation::Vd3 ? "vd3_jb" : "j") + yymmdd(date) + ".lzh";
}

Status writeDayFiles(const fs::path& dir, const GeneratedDay& day, Generation gen) {
    auto files = raceCardFiles(day, gen);
    // The loose set is the three race-card files followed by the odds files: four files for .vd2,
    // five for .vd3.
    for (auto& f : oddsFiles(day, gen))
        files.push_back(std::move(f));
    return writeAll(dir, files);
}

Result<std::vector<fs::path>> writeDayArchives(const fs::path& dir, const GeneratedDay& day,
                                               Generation gen) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec)
        return Error{ErrorKind::Io,
                     "フォルダを作成できません: " + data::utf8Of(dir) + " (" + ec.message() + ")"};
    // Every entry of both archives gets this same time.
    const std::uint32_t mtime = archiveTime(day.date);
    auto entriesOf = [&](const std::vector<DayFile>& files) {
        std::vector<LzhEntry> entries;
        for (const auto& f : files) {
            LzhEntry e;
            e.name = f.name;
            e.data = f.bytes;
            e.mtime = mtime;
            entries.push_back(std::move(e));
        }
        return entries;
    };
    const fs::path card = dir / raceCardArchiveName(day.date, gen);
    const fs::path odds = dir / oddsArchiveName(day.date, gen);
    // The race-card archive is written first; if the odds archive then fails, the race-card
    // archive stays in place and only the error is returned.
    if (auto st = writeLzhArchive(card, entriesOf(raceCardFiles(day, gen))); !st)
        return st.error();
    if (auto st = writeLzhArchive(odds, entriesOf(oddsFiles(day, gen))); !st)
        return st.error();
    return std::vector<fs::path>{card, odds};
}

std::string nibbleSwap(std::string_view bytes) {
    std::string out(bytes);
    for (auto& c : out) {
        const auto b = static_cast<unsigned char>(c);
        // Exchanges the high and low 4 bits, so 0x4A becomes 0xA4; applying it twice restores the
        // input.
        c = static_cast<char>(static_cast<unsigned char>((b << 4) | (b >> 4)));
    }
    return out;
}

std::vector<DayFile> standardDataFiles(const GeneratedDay& day, std::uint64_t seed) {
    // One file per flat course; the kind is "SO" for the outer turf course,
    // "S" for other turf courses and "D" for dirt. The first outer course gets
    // only its "S" file, so the lookup's fall-back from "SO" to "S" is used.
    std::map<std::string, bool> names; // name -> written
    std::string skippedOuter;          // the outer course written only as "S"
    for (const auto& race : day.races) {
        if (race.jump)
            continue;
        std::string kind =
            race.surfaceCode == "1" ? (race.courseLayoutCode == "1" ? "SO" : "S") : "D";
        char dist[8];
        // distance % 10000 keeps the text at four digits, so 1600 gives "1600".
        std::snprintf(dist, sizeof dist, "%04d", race.distance % 10000);
        if (kind == "SO") {
            const std::string course = race.venueCode + dist;
            // Only the first outer course in race order is recorded. Every later race on that
            // venue and distance also becomes "S", and other outer courses stay "SO".
            if (skippedOuter.empty())
                skippedOuter = course;
            if (course == skippedOuter)
                kind = "S";
        }
        names[race.venueCode + kind + dist + ".dat"] = true;
    }

    std::vector<DayFile> files;
    for (const auto& [name, unused] : names) {
        (void)unused;
        // The generator depends only on the seed and the file name, so a course gives the same
        // bytes on any day built with the same seed.
        std::uint64_t h = seed;
        for (unsigned char c : name)
            h = h * 131 + c;
        GenRandom rng(h);
        std::vector<std::string> lines;
        for (int line = 0; line < 8; ++line) {
            const int row = line % 4;
            std::string text;
            for (int g = 0; g < 6; ++g) {
                // first lies in 33.0..38.0 and second in first..first + 3.0, both in tenths.
                double first = 33.0 + rng.between(0, 50) / 10.0;
                double second = first + rng.between(0, 30) / 10.0;
                // About 35% of groups draw a count below 30 and the rest 30..150. The draw happens
                // even where the count is overridden below, so the random sequence is the same for
                // every row.
                int count = rng.chance(0.35) ? rng.between(0, 29) : rng.between(30, 150);
                // Boundaries of the fall-back: exactly 29 (not enough) and 30.
                if (row == 0 && g == 0)
                    count = 29;
                if (row == 1 && g == 0)
                    count = 30;
                if (row == 3) {
                    // Thin row: nothing reaches the threshold, so the values
                    // come from the fall-back groups times two thirds; small
                    // values there end below 1.
                    count = rng.between(0, 29);
                    if (g == 4) {
                        first = 1.2;
                        second = 0.9;
                    }
                }
                char buf[64];
                // Each group adds three fields, the first group without a leading comma, so six
                // groups give 18 fields, e.g. "35.2,36.0,29,...".
                std::snprintf(buf, sizeof buf, "%s%.1f,%.1f,%d", g ? "," : "", first, second,
                              count);
                text += buf;
            }
            lines.push_back(text);
        }
        // Lines are joined with CR LF before the swap, so the line ends are scrambled too.
        files.push_back({name, nibbleSwap(joinLines(lines))});
    }
    return files;
}

Status writeStandardData(const fs::path& dir, const GeneratedDay& day, std::uint64_t seed) {
    return writeAll(dir, standardDataFiles(day, seed));
}

} // namespace velmar::tools
