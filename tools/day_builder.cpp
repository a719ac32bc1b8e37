#include "tools/day_builder.h"

#include "data/sjis.h"
#include "tools/gen_calendar.h"
#include "tools/gen_random.h"
#include "tools/generator_tables.h"
#include "tools/race_plan.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace velmar::tools {

using data::sjisLeft;
using data::sjisWidth;

namespace {

class DayBuilder {
  public:
    explicit DayBuilder(const GenOptions& o) : opt_(o), rng_(o.seed) {}

    GeneratedDay build() {
        GeneratedDay day;
        day.date = opt_.date;
        const int races = std::clamp(opt_.races, 1, 39);
        const int venues = (races + 11) / 12;
        const std::string weekday = weekdayCodeOf(opt_.date);
        int made = 0;
        for (int v = 0; v < venues; ++v) {
            const Venue& venue = kVenues[static_cast<size_t>(v) % kVenues.size()];
            const int count = std::min(12, races - made);
            GenRandom vr = rng_.fork(static_cast<std::uint64_t>(v) + 1);
            const char railTurf = static_cast<char>('0' + vr.between(0, 6));
            const char railDirt = '0';
            for (int r = 1; r <= count; ++r) {
                GenRandom rr = vr.fork(static_cast<std::uint64_t>(r));
                Race race = makeRace(rr, v, venue, r, weekday);
                race.railCode =
                    race.surfaceCode == "1" ? std::string(1, railTurf) : std::string(1, railDirt);
                day.races.push_back(std::move(race));
                ++made;
            }
        }
        return day;
    }

