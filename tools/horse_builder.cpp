/*
 * Builds each generated horse and its invented history for HorseBuilder: make() picks a unique
 * name, pedigree and connections, then walks back in time from the race day drawing up to five
 * past races with makePastRace(), which shares a running win count so that no past record shows
 * more wins than the race's class allows. The career record is then derived from those races plus
 * unseen earlier ones, prize money from the career, and makeStats() spreads the same total of runs
 * over the statistics counters. usedNames_ and horseSerial_ persist across calls, so one builder
 * gives distinct names and codes to every horse it makes.
 */
#include "tools/horse_builder.h"

#include "data/sjis.h"
#include "tools/gen_calendar.h"
#include "tools/generator_tables.h"

#include <algorithm>
#include <cmath>

namespace velmar::tools {

using data::sjisLeft;
using data::sjisWidth;

// Up to 200 prefix and suffix pairs are tried; a pair is rejected when its Shift-JIS width passes
// 18, the nine full-width characters of the name field, or when another horse of this builder
// already has it.
std::string HorseBuilder::uniqueHorseName(GenRandom& rng) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::string name = rng.pick(kNamePrefixes) + rng.pick(kNameSuffixes);
        if (sjisWidth(name) > 18 || usedNames_.count(name))
            continue;
        usedNames_.insert(name);
        return name;
    }
    // The prefix and suffix pairs run out in a season's pool of thousands:
    // a prefix and two to four syllables give millions more.
    static const std::vector<std::string> syllables = {
        "ア", "イ", "カ", "キ", "ク", "コ", "サ", "シ", "ス", "セ", "タ", "テ", "ト", "ナ", "ノ",
        "ハ", "フ", "マ", "ミ", "ム", "モ", "ラ", "リ", "ル", "レ", "ロ", "ガ", "ド", "バ", "ビ"};
    for (;;) {
        std::string name = rng.pick(kNamePrefixes);
        for (int k = rng.between(2, 4); k > 0; --k)
            name += rng.pick(syllables);
        // Truncating can make two different drafts equal, which is why the insert result, not the
        // draft, decides whether the loop ends.
        name = sjisLeft(name, 18);
        if (usedNames_.insert(name).second)
            return name;
    }
}

// Opponent names are not recorded in usedNames_, so an opponent may share a name with a horse this
// builder made.
std::string HorseBuilder::anyHorseName(GenRandom& rng) {
    std::string name = rng.pick(kNamePrefixes) + rng.pick(kNameSuffixes);
    return sjisLeft(name, 18);
}

