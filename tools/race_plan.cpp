/*
 * Maps a venue index and race number to a RacePlan. The switch sets age, class, weight rule and
 * surface through two helper lambdas and marks the test cases at venue 0. A named-race table and
 * venue-specific overrides then refine the plan. Each step overwrites the one before, so the order
 * of the steps decides the final plan. classWins and ratingBase turn a class code into a win count
 * and a rating base.
 */
#include "tools/race_plan.h"

namespace velmar::tools {

RacePlan planFor(int venueIndex, int raceNo) {
    RacePlan p;
    // Only the two-year helper lowers maxDist; older races keep the 9999 default.
    auto twoYear = [&](const char* cls, char surface) {
        p.breedAge = "1";
        p.classCode = cls;
        p.weightRule = "01";
        p.surface = surface;
        p.maxDist = 2000; // two-year-olds do not run the long courses
    };
    auto older = [&](const char* cls, char surface) {
        p.breedAge = "3";
        p.classCode = cls;
        p.weightRule = "03";
        p.surface = surface;
    };
    // Any race number outside 1 to 11, including 12 and anything below 1, takes the default
    // branch.
    switch (raceNo) {
    case 1:
        twoYear("00003", '0');
        break;
    case 2:
        twoYear("00003", '1');
        p.someZeroRatings = venueIndex == 0;
        break;
    case 3:
        older("05000", '0');
        p.withheld = venueIndex == 0;
        break;
    case 4:
        // At venue 0, race 4 is a jump race ('J', breed-and-age "8"); elsewhere it is a two-year
        // race.
        if (venueIndex == 0) {
            p.breedAge = "8";
            p.classCode = "00003";
            p.weightRule = "03";
            p.surface = 'J';
        } else {
            twoYear("00003", '0');
        }
        break;
    case 5:
        twoYear("00001", '1');
        p.noRatings = venueIndex == 0;
        break;
    case 6:
        if (venueIndex == 0)
            older("05000", '1');
        else
            twoYear("00001", '0');
        // Venues 0's races 6, 9 and 10 each give one runner the marks "/", "*" and "-"
        // respectively.
        if (venueIndex == 0)
            p.forcedMark = "/";
        break;
    case 7:
        older("05000", '0');
        p.gapTarget = true;
        break;
    case 8:
        older("05000", '1');
        p.gapTarget = true;
        break;
    case 9:
        twoYear("05000", '1');
        p.minDist = 1400;
        if (venueIndex == 0)
            p.forcedMark = "*";
        break;
    case 10:
        older("16000", '0');
        p.weightRule = "02";
        if (venueIndex == 0)
            p.forcedMark = "-";
        break;
    case 11:
        older("00004", '1');
        p.weightRule = "00";
        break;
    default:
        older("10000", '0');
        p.gapTarget = true;
        break;
    }
    // Named races of the first venues; further venues get generic specials.
    struct Named {
        int venue, raceNo;
        const char* name;
        int edition;
        const char* grade;
        bool jpn;
    };
    static const Named named[] = {
        {0, 9, "ひいらぎ賞", 0, " ", false},
        {0, 10, "中山大障害", 149, "3", false},
        {0, 11, "カペラステークス", 19, "2", true},
        {1, 9, "エリカ賞", 0, " ", false},
        {1, 10, "ギャラクシーステークス", 0, " ", false},
        {1, 11, "阪神ジュベナイルフィリーズ", 78, "0", false},
        {2, 9, "中京２歳ステークス", 5, " ", false},
        {2, 10, "浜松ステークス", 12, " ", false},
        {2, 11, "金鯱賞", 62, "1", false},
        {3, 9, "ホープフルチャレンジ", 0, " ", false},
        {3, 10, "小倉レーシングトロフィー", 0, " ", false},
        {3, 11, "ロイヤルチャレンジカップ", 3, " ", false},
    };
    // The loop does not stop at a match. A later entry with the same venue and race would
    // overwrite an earlier one.
    for (const auto& n : named) {
        if (n.venue != venueIndex || n.raceNo != raceNo)
            continue;
        p.name = n.name;
        p.edition = n.edition;
        p.grade = n.grade;
        p.jpn = n.jpn;
    }
    // Placed after the switch and the table, so it replaces race 10's older() class "16000" and
    // weight rule "02".
    if (venueIndex == 0 && raceNo == 10) {
        // The big steeplechase: its own course, the 大障害 layout.
        p.breedAge = "8";
        p.classCode = "00004";
        p.weightRule = "03";
        p.surface = 'J';
        p.fixedDistance = 4100;
        p.fixedLayout = '4';
    }
    if (venueIndex == 0 && raceNo == 11) {
        p.surface = '0';
        p.maxDist = 1200;
    }
    // Makes this a two-year fillies race at 1600 m. classCode stays "00004" from older().
    if (venueIndex == 1 && raceNo == 11) {
        p.breedAge = "1";
        p.weightRule = "01";
        p.fillies = true;
        p.minDist = 1600;
        p.maxDist = 1600;
    }
    if (venueIndex == 2 && raceNo == 11)
        p.minDist = p.maxDist = 2000;
    // Only venues from index 4 on, races 9 to 11, and only when no table name was set. raceNo - 9
    // indexes 0 to 2.
    if (venueIndex >= 4 && raceNo >= 9 && raceNo <= 11 && p.name.empty()) {
        static const char* generic[] = {"ウインタースプリント", "師走ステークス", "冬至特別"};
        p.name = generic[raceNo - 9];
    }
    return p;
}

// Any code not listed, such as "00004", counts as 4 wins; "10000" gives 2.
int classWins(const std::string& classCode) {
    if (classCode == "00001" || classCode == "00003" || classCode == "00002")
        return 0;
    if (classCode == "05000")
        return 1;
    if (classCode == "10000")
        return 2;
    if (classCode == "16000")
        return 3;
    return 4;
}

// The jump check comes first, so a jump race gets 500 whatever its class. Unlisted codes such as
// "00002" and "00004" get 630.
int ratingBase(const RacePlan& p) {
    if (p.surface == 'J')
        return 500;
    if (p.classCode == "00001" || p.classCode == "00003")
        return 470;
    if (p.classCode == "05000")
        return 520;
    if (p.classCode == "10000")
        return 560;
    if (p.classCode == "16000")
        return 600;
    return 630;
}

} // namespace velmar::tools
