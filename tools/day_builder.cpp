/*
 * Builds a generated race day: up to 39 races spread over venues of at most twelve races each,
 * every race with its course, post time and runners carrying frame, weight, jockey, rating, odds
 * and horse. One generator seeded from the options forks a stream per venue, and each venue stream
 * forks one per race, so every race draws from its own stream. A RunnerSource supplies abilities,
 * sex and age, and horses: for each race abilities is called once, then describe and horse once
 * per runner in horse-number order. generateRaceDay either builds with InventedRunners, where
 * every runner is new, or with the caller's source.
 */
#include "tools/day_builder.h"

#include "data/sjis.h"
#include "tools/gen_calendar.h"
#include "tools/gen_random.h"
#include "tools/generator_tables.h"
#include "tools/horse_builder.h"
#include "tools/race_plan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmar::tools {

using data::sjisLeft;

namespace {

// A day on its own: every runner a new horse.
class InventedRunners final : public RunnerSource {
  public:
    // One standard normal draw per runner; the race and plan are not used.
    std::vector<double> abilities(GenRandom& rng, const Race&, const RacePlan&, int n) override {
        std::vector<double> strength(static_cast<size_t>(n));
        for (auto& s : strength)
            s = rng.normal();
        return strength;
    }
    void describe(GenRandom& rng, const Race& race, const RacePlan& plan, int, Runner& r) override {
        inventSexAndAge(rng, race, plan, r);
    }
    // The one HorseBuilder member serves every race this source is asked for.
    Horse horse(GenRandom& rng, const Race& race, const RacePlan& plan, const Runner& runner,
                double ability, int) override {
        return horses_.make(rng, race, plan, runner, ability);
    }

  private:
    HorseBuilder horses_;
};

class DayBuilder {
  public:
    // source_ is held by reference and must outlive the builder.
    DayBuilder(const GenOptions& o, RunnerSource& source)
        : opt_(o), rng_(o.seed), source_(source) {}

    GeneratedDay build() {
        GeneratedDay day;
        day.date = opt_.date;
        // Venues are the race count rounded up to twelves: 25 races give three venues with 12, 12
        // and 1 races; 39 give 12, 12, 12 and 3.
        const int races = std::clamp(opt_.races, 1, 39);
        const int venues = (races + 11) / 12;
        const std::string weekday = weekdayCodeOf(opt_.date);
        int made = 0;
        for (int v = 0; v < venues; ++v) {
            // Venues repeat from the start of kVenues if the day needs more than the table holds.
            const Venue& venue = kVenues[static_cast<size_t>(v) % kVenues.size()];
            const int count = std::min(12, races - made);
            GenRandom vr = rng_.fork(static_cast<std::uint64_t>(v) + 1);
            // One rail letter per venue, '0' plus a draw between 0 and 6, shared by all its races
            // with surface "1"; every other race gets '0'.
            const char railTurf = static_cast<char>('0' + vr.between(0, 6));
            const char railDirt = '0';
            for (int r = 1; r <= count; ++r) {
                GenRandom rr = vr.fork(static_cast<std::uint64_t>(r));
                Race race = makeRace(rr, v, venue, r, weekday);
                // Set after makeRace because it depends on the surface makeRace chose.
                race.railCode =
                    race.surfaceCode == "1" ? std::string(1, railTurf) : std::string(1, railDirt);
                day.races.push_back(std::move(race));
                // made lets the last venue take only the races left over.
                ++made;
            }
        }
        return day;
    }