Horse HorseBuilder::make(GenRandom& rng, const Race& race, const RacePlan& plan,
                         const Runner& runner, double strength) {
    Horse h;
    const bool twoYear = plan.breedAge == "1";
    const int birthYear = digitsOf(race.date, 0, 4) - runner.age;
    // Two digits of the birth year and then the serial, which starts above 10000: a three-year-old
    // in 2024 born in 2021 is the first horse made, giving 21 * 100000 + 10001 = 2110001, seven
    // digits.
    h.horseCode = (birthYear % 100) * 100000 + (++horseSerial_);
    h.name = uniqueHorseName(rng);
    static const std::vector<std::string> coats = {"01", "02", "03", "03", "03", "04",
                                                   "04", "05", "06", "07", "11"};
    static const std::vector<std::string> areas = {"003", "005", "006", "007", "004", "002",
                                                   "001", "096", "044", "016", "073", "074"};
    static const std::vector<std::string> marks = {"00", "00", "00", "00", "00", "00", "00",
                                                   "00", "00", "00", "00", "00", "00", "00",
                                                   "06", "04", "05", "01", "16", "13"};
    h.coatCode = rng.pick(coats);
    h.producerAreaCode = rng.pick(areas);
    h.horseMarkCode = rng.pick(marks);
    h.sireName = rng.pick(kSires);
    h.damName = sjisLeft(rng.pick(kNamePrefixes) + rng.pick(kDamSuffixes), 34);
    h.damSireName = rng.pick(kSires);
    h.damDamName = sjisLeft(rng.pick(kNamePrefixes) + rng.pick(kDamSuffixes), 34);
    h.ownerName = rng.pick(kOwners);
    h.breederName = sjisLeft(rng.pick(kBreeders), 20);
    h.trainerName = rng.pick(kTrainers);
    const bool east = race.venueCode == "05" || race.venueCode == "04" || race.venueCode == "06" ||
                      race.venueCode == "07";
    // Four times in five the trainer's centre follows the venue's side, the east venues getting
    // "51" or "52" at even odds and the others "50"; otherwise the opposite code is used.
    h.trainerCentreCode =
        rng.chance(0.8) ? (east ? (rng.chance(0.5) ? "51" : "52") : "50") : (east ? "50" : "51");

    int pastCount;
    // A race of class "00001" gets no past races, matching the pool, which fills such races only
    // with newcomers.
    if (plan.classCode == "00001")
        pastCount = 0;
    else if (twoYear)
        pastCount = rng.between(1, 4);
    else if (race.jump)
        pastCount = rng.between(3, 5);
    else
        pastCount = rng.chance(0.1) ? rng.between(1, 2) : rng.between(3, 5);

    const int allowedWins = classWins(plan.classCode);
    int wins = 0;
    // Each step goes back 14 to 43 days, so even the newest past race lies at least two weeks
    // before the earlier of the race day and pastBefore_.
    long day = std::min(dayNumber(race.date), pastBefore_);
    // Two-year-olds stop collecting past races once the walk passes 1 June of the race year; the
    // other horses have no earliest day.
    const long earliest = twoYear ? daysFromCivil(digitsOf(race.date, 0, 4), 6, 1) : 0;
    for (int k = 0; k < pastCount; ++k) {
        day -= 7L * rng.between(2, 6) + (rng.chance(0.5) ? 1 : 0);
        if (twoYear && day < earliest)
            break;
        // k == pastCount - 1 marks the oldest race, since the walk runs from newest to oldest;
        // wins is updated in place across the calls.
        GeneratedPastRace p = makePastRace(rng, race, plan, runner, h, strength, dateOf(day),
                                           k == pastCount - 1, wins, allowedWins);
        h.pastRaces.push_back(std::move(p));
    }

    // Career: the past races shown plus earlier ones.
    const int extra = twoYear ? 0 : (race.jump ? rng.between(5, 25) : rng.between(0, 20));
    int total = static_cast<int>(h.pastRaces.size()) + extra;
    // The career shows at least the wins in the past races and as many wins as the class allows
    // when the total has room: allowedWins 2, total 4, wins 1 gives firsts 2.
    int firsts = std::max(wins, std::min(allowedWins, total));
    if (plan.classCode == "00004")
        firsts = std::min(total, std::max(firsts, rng.between(3, 6)));
    // Raising total to firsts keeps rest non-negative, so the four career counts always add up to
    // total, which makeStats() relies on.
    total = std::max(total, firsts);
    int rest = total - firsts;
    int seconds = rest ? rng.between(0, std::min(rest, 4)) : 0;
    rest -= seconds;
    int thirds = rest ? rng.between(0, std::min(rest, 4)) : 0;
    rest -= thirds;
    h.career = {firsts, seconds, thirds, rest};

    // Prize money in yen; the main prize counts the wins.
    const long long perWin = plan.classCode == "00004" ? 30000000LL : 7000000LL;
    // With perWin 7,000,000, two wins and one second give 14,000,000 + 1,750,000 plus up to
    // 990,000 of odd amounts.
    h.mainPrize = firsts * perWin + seconds * (perWin / 4) + rng.between(0, 99) * 10000LL;
    h.prizeA = h.mainPrize + thirds * (perWin / 8);
    h.prizeB = rng.between(0, 400) * 10000LL + rng.between(0, 9999);
    if (total == 0)
        h.mainPrize = h.prizeA = h.prizeB = 0;
    makeStats(rng, h, total, race.surfaceCode == "1");
    return h;
}

