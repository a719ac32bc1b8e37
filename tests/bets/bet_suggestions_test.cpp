// Ticket lists of the bet suggestions.

#include "engine/bet_suggestions.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace velmar::engine {
namespace {

using Marks = std::array<int, 6>;

// With marks 1..6 a horse number is its mark position, so the expected codes
// can be written as the position triples of the ticket order ("123" -> 010203).
std::vector<std::string> positionCodes(const std::string& positions, bool quinella) {
    // Each position digit becomes two digits with a leading zero, and quinella codes gain "00" to
    // reach six characters: "12" → "010200", "231" → "020301".
    std::vector<std::string> out;
    std::istringstream in(positions);
    std::string p;
    // Tokens are split on whitespace, so each space-separated group is one ticket.
    while (in >> p) {
        std::string code;
        for (char c : p)
            code += std::string("0") + c;
        if (quinella)
            code += "00";
        out.push_back(code);
    }
    return out;
}

// Expected lists by position: a flow pairs position 1 with 2 to 6 (5 quinella, 10 trio, 20
// trifecta), a formation puts 1 or 2 first (9, 16, 40), and a box uses positions 1 to 4 only (6,
// 4, 24).
const char* const kQuinellaFlow = "12 13 14 15 16";
const char* const kQuinellaFormation = "12 13 14 15 16 23 24 25 26";
const char* const kQuinellaBox = "12 13 14 23 24 34";
const char* const kTrioFormation =
    "123 124 125 126 134 135 136 145 146 156 234 235 236 245 246 256";
const char* const kTrioFlow = "123 124 125 126 134 135 136 145 146 156";
const char* const kTrioBox = "123 124 134 234";
const char* const kTrifectaFlow = "123 124 125 126 132 134 135 136 142 143 145 146 152 153 154 "
                                  "156 162 163 164 165";
const char* const kTrifectaFormation =
    "123 124 125 126 132 134 135 136 142 143 145 146 152 153 154 156 162 163 164 165 "
    "213 214 215 216 231 234 235 236 241 243 245 246 251 253 254 256 261 263 264 265";
// The trifecta box is grouped by where position 1 stands: first, second, third, then absent.
const char* const kTrifectaBox = "123 124 132 134 142 143 213 214 312 314 412 413 "
                                 "231 241 321 341 421 431 234 243 324 342 423 432";

// One row of the table: the pattern number, the two flow flags, and the expected lists as position
// strings.
struct OrderCase {
    const char* name;
    int pattern;
    bool quinellaFlow;
    bool trifectaFlow;
    const char* quinella;
    const char* trio;
    const char* trifecta;
};

// Lets gtest show a case by its name in its messages.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class TicketOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(TicketOrder, ListsFollowTheFixedOrderOfMarkPositions) {
    const OrderCase& c = GetParam();
    // Marks 1 to 6 make each horse number equal to its mark position, and race 11 lets trifecta
    // tickets through.
    const TicketLists lists = buildTicketLists({1, 2, 3, 4, 5, 6}, RacePattern(c.pattern),
                                               c.quinellaFlow, c.trifectaFlow, 11);
    EXPECT_EQ(lists.quinella, positionCodes(c.quinella, true));
    EXPECT_EQ(lists.trio, positionCodes(c.trio, false));
    EXPECT_EQ(lists.trifecta, positionCodes(c.trifecta, false));
}

// Patterns 2 and 3 take a flow or a formation from each flag, and their trio is a flow in every
// case; the case name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Structures, TicketOrder,
    ::testing::Values(
        // Pattern 1 gives boxes whatever the flags say.
        OrderCase{"honmei", 1, true, true, kQuinellaBox, kTrioBox, kTrifectaBox},
        OrderCase{"juntou_flows", 2, true, true, kQuinellaFlow, kTrioFlow, kTrifectaFlow},
        OrderCase{"juntou_formations", 2, false, false, kQuinellaFormation, kTrioFlow,
                  kTrifectaFormation},
        OrderCase{"haran_quinella_flow", 3, true, false, kQuinellaFlow, kTrioFlow,
                  kTrifectaFormation},
        OrderCase{"haran_trifecta_flow", 3, false, true, kQuinellaFormation, kTrioFlow,
                  kTrifectaFlow},
        // Pattern 4 gives formations whatever the flags say.
        OrderCase{"ooana", 4, true, true, kQuinellaFormation, kTrioFormation, kTrifectaFormation}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TicketLists, CodesSortQuinellaAndTrioButKeepTrifectaFinishingOrder) {
    // Box pairs map to horses and are sorted: positions 12 → 12,3 → 031200, 24 → 3,1 → 010300.
    // Trifecta position 132 keeps its order as 12,7,3 → 120703.
    const TicketLists lists =
        buildTicketLists({12, 3, 7, 1, 15, 9}, RacePattern(1), false, false, 11);
    EXPECT_EQ(lists.quinella, (std::vector<std::string>{"031200", "071200", "011200", "030700",
                                                        "010300", "010700"}));
    EXPECT_EQ(lists.trio, (std::vector<std::string>{"030712", "010312", "010712", "010307"}));
    ASSERT_EQ(lists.trifecta.size(), 24u);
    EXPECT_EQ(lists.trifecta[0], "120307");
    EXPECT_EQ(lists.trifecta[1], "120301");
    EXPECT_EQ(lists.trifecta[2], "120703");
    EXPECT_EQ(lists.trifecta[23], "010703"); // no ◎: △ ▲ ○ last
}