  private:
    Race makeRace(GenRandom& rng, int v, const Venue& venue, int raceNo,
                  const std::string& weekday) {
        const RacePlan plan = planFor(v, raceNo);
        Race race;
        race.venueCode = venue.code;
        // Meeting numbers wrap within 1 to 6: a venue at meeting 5 with a shift of 3 gives 1 + (4
        // + 3) % 6 = 2.
        race.meetingNo = 1 + (venue.meetingNo - 1 + opt_.meetingShift) % 6;
        race.meetingDay = opt_.meetingDay;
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
        // A plan with a fixed distance keeps its own surface and layout; otherwise pickCourse
        // chooses one at the venue within the plan's distance range.
        Course course = plan.fixedDistance
                            ? Course{plan.surface, plan.fixedDistance, plan.fixedLayout}
                            : pickCourse(rng, venue, plan.surface, plan.minDist, plan.maxDist);
        // Any surface letter other than '0' becomes "1".
        race.surfaceCode = course.surface == '0' ? "0" : "1";
        // A 1000 m course at venue "07" takes turn '2' instead of the venue's own turn.
        race.turnCode =
            std::string(1, course.distance == 1000 && venue.code == "07" ? '2' : venue.turn);
        race.courseLayoutCode = std::string(1, course.layout);
        race.distance = course.distance;
        race.withheld = plan.withheld;
        // The first race at venue 0 is at 9:50, each race 32 minutes later and each venue 10
        // minutes on: race 12 at venue 1 is 590 + 352 + 10 = 952 minutes, "15:52".
        const int minutes = 9 * 60 + 50 + (raceNo - 1) * 32 + v * 10;
        race.postTime = zeroPadded(minutes / 60, 2) + ":" + zeroPadded(minutes % 60, 2);
        race.fillerSeed = rng.next();

        // A runner count in the options wins, clamped to 1..18; otherwise a gap-target plan draws
        // 14 to 18, others 8 to 10 plus 0 to 8.
        int n = opt_.runners > 0 ? std::clamp(opt_.runners, 1, 18)
                                 : (plan.gapTarget ? rng.between(14, 18)
                                                   : rng.between(8, 10) + rng.between(0, 8));
        makeRunners(rng, race, plan, n);
        return race;
    }

