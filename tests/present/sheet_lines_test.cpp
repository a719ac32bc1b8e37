// The title block of the printed sheet.

#include "present/sheet_lines.h"

#include <gtest/gtest.h>

using namespace velmar;
using namespace velmar::present;

TEST(SheetLines, TitlesPatternAndBetPanelColumns) {
    struct Case {
        const char* what;
        int raceNo;
        int32_t m1;
        std::vector<std::string> want;
    };
    // Columns are laid side by side with fixed runs of spaces: 16 after the quinella title, 25
    // after each axis line, 13 after each others line, and 14 before the trifecta title.
    const std::string pad16(16, ' '), pad14(14, ' '), pad25(25, ' '), pad13(13, ' ');
    const std::string titles = "馬連(流し) 計5点" + pad16 + "3連複(流し) 計10点";
    const std::string axis = "　軸⇒3" + pad25 + "　軸⇒3";
    const std::string others = "相手⇒1・5・7・9・2" + pad13 + "相手⇒1・5・7・9・2";
    const Case cases[] = {
        {"no bets", 11, 0, {"T1", "T2", ""}},
        // Before 9R no trifecta: the trailing blanks of the last column go.
        {"8R: two columns", 8, 3, {"T1", "T2", "", "パターン⇒順当", "", titles, axis, others}},
        {"11R: three columns",
         11,
         3,
         {"T1", "T2", "", "パターン⇒順当", "", titles + pad14 + "3連単(1着軸流し) 計20点",
          axis + pad25 + "　軸⇒3", others + pad13 + "相手⇒1・5・7・9・2"}},
    };
    for (const Case& c : cases) {
        engine::Prediction p;
        p.titleText1 = "T1";
        p.titleText2 = "T2";
        p.raceNo = c.raceNo;
        // The first mark is the axis horse, 3 in the bet lines.
        p.markedHorses = {c.m1, 1, 5, 7, 9, 2};
        p.racePattern = engine::RacePattern::FormHolds;
        p.quinellaFlow = p.trifectaFlow = true;
        EXPECT_EQ(printTitleLines(p), c.want) << c.what;
    }
}