GeneratedPastRace HorseBuilder::makePastRace(GenRandom& rng, const Race& race, const RacePlan& plan,
                                             const Runner& runner, const Horse& horse,
                                             double strength, const std::string& date, bool oldest,
                                             int& wins, int allowedWins) {
    GeneratedPastRace p;
    const bool twoYear = plan.breedAge == "1";
    // Venue: mostly central; horses from local racing start there.
    const Venue* venue = nullptr;
    // Only the oldest race of a horse with mark code "05" or "13" goes to a local venue; venue
    // stays null for local and other non-central codes, which picks the meeting range and the
    // course below.
    if ((horse.horseMarkCode == "05" || horse.horseMarkCode == "13") && oldest) {
        p.venueCode = rng.pick(kLocalVenues);
    } else if (plan.classCode == "00004" && rng.chance(0.05)) {
        p.venueCode = rng.chance(0.5) ? "60" : "63";
    } else {
        venue = &kVenues[static_cast<size_t>(rng.between(0, 9))];
        if (rng.chance(0.5))
            if (const Venue* same = venueByCode(race.venueCode))
                venue = same;
        p.venueCode = venue->code;
    }
    p.meetingNo = zeroPadded(venue ? rng.between(1, 5) : rng.between(1, 12), 2);
    p.meetingDay = zeroPadded(rng.between(1, 12), 2);
    p.raceDate = date;
    // Over jumps three past races in four are jumps too; on the flat, seven in ten keep the race's
    // surface and the rest take the other one.
    p.jump = race.jump && rng.chance(0.75);
    char surface =
        p.jump ? 'J'
               : (rng.chance(0.7) ? race.surfaceCode[0] : (race.surfaceCode == "1" ? '0' : '1'));
    Course course;
    if (venue)
        course = pickCourse(rng, *venue, surface);
    else
        course = Course{surface == 'J' ? '1' : '0', 1200 + 100 * rng.between(0, 8), '0'};
    p.surfaceCode = course.surface == '0' ? "0" : "1";
    p.courseLayoutCode = std::string(1, course.layout);
    p.railCode = std::string(1, static_cast<char>('0' + rng.between(0, 6)));
    p.distance = course.distance;

    // Class and name.
    p.classCode = plan.classCode;
    // Two-year-olds debut in "00001" and stay in "00003" until they win; older horses drop to
    // "05000" one time in five unless the plan is already "00003".
    if (twoYear)
        p.classCode = oldest ? "00001" : (wins == 0 ? "00003" : plan.classCode);
    else if (plan.classCode == "00001")
        p.classCode = "00003";
    else if (rng.chance(0.2) && plan.classCode != "00003")
        p.classCode = "05000";
    if (p.jump)
        p.classCode = plan.classCode == "00004" ? "00004" : "00003";
    p.gradeCode = " ";
    // A named race is drawn only for class "00004", from the short names that match the jump and
    // age; with no match the name stays empty and the grade blank.
    if (p.classCode == "00004") {
        std::vector<NamedPast> fits;
        for (const auto& n : kPastNames)
            if (n.jump == p.jump && n.twoYear == twoYear)
                fits.push_back(n);
        if (!fits.empty()) {
            const NamedPast& n = rng.pick(fits);
            p.raceName = n.name;
            p.gradeCode = n.grade;
        }
    }
    p.weightRuleCode = twoYear ? "01" : (rng.chance(0.2) ? "02" : (rng.chance(0.5) ? "03" : "00"));
    p.runnerCount = rng.between(8, 18);
    p.paceCode = std::string(1, static_cast<char>('0' + rng.between(0, 2)));
    static const std::vector<std::string> goings = {"0", "0", "0", "0", "0",
                                                    "0", "1", "1", "2", "3"};
    p.goingCode = rng.pick(goings);
    p.horseNo = rng.between(1, p.runnerCount);
    p.weightCarried = runner.weightCarried + (rng.between(-2, 2)) * 10;
    p.bodyWeight = rng.between(420, 520);
    p.jockeyName =
        sjisLeft(rng.chance(0.6) ? runner.jockeyShortName : rng.pick(kJockeys).shortName, 8);

    // Result.
    int pos = std::clamp(
        static_cast<int>(std::lround(p.runnerCount * (0.45 - 0.2 * strength) + 2.5 * rng.normal())),
        1, p.runnerCount);
    // Once the win count reaches the class allowance, a would-be win becomes a place from 2 to 5,
    // which keeps the career's firsts consistent.
    if (pos == 1 && wins >= allowedWins)
        pos = rng.between(2, std::min(5, p.runnerCount));
    const double abnormal = p.jump ? 0.12 : 0.04;
    if (rng.chance(abnormal)) {
        static const std::vector<int> codes = {31, 32, 33, 33, 34, 35};
        int code = rng.pick(codes);
        if (!p.jump && code == 31)
            code = 33;
        pos = code;
    }
    if (pos == 1)
        ++wins;
    p.finishPos = pos;
    // Positions 34 and 35 copy the code into the popularity; real places vary by up to three and
    // are clamped to the field.
    p.popularity =
        pos >= 34 ? pos
                  : std::clamp(pos <= 18 ? pos + rng.between(-3, 3) : rng.between(1, p.runnerCount),
                               1, p.runnerCount);

    // Times.
    const double rate = p.jump ? 0.0665 : (p.surfaceCode == "1" ? 0.0593 : 0.0625);
    const int going = p.goingCode[0] - '0';
    const int winnerTenths = static_cast<int>(
        std::lround((p.distance * rate * (1.0 + 0.006 * going) + 0.6 * rng.normal()) * 10));
    const bool ran = pos <= 18 || pos == 32;
    if (pos == 1)
        p.margin = rng.between(0, 8);
    else if (pos <= 18)
        p.margin = std::min(997, rng.between(pos - 1, 3 * (pos - 1) + 5) * (p.jump ? 4 : 1));
    else
        p.margin = 998;
    if (ran) {
        const int t = winnerTenths + (pos == 1 ? 0 : pos <= 18 ? p.margin : rng.between(0, 40));
        p.raceTime = zeroPadded(t / 600, 1) + zeroPadded((t % 600) / 10, 2) + zeroPadded(t % 10, 1);
        const int first = p.distance <= 1400 ? rng.between(330, 355) : rng.between(345, 380);
        p.first3F = zeroPadded(first, 3);
        p.last3F = zeroPadded(p.jump ? rng.between(380, 430) : rng.between(332, 400), 3);
    } else {
        p.raceTime = "0000";
        p.first3F = "000";
        p.last3F = "000";
    }
    if (pos >= 34) {
        p.bodyWeight = 0;
        p.margin = 998;
    }

    // Corners: sprints pass two corners, longer races four, the straight
    // course none.
    int cornersRun = p.jump ? 4 : (p.distance <= 1600 ? 2 : 4);
    if (p.distance == 1000 && p.venueCode == "07")
        cornersRun = 0;
    // Positions 31 and 33 write their code at one of the corners run; corners after it stay "00",
    // earlier ones get positions, and any other position uses 9 so every corner run gets a
    // position.
    int eventCorner = (pos == 31 || pos == 33) ? rng.between(4 - cornersRun, 3) : 9;
    for (int c = 0; c < 4; ++c) {
        std::string code = "00";
        if (c >= 4 - cornersRun && pos < 34) {
            if (c == eventCorner) {
                code = zeroPadded(pos, 2);
            } else if (c < eventCorner) {
                const int base = pos <= 18 ? pos : rng.between(1, p.runnerCount);
                // The spread around the finishing place narrows toward the last corner: (3 - c) /
                // 2 turns a draw of -4 into -6 at the first corner, -2 at the third and 0 at the
                // fourth.
                int at = std::clamp(base + rng.between(-4, 4) * (3 - c) / 2, 1, p.runnerCount);
                if (rng.chance(0.06))
                    at += 40;
                code = zeroPadded(at, 2);
            }
        }
        p.corners[static_cast<size_t>(c)] = code;
    }
    p.straightPos = rng.chance(0.1) || pos >= 34
                        ? " "
                        : std::string(1, static_cast<char>('0' + rng.between(0, 4)));
    p.opponentName = anyHorseName(rng);
    return p;
}