    void makeRunners(GenRandom& rng, Race& race, const RacePlan& plan, int n) {
        const bool twoYear = plan.breedAge == "1";
        // One draw per race decides whether all its odds are padded with blanks or zeros.
        const bool blankPaddedOdds = rng.chance(0.3);
        // strength is indexed up to n - 1 below, so the source must return at least n values.
        const std::vector<double> strength = source_.abilities(rng, race, plan, n);

        // Frames: n <= 8 one horse per frame; otherwise the outer frames take
        // the extra horses, as the draw does.
        std::vector<int> perFrame(8, n / 8);
        // The n % 8 extra horses go to the highest frames: 14 runners give {1,1,2,2,2,2,2,2}, and
        // 5 runners fill frames 4 to 8.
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
                // Each runner's share is q over the sum of all q, and odds are 0.8 over that
                // share: ten runners with equal strength and no noise each get 8.0, key 80.
                q[static_cast<size_t>(i)] =
                    std::exp(0.95 * (strength[static_cast<size_t>(i)] + 0.5 * rng.normal()));
                sum += q[static_cast<size_t>(i)];
            }
            for (int i = 0; i < n; ++i) {
                double odds = 0.8 / (q[static_cast<size_t>(i)] / sum);
                // Keys are tenths of the odds, kept between 11 and 9999 so they fit four digits.
                oddsKey[static_cast<size_t>(i)] =
                    std::clamp(static_cast<int>(std::lround(odds * 10)), 11, 9999);
            }
        }
        std::vector<int> rating(static_cast<size_t>(n), 0);
        if (!plan.noRatings) {
            // Ratings centre on the plan's base, 45 points per unit of ability plus noise, within
            // 300 to 850; a noRatings plan leaves all at 0.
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
            // Keys have at most four digits, so every string is five characters: 80 becomes
            // "00080" or "   80".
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
            // describe comes first because the weight below depends on the sex code it sets.
            source_.describe(rng, race, plan, i, r);
            // Weight rule "02" draws 500 to 590 in steps of 5; otherwise sex "1" carries 10 to 20
            // less than other runners for its kind of race.
            if (plan.weightRule == "02")
                r.weightCarried = rng.between(100, 118) * 5;
            else if (twoYear)
                r.weightCarried = r.sexCode == "1" ? 540 : 550;
            else if (race.jump)
                r.weightCarried = r.sexCode == "1" ? 590 : 600;
            else
                r.weightCarried = r.sexCode == "1" ? 550 : 570;
            // Drawn per runner, so one jockey can appear more than once in a race.
            const Person& j = rng.pick(kJockeys);
            r.jockeyName = j.full;
            r.jockeyShortName = j.shortName;
            r.rating = rating[static_cast<size_t>(i)];
            r.winOdds = odds[static_cast<size_t>(i)];
            r.oddsTenths = oddsKey[static_cast<size_t>(i)];
            // The horse is made last so the source sees the runner with every other field set.
            r.horse = source_.horse(rng, race, plan, r, strength[static_cast<size_t>(i)], i);
            race.runners.push_back(std::move(r));
        }
    }

    // A field of 14 or more with a rated favourite between 53.0 and 67.0 at
    // odds of 3.0 or more, and a well-rated runner that the odds neglect.
    static void makeGapHorse(GenRandom& rng, std::vector<int>& rating, std::vector<int>& oddsKey) {
        const int n = static_cast<int>(rating.size());
        // Unrated runners become 450 before the shift so the search for the top rating treats them
        // as mid-field.
        for (auto& r : rating)
            if (r == 0)
                r = 450;
        int top = *std::max_element(rating.begin(), rating.end());
        int shift = 0;
        // The shift brings the top rating to 540..660: a top of 500 moves to 540..600, a top of
        // 700 to 600..660; the clamp keeps every rating within 100 to 999.
        if (top < 540)
            shift = 540 - top + rng.between(0, 60);
        else if (top > 660)
            shift = 660 - top - rng.between(0, 60);
        for (auto& r : rating)
            r = std::clamp(r + shift, 100, 999);
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        // Highest rating first; the stable sort keeps tied runners in horse order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return rating[static_cast<size_t>(a)] > rating[static_cast<size_t>(b)];
        });
        // Distinct top ratings keep the ranks plain.
        for (size_t k = 1; k < 3; ++k)
            if (rating[static_cast<size_t>(order[k])] >= rating[static_cast<size_t>(order[k - 1])])
                rating[static_cast<size_t>(order[k])] =
                    rating[static_cast<size_t>(order[k - 1])] - 1;
        int& bestKey = oddsKey[static_cast<size_t>(order[0])];
        // A favourite shorter than 3.0 is redrawn at 3.0 to 5.5.
        if (bestKey < 30)
            bestKey = rng.between(30, 55);
        // The second-rated runner drifts behind at least seven others.
        const int gap = order[1];
        std::vector<int> others;
        for (int i = 0; i < n; ++i)
            if (i != gap)
                others.push_back(oddsKey[static_cast<size_t>(i)]);
        std::sort(others.begin(), others.end());
        // With n >= 14 the index is 6, the seventh-shortest of the others' keys; adding 5 to 80
        // puts at least seven runners ahead of the second-rated one.
        oddsKey[static_cast<size_t>(gap)] = std::min(
            9999, others[static_cast<size_t>(std::min<int>(6, n - 2))] + rng.between(5, 80));
    }

    GenOptions opt_;
    GenRandom rng_;
    RunnerSource& source_;
};

} // namespace

void inventSexAndAge(GenRandom& rng, const Race& race, const RacePlan& plan, Runner& r) {
    const bool twoYear = plan.breedAge == "1";
    // Fillies plans always give "1"; otherwise 40% "1", then "0" for two-year races or 85% of the
    // rest, else "2"; the 0.85 draw is only taken outside two-year races.
    r.sexCode =
        plan.fillies ? "1" : (rng.chance(0.4) ? "1" : (twoYear || rng.chance(0.85) ? "0" : "2"));
    // Two-year races give age 2, jump races 3 to 8 and the rest 3 to 6.
    r.age = twoYear ? 2 : (race.jump ? rng.between(3, 8) : rng.between(3, 6));
}

GeneratedDay generateRaceDay(const GenOptions& options) {
    // The invented source lives only for this one build.
    InventedRunners invented;
    return DayBuilder(options, invented).build();
}

GeneratedDay generateRaceDay(const GenOptions& options, RunnerSource& source) {
    return DayBuilder(options, source).build();
}

} // namespace velmar::tools
