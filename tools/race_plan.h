#pragma once
// The day's program: what each race number of a venue is (age, class, weight
// rule, surface, named races), and which races carry the cases a test day
// needs (gap horses, missing ratings, a withheld race, odds marks).

#include <string>

namespace velmar::tools {

struct RacePlan {
    std::string breedAge; // breed-and-age code
    std::string classCode;
    std::string weightRule;
    char surface = '0';
    int minDist = 0, maxDist = 9999;
    std::string name;
    int edition = 0;
    std::string grade = " ";
    bool jpn = false;
    bool fillies = false;
    int fixedDistance = 0; // with fixedLayout, a course not in the catalogue
    char fixedLayout = '0';
    bool gapTarget = false; // 14+ runners built so that a gap horse occurs
    bool noRatings = false;
    bool someZeroRatings = false;
    bool withheld = false;
    std::string forcedMark; // "/", "*" or "-" given to one runner
};

// The plan of race `raceNo` (1..12) at the day's venue number `venueIndex`
// (0 for the first venue).
RacePlan planFor(int venueIndex, int raceNo);

// Wins a horse of the class has had at most (the class it runs in).
int classWins(const std::string& classCode);

// Rating base (tenths) by class: the better the class, the higher the ratings.
int ratingBase(const RacePlan& p);

} // namespace velmar::tools
