// A race of fewer than six runners leaves the last marks at 0: every output
// built from the marks (ticket lists, bet panel, bet text, bet file) counts
// only the tickets it lists, and no ticket names horse 0.

#include "bets/bet_file.h"
#include "bets/bet_text.h"
#include "present/bet_panel.h"

#include "bets_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmar::bets {
namespace {

using test::predictionOf;

struct ShortFieldCase {
    const char* name;
    std::array<int32_t, 6> marks;
    int pattern;
    bool quinellaFlow, trifectaFlow;
    int runners;
    // Tickets in list order as horse numbers ("3-1-2"), blank-separated.
    const char* quinella;
    const char* trio;
    const char* trifecta;
    // Bet panel: the three titles, then the quinella group's two lines.
    std::array<std::string, 5> panel;
    std::vector<std::string> betText; // at 11R: quinella and trifecta
};

// Google Test calls this to print a parameter in failure messages and test listings, so a failing
// case shows its name instead of the struct's raw bytes.
void PrintTo(const ShortFieldCase& c, std::ostream* os) {
    *os << c.name;
}

// "3-1-2 3-1-4" -> {"030102", "030104"}; a quinella code ends in "00".
std::vector<std::string> codesOf(const std::string& tickets, bool quinella) {
    // Each blank-separated ticket is split on '-', and each horse number gets a leading zero if it
    // has one digit. Quinella codes then get "00" so every code has six characters: "1-3" as a
    // quinella gives "01"+"03"+"00" = "010300". An empty string gives an empty vector, which is
    // what two_boxes expects for trio and trifecta.
    std::vector<std::string> codes;
    std::istringstream in(tickets);
    std::string ticket;
    while (in >> ticket) {
        std::string code;
        std::istringstream horses(ticket);
        std::string horse;
        while (std::getline(horses, horse, '-'))
            code += (horse.size() < 2 ? "0" : "") + horse;
        codes.push_back(quinella ? code + "00" : code);
    }
    return codes;
}

class ShortField : public ::testing::TestWithParam<ShortFieldCase> {};

TEST_P(ShortField, EveryOutputListsOnlyTicketsOfRunningHorses) {
    const ShortFieldCase& c = GetParam();
    const engine::Prediction p =
        predictionOf(10, 11, c.marks, c.pattern, c.quinellaFlow, c.trifectaFlow, c.runners);
    const engine::TicketLists& t = p.tickets;
    // Vector equality checks the order as well as the count, so the engine must list the tickets
    // in exactly the case's order.
    EXPECT_EQ(t.quinella, codesOf(c.quinella, true));
    EXPECT_EQ(t.trio, codesOf(c.trio, false));
    EXPECT_EQ(t.trifecta, codesOf(c.trifecta, false));

    const present::BetPanel panel = present::betPanel(p);
    // The panel is shown even in two_boxes, where trio and trifecta have 0 tickets.
    EXPECT_TRUE(panel.shown);
    // The five strings are compared as one array, so a failure prints all of them together.
    EXPECT_EQ(
        (std::array<std::string, 5>{panel.quinella.title, panel.trio.title, panel.trifecta.title,
                                    panel.quinella.line1, panel.quinella.line2}),
        c.panel);

    // Judging by the expected lines, each group is a "[...] 計N点" title, its tickets at most six
    // per line, and an empty line between groups. In five_formations, 7 quinella tickets give one
    // line of 6 and one line of 1.
    EXPECT_EQ(betText(p, {}).lines, c.betText);

    // The bet file: quinella (3), trio (6) and trifecta (7) lines of 東京11R.
    std::vector<std::string> file;
    // The expected file is built from the engine's own ticket lists: every quinella line, then
    // trio, then trifecta. So the bet file must carry exactly those tickets in that order, and a
    // file line for horse 0 would break the equality. The prefix repeats the "04", "20090607" and
    // 11 given to raceLine below.
    for (const auto& [type, codes] :
         {std::pair{'3', &t.quinella}, {'6', &t.trio}, {'7', &t.trifecta}})
        for (const std::string& code : *codes)
            file.push_back(std::string("042009060711") + type + code);
    // runners is passed here too, so the day's race line agrees with the prediction.
    const data::RaceDay day = test::dayOf({test::raceLine("04", 11, "20090607", c.runners)});
    std::vector<std::string> lines;
    appendBetLines(lines, day, 0, p, false, false);
    EXPECT_EQ(lines, file);
}

// In five_flows, axis 3 pairs with each of 1, 2, 4 and 5 for 4 quinellas. Trio takes two of those
// four, C(4,2) = 6. Trifecta puts 3 first and an ordered pair of the four next, 4*3 = 12. In
// five_formations, axis 3 gives those 4 quinellas and axis 1 adds 1-2, 1-4 and 1-5 for 7. Trifecta
// adds 1 first, again 4*3, for 24. The name generator makes each case's name its test name suffix.
INSTANTIATE_TEST_SUITE_P(
    Runners, ShortField,
    ::testing::Values(
        // Five runners, flows: 4 of 5 quinella, 6 of 10 trio, 12 of 20 trifecta.
        ShortFieldCase{"five_flows",
                       {3, 1, 2, 4, 5, 0},
                       2,
                       true,
                       true,
                       5,
                       "1-3 2-3 3-4 3-5",
                       "1-2-3 1-3-4 1-3-5 2-3-4 2-3-5 3-4-5",
                       "3-1-2 3-1-4 3-1-5 3-2-1 3-2-4 3-2-5 3-4-1 3-4-2 3-4-5 3-5-1 3-5-2 3-5-4",
                       {"馬連(流し) 計4点", "3連複(流し) 計6点", "3連単(1着軸流し) 計12点",
                        " 軸　⇒3", "相手⇒1・2・4・5"},
                       {"[馬連] 計4点", " 1- 3   2- 3   3- 4   3- 5", "", "[3連単] 計12点",
                        " 3- 1- 2   3- 1- 4   3- 1- 5   3- 2- 1   3- 2- 4   3- 2- 5",
                        " 3- 4- 1   3- 4- 2   3- 4- 5   3- 5- 1   3- 5- 2   3- 5- 4"}},
        // Five runners, formations: (1,6) and (2,6) go; trio 16 - 7; trifecta 40 - 16.
        ShortFieldCase{"five_formations",
                       {3, 1, 2, 4, 5, 0},
                       4,
                       false,
                       false,
                       5,
                       "1-3 2-3 3-4 3-5 1-2 1-4 1-5",
                       "1-2-3 1-3-4 1-3-5 2-3-4 2-3-5 3-4-5 1-2-4 1-2-5 1-4-5",
                       "3-1-2 3-1-4 3-1-5 3-2-1 3-2-4 3-2-5 3-4-1 3-4-2 3-4-5 3-5-1 3-5-2 3-5-4 "
                       "1-3-2 1-3-4 1-3-5 1-2-3 1-2-4 1-2-5 1-4-3 1-4-2 1-4-5 1-5-3 1-5-2 1-5-4",
                       {"馬連(ﾌｫｰﾒｰｼｮﾝ) 計7点", "3連複(ﾌｫｰﾒｰｼｮﾝ) 計9点", "3連単(ﾌｫｰﾒｰｼｮﾝ) 計24点",
                        " 軸　⇒3・1", "相手⇒3・1・2・4・5"},
                       {"[馬連] 計7点", " 1- 3   2- 3   3- 4   3- 5   1- 2   1- 4", " 1- 5", "",
                        "[3連単] 計24点",
                        " 3- 1- 2   3- 1- 4   3- 1- 5   3- 2- 1   3- 2- 4   3- 2- 5",
                        " 3- 4- 1   3- 4- 2   3- 4- 5   3- 5- 1   3- 5- 2   3- 5- 4",
                        " 1- 3- 2   1- 3- 4   1- 3- 5   1- 2- 3   1- 2- 4   1- 2- 5",
                        " 1- 4- 3   1- 4- 2   1- 4- 5   1- 5- 3   1- 5- 2   1- 5- 4"}},
        // Three runners, boxes: 3 quinella, 1 trio, 6 trifecta.
        ShortFieldCase{"three_boxes",
                       {2, 1, 3, 0, 0, 0},
                       1,
                       false,
                       false,
                       3,
                       "1-2 2-3 1-3",
                       "1-2-3",
                       "2-1-3 2-3-1 1-2-3 3-2-1 1-3-2 3-1-2",
                       {"馬連(ボックス) 計3点", "3連複(ボックス) 計1点", "3連単(ボックス) 計6点",
                        "2－1－3", ""},
                       {"[馬連] 計3点", " 1- 2   2- 3   1- 3", "", "[3連単] 計6点",
                        " 2- 1- 3   2- 3- 1   1- 2- 3   3- 2- 1   1- 3- 2   3- 1- 2"}},
        // Two runners: one quinella, nothing else.
        ShortFieldCase{
            "two_boxes",
            {2, 1, 0, 0, 0, 0},
            1,
            false,
            false,
            2,
            "1-2",
            "",
            "",
            {"馬連(ボックス) 計1点", "3連複(ボックス) 計0点", "3連単(ボックス) 計0点", "2－1", ""},
            {"[馬連] 計1点", " 1- 2", "", "[3連単] 計0点"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velmar::bets
