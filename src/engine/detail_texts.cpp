/*
 * Builds the texts of the runner detail window from one horse line: profile fields, 26 record
 * strings of finishing counts and up to five past-race rows. pastRow formats the sixteen cells of
 * one past race through the code-to-text helpers and clears cells whose text is only a blank or
 * zero placeholder. The cleared time cell then controls both the margin cell and the row colour.
 * detailTexts assembles everything, summing two stats groups where a record spans both.
 */
#include "engine/detail_texts.h"

#include "data/codes.h"
#include "data/text.h"

#include <cstdio>

namespace velmar::engine {

using namespace velmar::data;

// padLeft leaves wider counts whole, so a count of 1000 takes four columns and shifts the rest.
std::string recordText(const std::array<int32_t, 4>& counts) {
    std::string out;
    for (int32_t c : counts) {
        out += padLeft(std::to_string(c), 3);
    }
    return out;
}

namespace {

std::array<int32_t, 4> sum(const std::array<int32_t, 4>& a, const std::array<int32_t, 4>& b) {
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]};
}

// Compares against the two leading characters of the first cell, which start with the venue name.
bool centralVenue(std::string_view first2) {
    static const char* const venues[] = {"札幌", "函館", "福島", "新潟", "東京",
                                         "中山", "中京", "京都", "阪神", "小倉"};
    for (const char* v : venues) {
        if (first2 == v) {
            return true;
        }
    }
    return false;
}

// The first n characters of a UTF-8 text.
std::string firstChars(const std::string& s, int n) {
    // Steps through characters by UTF-8 lead byte, so "東京" is 3 + 3 = 6 bytes. The min guards a
    // text that ends inside a character.
    size_t i = 0;
    for (int c = 0; c < n && i < s.size(); ++c) {
        const auto lead = static_cast<unsigned char>(s[i]);
        i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    }
    return s.substr(0, std::min(i, s.size()));
}

// "34.5" from three raw digits "345"; "  . " when blank.
std::string furlongText(std::string_view raw) {
    return fieldText(raw, 1, 2) + "." + fieldText(raw, 3, 1);
}

} // namespace

DetailPastRow pastRow(const PastRace& race) {
    DetailPastRow row;
    row.used = true;
    auto& c = row.cells;
    const std::string_view date = race.raceDate();
    // The venue name is followed by three two-column pieces of the race date (columns 3-4, 5-6 and
    // 7-8) joined with slashes.
    c[0] = venueName(race.venueCode()) + fieldText(date, 3, 2) + "/" + fieldText(date, 5, 2) + "/" +
           fieldText(date, 7, 2);
    c[1] = race.raceNameText();
    c[2] = classGradeText(race.classCode(), race.gradeCode());
    // A class text of "0万" is shown as blank.
    if (c[2] == "0万") {
        c[2].clear();
    }
    c[3] = raceKindText(race.jumpFlag(), race.surfaceCode()) + fieldText(race.distance(), 1, 4) +
           "M" + goingText(race.goingCode());
    c[4] = race.raceTimeText();
    if (c[4] == " .  . ") {
        c[4].clear();
    }
    c[5] = padLeft(std::to_string(race.runnerCountValue()), 2) + "頭";
    if (c[5] == " 0頭") {
        c[5].clear();
    }
    // Popularity 34 and 35 are shown as the texts 取消 and 除外 instead of numbers; 0 is shown as
    // blank.
    c[6] = padLeft(std::to_string(race.popularityValue()), 2) + "人";
    if (c[6] == "34人") {
        c[6] = "取消";
    } else if (c[6] == "35人") {
        c[6] = "除外";
    } else if (c[6] == " 0人") {
        c[6].clear();
    }
    c[7] = padLeft(std::to_string(race.finishPosValue()), 2) + "着";
    static const char* const abnormal[] = {"落馬", "失格", "中止", "取消", "除外"};
    // Finish values 31..35 index the table in order, so 33 gives "中止".
    if (race.finishPosValue() >= 31 && race.finishPosValue() <= 35) {
        c[7] = abnormal[race.finishPosValue() - 31];
    } else if (c[7] == " 0着") {
        c[7].clear();
    }
    c[8] = race.jockeyNameText();
    c[9] = race.weightCarriedText();
    if (c[9] == "  . ") {
        c[9].clear();
    }
    c[10] = paceText(race.paceCode());
    // The pace text is followed by the first three furlongs and a dash, then the last three
    // furlongs; a blank part is left out.
    const std::string first = furlongText(race.first3F());
    if (first != "  . ") {
        c[10] += first + "-";
    }
    const std::string last = furlongText(race.last3F());
    if (last != "  . ") {
        c[10] += last;
    }
    c[11] = "<P ALIGN=\"right\">" + cornerMark(race.corner1()) + cornerMark(race.corner2()) +
            cornerMark(race.corner3()) + cornerMark(race.corner4()) +
            straightPosText(race.straightPos()) + "</P>";
    c[12] = fieldText(race.bodyWeight(), 1, 3) + "k";
    if (c[12] == "   k") {
        c[12].clear();
    }
    c[13] = padLeft(std::to_string(race.horseNoValue()), 2) + "番";
    if (c[13] == " 0番") {
        c[13].clear();
    }
    // The margin is shown only when the race has a time. It is stored in tenths, so 12 gives
    // "1.2". The value 998 is shown as 0.0, and the winner's margin is negated, so 5 gives "-0.5".
    // The winner test compares against the padded " 1着".
    if (!c[4].empty()) {
        int m = race.marginValue();
        if (m == 998) {
            m = 0;
        }
        if (c[7] == " 1着") {
            m = -m;
        }
        c[14] = format01(m / 10.0);
    }
    c[15] = race.opponentNameText();

    // An other-venue colour takes precedence over a missing time.
    if (!centralVenue(firstChars(c[0], 2))) {
        row.color = PastRowColor::OtherVenue;
    } else if (c[4].empty()) {
        row.color = PastRowColor::NoTime;
    }
    return row;
}