// Fills the statistics counters from the career record already in h.career, each counter at index
// group * 4 + slot and capped at 99.
void HorseBuilder::makeStats(GenRandom& rng, Horse& h, int total, bool turfHorse) {
    h.stats.fill(0);
    auto add = [&](int group, int slot) {
        int& c = h.stats[static_cast<size_t>(group * 4 + slot)];
        c = std::min(99, c + 1);
    };
    // Group 0: the career record.
    for (int s = 0; s < 4; ++s)
        h.stats[static_cast<size_t>(s)] = std::min(99, h.career[static_cast<size_t>(s)]);
    const int style = rng.between(0, 3);
    int slot = 0;
    int left = h.career[0];
    // Each of the total runs is assigned a finishing slot by using up the career counts in order:
    // firsts, then seconds, thirds and others; the sum of the counts equals total.
    for (int k = 0; k < total; ++k) {
        while (left == 0 && slot < 3)
            left = h.career[static_cast<size_t>(++slot)];
        --left;
        // Running style (group 1): the horse's own style most of the time.
        add(1, rng.chance(0.7) ? style : rng.between(0, 3));
        const bool turf = rng.chance(turfHorse ? 0.75 : 0.25);
        // Turf right/left, dirt right/left, straight.
        int course = turf ? (rng.chance(0.6) ? 2 : 3) : (rng.chance(0.6) ? 4 : 5);
        if (turf && rng.chance(0.03))
            course = 6;
        // Groups 2 to 6 are indexed by course and the run's finishing slot; a turf horse runs on
        // turf three times in four, a dirt horse one time in four.
        add(course, slot);
        if (rng.chance(0.2))
            add(turf ? 10 + rng.between(0, 1) : 14 + rng.between(0, 1), slot);
        add((turf ? 20 : 28) + rng.between(0, 7), slot);
    }
}

} // namespace velmar::tools