  private:
    std::string uniqueHorseName(GenRandom& rng) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            std::string name = rng.pick(kNamePrefixes) + rng.pick(kNameSuffixes);
            if (sjisWidth(name) > 18 || usedNames_.count(name))
                continue;
            usedNames_.insert(name);
            return name;
        }
        // Pools exhausted: number the name with a katakana digit word.
        static const char* tails[] = {"ワン", "ツー", "スリー", "フォー", "ファイブ"};
        std::string base = rng.pick(kNameSuffixes);
        for (int i = 0;; ++i) {
            std::string name = base + tails[i % 5] + (i >= 5 ? rng.pick(kNameSuffixes) : "");
            name = sjisLeft(name, 18);
            if (!usedNames_.count(name)) {
                usedNames_.insert(name);
                return name;
            }
        }
    }

    std::string anyHorseName(GenRandom& rng) {
        std::string name = rng.pick(kNamePrefixes) + rng.pick(kNameSuffixes);
        return sjisLeft(name, 18);
    }

    Race makeRace(GenRandom& rng, int v, const Venue& venue, int raceNo,
                  const std::string& weekday) {
        const RacePlan plan = planFor(v, raceNo);
        Race race;
        race.venueCode = venue.code;
        race.meetingNo = venue.meetingNo;
        race.meetingDay = 4;
        race.raceNo = raceNo;
        race.date = opt_.date;
        race.weekdayCode = weekday;
        race.jump = plan.surface == 'J';
        race.editionNo = plan.edition;
        race.raceName = sjisLeft(plan.name, 30);
        race.gradeCode = plan.grade;
        race.jpnFlag = plan.jpn;
        race.weightRuleCode = plan.weightRule;
        // "03" (牝) only where the field is all fillies.
        static const std::vector<std::string> conditions = {"  ", "  ", "04", "13", "29"};
        static const std::vector<std::string> designations = {"  ", "01", "02", "03", "04"};
        race.conditionCode = plan.fillies ? "03" : rng.pick(conditions);
        race.designationCode = rng.pick(designations);
        race.breedAgeCode = plan.breedAge;
        race.classCode = plan.classCode;
        Course course = plan.fixedDistance
                            ? Course{plan.surface, plan.fixedDistance, plan.fixedLayout}
                            : pickCourse(rng, venue, plan.surface, plan.minDist, plan.maxDist);
        race.surfaceCode = course.surface == '0' ? "0" : "1";
        race.turnCode =
            std::string(1, course.distance == 1000 && venue.code == "07" ? '2' : venue.turn);
        race.courseLayoutCode = std::string(1, course.layout);
        race.distance = course.distance;
        race.withheld = plan.withheld;
        const int minutes = 9 * 60 + 50 + (raceNo - 1) * 32 + v * 10;
        race.postTime = zeroPadded(minutes / 60, 2) + ":" + zeroPadded(minutes % 60, 2);
        race.fillerSeed = rng.next();

        int n = opt_.runners > 0 ? std::clamp(opt_.runners, 1, 18)
                                 : (plan.gapTarget ? rng.between(14, 18)
                                                   : rng.between(8, 10) + rng.between(0, 8));
        makeRunners(rng, race, plan, n);
        return race;
    }

    void makeRunners(GenRandom& rng, Race& race, const RacePlan& plan, int n) {
        const bool twoYear = plan.breedAge == "1";
        const bool blankPaddedOdds = rng.chance(0.3);
        std::vector<double> strength(static_cast<size_t>(n));
        for (auto& s : strength)
            s = rng.normal();

        // Frames: n <= 8 one horse per frame; otherwise the outer frames take
        // the extra horses, as the draw does.
        std::vector<int> perFrame(8, n / 8);
        for (int i = 0; i < n % 8; ++i)
            perFrame[static_cast<size_t>(7 - i)] += 1;
        std::vector<int> frameOf;
        for (int f = 0; f < 8; ++f)
            for (int k = 0; k < perFrame[static_cast<size_t>(f)]; ++k)
                frameOf.push_back(f + 1);

        std::vector<int> oddsKey(static_cast<size_t>(n));
        {
            std::vector<double> q(static_cast<size_t>(n));
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                q[static_cast<size_t>(i)] =
                    std::exp(0.95 * (strength[static_cast<size_t>(i)] + 0.5 * rng.normal()));
                sum += q[static_cast<size_t>(i)];
            }
            for (int i = 0; i < n; ++i) {
                double odds = 0.8 / (q[static_cast<size_t>(i)] / sum);
                oddsKey[static_cast<size_t>(i)] =
                    std::clamp(static_cast<int>(std::lround(odds * 10)), 11, 9999);
            }
        }
        std::vector<int> rating(static_cast<size_t>(n), 0);
        if (!plan.noRatings) {
            const int base = ratingBase(plan);
            for (int i = 0; i < n; ++i)
                rating[static_cast<size_t>(i)] = std::clamp(
                    static_cast<int>(std::lround(base + 45 * strength[static_cast<size_t>(i)] +
                                                 15 * rng.normal())),
                    300, 850);
        }
        if (plan.someZeroRatings)
            for (int k = 0; k < 3 && k < n; ++k)
                rating[static_cast<size_t>(rng.between(0, n - 1))] = 0;
        if (plan.gapTarget && n >= 14)
            makeGapHorse(rng, rating, oddsKey);

        std::vector<std::string> odds(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            std::string digits = std::to_string(oddsKey[static_cast<size_t>(i)]);
            odds[static_cast<size_t>(i)] =
                std::string(5 - digits.size(), blankPaddedOdds ? ' ' : '0') + digits;
        }
        std::string mark = plan.forcedMark;
        if (mark.empty() && !plan.gapTarget && rng.chance(0.15))
            mark = "/";
        if (!mark.empty())
            odds[static_cast<size_t>(rng.between(0, n - 1))] = "    " + mark;

        for (int i = 0; i < n; ++i) {
            Runner r;
            r.horseNo = i + 1;
            r.frameNo = frameOf[static_cast<size_t>(i)];
            r.sexCode = plan.fillies
                            ? "1"
                            : (rng.chance(0.4) ? "1" : (twoYear || rng.chance(0.85) ? "0" : "2"));
            r.age = twoYear ? 2 : (race.jump ? rng.between(3, 8) : rng.between(3, 6));
            if (plan.weightRule == "02")
                r.weightCarried = rng.between(100, 118) * 5;
            else if (twoYear)
                r.weightCarried = r.sexCode == "1" ? 540 : 550;
            else if (race.jump)
                r.weightCarried = r.sexCode == "1" ? 590 : 600;
            else
                r.weightCarried = r.sexCode == "1" ? 550 : 570;
            const Person& j = rng.pick(kJockeys);
            r.jockeyName = j.full;
            r.jockeyShortName = j.shortName;
            r.rating = rating[static_cast<size_t>(i)];
            r.winOdds = odds[static_cast<size_t>(i)];
            r.horse = makeHorse(rng, race, plan, r, strength[static_cast<size_t>(i)]);
            race.runners.push_back(std::move(r));
        }
    }

    // A field of 14 or more with a rated favourite between 53.0 and 67.0 at
    // odds of 3.0 or more, and a well-rated runner that the odds neglect.
    static void makeGapHorse(GenRandom& rng, std::vector<int>& rating, std::vector<int>& oddsKey) {
        const int n = static_cast<int>(rating.size());
        for (auto& r : rating)
            if (r == 0)
                r = 450;
        int top = *std::max_element(rating.begin(), rating.end());
        int shift = 0;
        if (top < 540)
            shift = 540 - top + rng.between(0, 60);
        else if (top > 660)
            shift = 660 - top - rng.between(0, 60);
        for (auto& r : rating)
            r = std::clamp(r + shift, 100, 999);
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rating[static_cast<size_t>(a)] > rating[static_cast<size_t>(b)];
        });
        // Distinct top ratings keep the ranks plain.
        for (size_t k = 1; k < 3; ++k)
            if (rating[static_cast<size_t>(order[k])] >= rating[static_cast<size_t>(order[k - 1])])
                rating[static_cast<size_t>(order[k])] =
                    rating[static_cast<size_t>(order[k - 1])] - 1;
        int& bestKey = oddsKey[static_cast<size_t>(order[0])];
        if (bestKey < 30)
            bestKey = rng.between(30, 55);
        // The second-rated runner drifts behind at least seven others.
        const int gap = order[1];
        std::vector<int> others;
        for (int i = 0; i < n; ++i)
            if (i != gap)
                others.push_back(oddsKey[static_cast<size_t>(i)]);
        std::sort(others.begin(), others.end());
        oddsKey[static_cast<size_t>(gap)] = std::min(
            9999, others[static_cast<size_t>(std::min<int>(6, n - 2))] + rng.between(5, 80));
    }

    Horse makeHorse(GenRandom& rng, const Race& race, const RacePlan& plan, const Runner& runner,
                    double strength) {
        Horse h;
        const bool twoYear = plan.breedAge == "1";
        const int birthYear = digitsOf(race.date, 0, 4) - runner.age;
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
        const bool east = race.venueCode == "05" || race.venueCode == "04" ||
                          race.venueCode == "06" || race.venueCode == "07";
        h.trainerCentreCode = rng.chance(0.8) ? (east ? (rng.chance(0.5) ? "51" : "52") : "50")
                                              : (east ? "50" : "51");

        int pastCount;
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
        long day = dayNumber(race.date);
        const long earliest = twoYear ? daysFromCivil(digitsOf(race.date, 0, 4), 6, 1) : 0;
        for (int k = 0; k < pastCount; ++k) {
            day -= 7L * rng.between(2, 6) + (rng.chance(0.5) ? 1 : 0);
            if (twoYear && day < earliest)
                break;
            GeneratedPastRace p = makePastRace(rng, race, plan, runner, h, strength, dateOf(day),
                                               k == pastCount - 1, wins, allowedWins);
            h.pastRaces.push_back(std::move(p));
        }

        // Career: the past races shown plus earlier ones.
        const int extra = twoYear ? 0 : (race.jump ? rng.between(5, 25) : rng.between(0, 20));
        int total = static_cast<int>(h.pastRaces.size()) + extra;
        int firsts = std::max(wins, std::min(allowedWins, total));
        if (plan.classCode == "00004")
            firsts = std::min(total, std::max(firsts, rng.between(3, 6)));
        total = std::max(total, firsts);
        int rest = total - firsts;
        int seconds = rest ? rng.between(0, std::min(rest, 4)) : 0;
        rest -= seconds;
        int thirds = rest ? rng.between(0, std::min(rest, 4)) : 0;
        rest -= thirds;
        h.career = {firsts, seconds, thirds, rest};

        // Prize money in yen; the main prize counts the wins.
        const long long perWin = plan.classCode == "00004" ? 30000000LL : 7000000LL;
        h.mainPrize = firsts * perWin + seconds * (perWin / 4) + rng.between(0, 99) * 10000LL;
        h.prizeA = h.mainPrize + thirds * (perWin / 8);
        h.prizeB = rng.between(0, 400) * 10000LL + rng.between(0, 9999);
        if (total == 0)
            h.mainPrize = h.prizeA = h.prizeB = 0;
        makeStats(rng, h, total, race.surfaceCode == "1");
        return h;
    }

    GeneratedPastRace makePastRace(GenRandom& rng, const Race& race, const RacePlan& plan,
                                   const Runner& runner, const Horse& horse, double strength,
                                   const std::string& date, bool oldest, int& wins,
                                   int allowedWins) {
        GeneratedPastRace p;
        const bool twoYear = plan.breedAge == "1";
        // Venue: mostly central; horses from local racing start there.
        const Venue* venue = nullptr;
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
        p.jump = race.jump && rng.chance(0.75);
        char surface = p.jump ? 'J'
                              : (rng.chance(0.7) ? race.surfaceCode[0]
                                                 : (race.surfaceCode == "1" ? '0' : '1'));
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
        if (twoYear)
            p.classCode = oldest ? "00001" : (wins == 0 ? "00003" : plan.classCode);
        else if (plan.classCode == "00001")
            p.classCode = "00003";
        else if (rng.chance(0.2) && plan.classCode != "00003")
            p.classCode = "05000";
        if (p.jump)
            p.classCode = plan.classCode == "00004" ? "00004" : "00003";
        p.gradeCode = " ";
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
        p.weightRuleCode =
            twoYear ? "01" : (rng.chance(0.2) ? "02" : (rng.chance(0.5) ? "03" : "00"));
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
        int pos = std::clamp(static_cast<int>(std::lround(p.runnerCount * (0.45 - 0.2 * strength) +
                                                          2.5 * rng.normal())),
                             1, p.runnerCount);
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
        p.popularity = pos >= 34 ? pos
                                 : std::clamp(pos <= 18 ? pos + rng.between(-3, 3)
                                                        : rng.between(1, p.runnerCount),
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
            p.raceTime =
                zeroPadded(t / 600, 1) + zeroPadded((t % 600) / 10, 2) + zeroPadded(t % 10, 1);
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
        int eventCorner = (pos == 31 || pos == 33) ? rng.between(4 - cornersRun, 3) : 9;
        for (int c = 0; c < 4; ++c) {
            std::string code = "00";
            if (c >= 4 - cornersRun && pos < 34) {
                if (c == eventCorner) {
                    code = zeroPadded(pos, 2);
                } else if (c < eventCorner) {
                    const int base = pos <= 18 ? pos : rng.between(1, p.runnerCount);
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

    static void makeStats(GenRandom& rng, Horse& h, int total, bool turfHorse) {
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
            add(course, slot);
            if (rng.chance(0.2))
                add(turf ? 10 + rng.between(0, 1) : 14 + rng.between(0, 1), slot);
            add((turf ? 20 : 28) + rng.between(0, 7), slot);
        }
    }

    GenOptions opt_;
    GenRandom rng_;
    std::set<std::string> usedNames_;
    int horseSerial_ = 10000;
};

} // namespace

GeneratedDay generateRaceDay(const GenOptions& options) {
    return DayBuilder(options).build();
}

} // namespace velmar::tools
