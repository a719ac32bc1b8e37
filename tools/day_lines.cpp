/*
 * Renders races, runners and horses as fixed-width .vd2 lines. Each line starts as a FixedLine
 * filled with pseudo-random digits from a seed; then the race key and each field are written over
 * it at their 1-based columns, and take() hands back the bytes. Each line kind XORs the race's
 * fillerSeed with its own constant and, for runner lines, the runner index. Filler therefore
 * differs between kinds and runners but repeats for the same race.
 */
#include "tools/day_lines.h"

#include "data/sjis.h"
#include "tools/gen_calendar.h"

#include <string_view>

namespace velmar::tools {

using data::sjisLeft;
using data::utf8ToSjis;

namespace {

// Fixed-column line writer. Columns the program does not read get digits, as
// in the service's files, where other fields fill them; so a reader that cuts
// one column off reads a stray digit rather than a harmless blank.

std::uint64_t mix(std::uint64_t x) {
    // Each step (xor with a right shift, then multiply by an odd constant) is invertible, so
    // distinct inputs give distinct outputs while close inputs give unrelated ones.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

class FixedLine final {
  public:
    FixedLine(int width, std::uint64_t fillerSeed) : bytes_(static_cast<size_t>(width), ' ') {
        // mix(0) is 0, so the added offset keeps seed 0 from starting the filler at zero.
        std::uint64_t h = mix(fillerSeed + 0x9E3779B97F4A7C15ULL);
        for (size_t i = 0; i < bytes_.size(); ++i) {
            // A fresh 64-bit value is drawn every 16 bytes, and each byte takes one of its 4-bit
            // nibbles reduced mod 10; nibble 13 gives '3'.
            if (i % 16 == 0)
                h = mix(h + i);
            bytes_[i] = static_cast<char>('0' + ((h >> ((i % 16) * 4)) & 0xF) % 10);
        }
    }

    // Replaces filler with blanks where a field must read as empty.
    void blank(int col, int width) { ascii(col, std::string(static_cast<size_t>(width), ' ')); }

    // A text field: CP932, left aligned, blank padded; cut at the field's end
    // without splitting a double-width character.
    void text(int col, int width, std::string_view utf8) {
        std::string b = utf8ToSjis(sjisLeft(utf8, width));
        // Padding comes after conversion, so width counts CP932 bytes.
        b.resize(static_cast<size_t>(width), ' ');
        put(col, b);
    }
    // ASCII codes written as they stand; a code shorter than the field is
    // blank padded.
    void ascii(int col, std::string_view code) { put(col, code); }
    void code(int col, int width, std::string_view c) {
        // Longer codes are cut to width and shorter ones blank padded: code(73, 1, "AB") writes
        // "A".
        std::string b(c.substr(0, static_cast<size_t>(width)));
        b.resize(static_cast<size_t>(width), ' ');
        put(col, b);
    }
    // zeroPadded turns negatives into zeros and too-wide values into nines, so number(26, 3, 1234)
    // writes "999".
    void number(int col, int width, long long v) { put(col, zeroPadded(v, width)); }

    // Call once, after the last field; the buffer is moved out.
    std::string take() { return std::move(bytes_); }

  private:
    void put(int col, std::string_view b) {
        // col is 1-based. Bytes past the line's width are dropped without notice, so a field never
        // lengthens the line.
        size_t at = static_cast<size_t>(col - 1);
        for (size_t i = 0; i < b.size() && at + i < bytes_.size(); ++i)
            bytes_[at + i] = b[i];
    }
    std::string bytes_;
};

} // namespace

std::string Race::raceKey() const {
    // With two-character venue and weekday codes the key is 2 + 4 + 2 + 2 + 2 + 8 + 2 = 22
    // characters, filling columns 1..22; the line writers place their other fields after it.
    return venueCode + date.substr(0, 4) + zeroPadded(meetingNo, 2) + zeroPadded(meetingDay, 2) +
           zeroPadded(raceNo, 2) + date + weekdayCode;
}

std::string raceLine(const Race& race) {
    FixedLine l(kRaceLineWidth, race.fillerSeed);
    l.ascii(1, race.raceKey());
    l.ascii(25, race.jump ? "1" : "0");
    l.number(26, 3, race.editionNo);
    l.text(29, 30, race.raceName);
    l.code(73, 1, race.gradeCode);
    l.code(74, 2, race.weightRuleCode);
    l.code(94, 2, race.conditionCode);
    l.code(96, 2, race.designationCode);
    l.code(98, 1, race.breedAgeCode);
    l.code(100, 5, race.classCode);
    l.code(105, 1, race.surfaceCode);
    l.code(106, 1, race.turnCode);
    l.code(107, 1, race.courseLayoutCode);
    l.code(108, 1, race.railCode);
    l.number(109, 4, race.distance);
    l.ascii(331, race.withheld ? "1" : "0");
    l.code(332, 5, race.postTime);
    l.number(337, 2, static_cast<long long>(race.runners.size()));
    l.ascii(358, race.jpnFlag ? "1" : "0");
    return l.take();
}

std::string entryLine(const Race& race, int index) {
    const Runner& r = race.runners.at(static_cast<size_t>(index));
    FixedLine l(kEntryLineWidth,
                race.fillerSeed ^ (0xE1ULL << 40) ^ static_cast<std::uint64_t>(index));
    l.ascii(1, race.raceKey());
    l.number(23, 1, r.frameNo);
    l.number(24, 2, r.horseNo);
    l.number(26, 7, r.horse.horseCode);
    l.text(33, 18, r.horse.name);
    l.code(65, 1, r.sexCode);
    l.number(66, 2, r.age);
    l.number(149, 3, r.weightCarried);
    l.text(157, 12, r.jockeyName);
    l.text(189, 8, r.jockeyShortName);
    l.number(706, 3, r.rating);
    return l.take();
}

std::string horseLine(const Race& race, int index) {
    const Runner& r = race.runners.at(static_cast<size_t>(index));
    const Horse& h = r.horse;
    FixedLine l(kHorseLineWidth,
                race.fillerSeed ^ (0xB2ULL << 40) ^ static_cast<std::uint64_t>(index));
    l.number(1, 7, h.horseCode);
    l.text(8, 30, h.name);
    l.code(86, 2, h.coatCode);
    l.code(90, 3, h.producerAreaCode);
    l.code(93, 2, h.horseMarkCode);
    l.text(105, 34, h.sireName);
    l.text(146, 34, h.damName);
    l.text(187, 34, h.damSireName);
    l.text(228, 34, h.damDamName);
    l.text(344, 40, h.ownerName);
    l.text(464, 20, h.breederName);
    l.text(526, 8, h.trainerName);
    l.code(534, 2, h.trainerCentreCode);
    l.number(570, 10, h.mainPrize);
    l.number(580, 10, h.prizeA);
    l.number(610, 10, h.prizeB);
    // Four 3-digit fields, at columns 633..644.
    for (int s = 0; s < 4; ++s)
        l.number(633 + 3 * s, 3, h.career[static_cast<size_t>(s)]);
    // 144 2-digit fields, at columns 657..944.
    for (int c = 0; c < 144; ++c)
        l.number(657 + 2 * c, 2, h.stats[static_cast<size_t>(c)]);
    for (int k = 0; k < 5; ++k) {
        // Five 590-column blocks run from column 1065 to 4014, the line's last column; offsets
        // inside a block are 1-based from b.
        const int b = 1064 + 590 * k; // column of offset 0
        // Past races beyond the fifth are not written.
        if (k >= static_cast<int>(h.pastRaces.size())) {
            // No race: a blank block, whose venue code is not in the venue table.
            l.blank(b + 1, 590);
            continue;
        }
        const GeneratedPastRace& p = h.pastRaces[static_cast<size_t>(k)];
        l.code(b + 1, 2, p.venueCode);
        l.code(b + 7, 2, p.meetingNo);
        l.code(b + 9, 2, p.meetingDay);
        l.code(b + 13, 8, p.raceDate);
        l.ascii(b + 26, p.jump ? "1" : "0");
        l.text(b + 60, 14, p.raceName);
        l.code(b + 74, 1, p.gradeCode);
        l.code(b + 75, 2, p.weightRuleCode);
        l.code(b + 101, 5, p.classCode);
        l.code(b + 116, 1, p.surfaceCode);
        l.code(b + 118, 1, p.courseLayoutCode);
        l.code(b + 119, 1, p.railCode);
        l.number(b + 120, 4, p.distance);
        l.number(b + 124, 2, p.runnerCount);
        l.code(b + 128, 1, p.paceCode);
        l.code(b + 130, 1, p.goingCode);
        l.number(b + 153, 2, p.horseNo);
        l.number(b + 243, 3, p.weightCarried);
        l.number(b + 246, 3, p.bodyWeight);
        l.text(b + 292, 8, p.jockeyName);
        l.number(b + 360, 2, p.popularity);
        l.number(b + 367, 2, p.finishPos);
        l.code(b + 375, 4, p.raceTime);
        l.number(b + 382, 3, p.margin);
        l.code(b + 385, 3, p.first3F);
        l.code(b + 388, 3, p.last3F);
        for (int c = 0; c < 4; ++c)
            l.code(b + 391 + 2 * c, 2, p.corners[static_cast<size_t>(c)]);
        l.code(b + 399, 1, p.straightPos);
        l.text(b + 517, 30, p.opponentName);
    }
    return l.take();
}

std::string oddsLine(const Race& race) {
    FixedLine l(kOddsLineWidth, race.fillerSeed ^ (0x0DULL << 40));
    l.ascii(1, race.raceKey());
    // The ".vd3" conversion puts a blank here; keeping it blank lets a ".vd3"
    // day and its ".vd2" twin carry identical odds lines.
    l.ascii(161, " ");
    for (int n = 1; n <= 18; ++n) {
        // Eighteen 5-column win-odds fields cover columns 162..251. The n-th runner in the race's
        // order fills field n, and fields without a runner are blanked.
        const int col = 162 + 5 * (n - 1);
        if (n <= static_cast<int>(race.runners.size()))
            l.code(col, 5, race.runners[static_cast<size_t>(n - 1)].winOdds);
        else
            l.blank(col, 5);
    }
    return l.take();
}

std::string odds2Line(const Race& race) {
    // Only the race key is written; everything after it stays filler digits.
    FixedLine l(640, race.fillerSeed ^ (0x02ULL << 40));
    l.ascii(1, race.raceKey());
    return l.take();
}

} // namespace velmar::tools