DetailTexts detailTexts(const HorseLine& h, std::string_view runnerHint) {
    DetailTexts t;
    t.sexAge = std::string(runnerHint);
    t.horseMark = horseMarkText(h.horseMarkCode());
    t.birthplace = producerAreaText(h.producerAreaCode());
    t.breeder = h.breederNameText();
    t.owner = h.ownerNameText();
    t.trainer = h.trainerNameText() + centreText(h.trainerCentreCode());
    t.totalPrize = h.totalPrizeText();
    t.mainPrize = h.mainPrizeText();
    t.sire = h.sireNameText();
    t.dam = h.damNameText();
    t.damSire = h.damSireNameText();
    t.damDam = h.damDamNameText();
    t.runningStyles = h.runningStyleCountsText();

    auto g = [&h](int group) { return h.statsGroup(group); };
    // records[1] and [2] sum groups 2+3 and 4+5, which records[5]..[8] show separately. records[3]
    // and [4] sum groups 10+11 and 14+15.
    t.records[0] = recordText({h.careerFirstsValue(), h.careerSecondsValue(), h.careerThirdsValue(),
                               h.careerOthersValue()});
    t.records[1] = recordText(sum(g(2), g(3)));
    t.records[2] = recordText(sum(g(4), g(5)));
    t.records[3] = recordText(sum(g(10), g(11)));
    t.records[4] = recordText(sum(g(14), g(15)));
    t.records[5] = recordText(g(2));
    t.records[6] = recordText(g(3));
    t.records[7] = recordText(g(4));
    t.records[8] = recordText(g(5));
    t.records[9] = recordText(g(6));
    // There are eight distance bands: turf groups 20..27 fill records 10..17, and dirt groups
    // 28..35 fill records 18..25.
    for (int i = 0; i < 8; ++i) {
        t.records[size_t(10 + i)] = recordText(g(20 + i));
        t.records[size_t(18 + i)] = recordText(g(28 + i));
    }
    // Rows run oldest first, so race 1 lands in row 4 and race 5 in row 0. Unused races leave
    // their row with used false.
    for (int k = 1; k <= data::kPastRaceCount; ++k) {
        const PastRace race = h.past(k);
        if (race.inUse()) {
            t.rows[size_t(5 - k)] = pastRow(race);
        }
    }
    return t;
}

std::string runnerEntry(int horse, std::string_view horseName) {
    // For example, 7 and "X" give " 7 X".
    return padLeft(std::to_string(horse), 2) + " " + std::string(horseName);
}

} // namespace velmar::engine