TEST(TicketLists, FormationsHoldDistinctCodes) {
    // These are the ooana list lengths, so with real horse numbers and sorting no formation code
    // repeats.
    const TicketLists lists =
        buildTicketLists({12, 3, 7, 1, 15, 9}, RacePattern(4), false, false, 12);
    EXPECT_EQ(std::set<std::string>(lists.quinella.begin(), lists.quinella.end()).size(), 9u);
    EXPECT_EQ(std::set<std::string>(lists.trio.begin(), lists.trio.end()).size(), 16u);
    EXPECT_EQ(std::set<std::string>(lists.trifecta.begin(), lists.trifecta.end()).size(), 40u);
}

TEST(TicketLists, TrifectaOnlyFromTheNinthRace) {
    // The check goes by race number: 9R and later carry trifecta tickets.
    EXPECT_FALSE(isTrifectaRace(1));
    EXPECT_FALSE(isTrifectaRace(8));
    EXPECT_TRUE(isTrifectaRace(9));
    EXPECT_TRUE(isTrifectaRace(12));

    const Marks marks{12, 3, 7, 1, 15, 9};
    const TicketLists r8 = buildTicketLists(marks, RacePattern(2), false, true, 8);
    const TicketLists r9 = buildTicketLists(marks, RacePattern(2), false, true, 9);
    EXPECT_EQ(r8.quinella, r9.quinella);
    EXPECT_EQ(r8.trio, r9.trio);
    // 8R keeps the length of the structure, with no ticket in it.
    EXPECT_EQ(r8.trifecta, std::vector<std::string>(20, "000000"));
    ASSERT_EQ(r9.trifecta.size(), 20u);
    // 9R's first trifecta is position 123, horses 12, 3, 7.
    EXPECT_EQ(r9.trifecta[0], "120307");
}

TEST(TicketLists, NoBetsWhenTheFirstMarkIsEmpty) {
    // Empty marks still give lists of the structure's length, all zeros: flow lengths 5 and 10,
    // and with trifectaFlow off the 40-code trifecta formation.
    const TicketLists lists = buildTicketLists({0, 0, 0, 0, 0, 0}, RacePattern(2), true, false, 11);
    EXPECT_EQ(lists.quinella, std::vector<std::string>(5, "000000"));
    EXPECT_EQ(lists.trio, std::vector<std::string>(10, "000000"));
    EXPECT_EQ(lists.trifecta, std::vector<std::string>(40, "000000"));
    EXPECT_FALSE(hasTickets(lists));

    const TicketLists unclassified =
        buildTicketLists({12, 3, 7, 1, 15, 9}, RacePattern(0), false, false, 11);
    EXPECT_FALSE(hasTickets(unclassified));
    EXPECT_EQ(unclassified.trifecta, std::vector<std::string>{"000000"});
    EXPECT_TRUE(
        hasTickets(buildTicketLists({12, 3, 7, 1, 15, 9}, RacePattern(1), false, false, 11)));

    // A one-runner race: ◎ alone forms no ticket, so the race has no bets.
    const TicketLists alone =
        buildTicketLists({4, 0, 0, 0, 0, 0}, RacePattern(1), false, false, 11);
    // The box length of 6 stays, filled with zero codes only.
    EXPECT_EQ(alone.quinella, std::vector<std::string>(6, "000000"));
    EXPECT_FALSE(hasTickets(alone));
}

} // namespace
} // namespace velmar::engine
