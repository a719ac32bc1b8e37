/*
 * Turns the six marked horses of a race into ticket codes for quinella, trio and trifecta. Each
 * bet type has constant tables of mark-position orders. betStructures picks flow, formation or box
 * for the race pattern, and ordersOf turns that choice into a span of the matching table, a prefix
 * for a flow. horsesOf maps positions to horse numbers so the code builders can skip tickets that
 * name an unmarked position. buildTicketLists ties these steps together and fills "no ticket"
 * entries where a race has no bets or no trifecta.
 */
#include "engine/bet_suggestions.h"

#include "data/text.h"

#include <algorithm>
#include <span>

namespace velmar::engine {

namespace {

// Orders of mark positions (1 = ◎ … 6 = the second ×), as the panel counts them.
// Every table lists the flow first: a flow is the first tickets of the
// formation (every ticket with ◎ in the axis place).
constexpr std::array<std::array<int, 2>, 9> kQuinellaFormation{
    {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}};
// All six pairs of the first four positions.
constexpr std::array<std::array<int, 2>, 6> kQuinellaBox{
    {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}}};

// The ten triples holding position 1 come first (the trio flow), then the six holding 2 but not 1.
constexpr std::array<std::array<int, 3>, 16> kTrioFormation{{{1, 2, 3},
                                                             {1, 2, 4},
                                                             {1, 2, 5},
                                                             {1, 2, 6},
                                                             {1, 3, 4},
                                                             {1, 3, 5},
                                                             {1, 3, 6},
                                                             {1, 4, 5},
                                                             {1, 4, 6},
                                                             {1, 5, 6},
                                                             {2, 3, 4},
                                                             {2, 3, 5},
                                                             {2, 3, 6},
                                                             {2, 4, 5},
                                                             {2, 4, 6},
                                                             {2, 5, 6}}};
// The quinella flow is ◎ paired with each of positions 2..6, which makes five tickets.
constexpr std::size_t kQuinellaFlowCount = 5;
constexpr std::size_t kTrioFlowCount = 10;
// The four triples drawn from positions 1..4.
constexpr std::array<std::array<int, 3>, 4> kTrioBox{{{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}};

// First-place flow from ◎, then the same with ○ first (the formation).
constexpr std::array<std::array<int, 3>, 40> kTrifectaFormation{{
    {1, 2, 3}, {1, 2, 4}, {1, 2, 5}, {1, 2, 6}, {1, 3, 2}, {1, 3, 4}, {1, 3, 5}, {1, 3, 6},
    {1, 4, 2}, {1, 4, 3}, {1, 4, 5}, {1, 4, 6}, {1, 5, 2}, {1, 5, 3}, {1, 5, 4}, {1, 5, 6},
    {1, 6, 2}, {1, 6, 3}, {1, 6, 4}, {1, 6, 5}, {2, 1, 3}, {2, 1, 4}, {2, 1, 5}, {2, 1, 6},
    {2, 3, 1}, {2, 3, 4}, {2, 3, 5}, {2, 3, 6}, {2, 4, 1}, {2, 4, 3}, {2, 4, 5}, {2, 4, 6},
    {2, 5, 1}, {2, 5, 3}, {2, 5, 4}, {2, 5, 6}, {2, 6, 1}, {2, 6, 3}, {2, 6, 4}, {2, 6, 5},
}};
// The flow is ◎ first with the 5 × 4 orders of the other five positions, 20 tickets. The box table
// below holds all 4 × 3 × 2 = 24 orders of positions 1..4.
constexpr std::size_t kTrifectaFlowCount = 20;
// Grouped by where ◎ finishes: first, second, third, not at all.
constexpr std::array<std::array<int, 3>, 24> kTrifectaBox{{
    {1, 2, 3}, {1, 2, 4}, {1, 3, 2}, {1, 3, 4}, {1, 4, 2}, {1, 4, 3}, {2, 1, 3}, {2, 1, 4},
    {3, 1, 2}, {3, 1, 4}, {4, 1, 2}, {4, 1, 3}, {2, 3, 1}, {2, 4, 1}, {3, 2, 1}, {3, 4, 1},
    {4, 2, 1}, {4, 3, 1}, {2, 3, 4}, {2, 4, 3}, {3, 2, 4}, {3, 4, 2}, {4, 2, 3}, {4, 3, 2},
}};

template <std::size_t N> using Orders = std::span<const std::array<int, N>>;

// The tickets of one structure of a bet type, as mark positions.
template <std::size_t N, std::size_t F, std::size_t B>
Orders<N> ordersOf(BetStructure s, const std::array<std::array<int, N>, F>& formation,
                   std::size_t flowCount, const std::array<std::array<int, N>, B>& box) {
    switch (s) {
    case BetStructure::Flow:
        // Relies on every formation table listing its flow tickets first, because the flow is
        // taken as that prefix.
        return Orders<N>(formation).first(flowCount);
    case BetStructure::Formation:
        return formation;
    case BetStructure::Box:
        return box;
    case BetStructure::None:
        break;
    }
    // None gives an empty span. Only the None pattern yields None structures, and buildTicketLists
    // returns before reaching here for it.
    return {};
}

// zeroPad2 widens 1..9 to two digits, so code(3, 12, 0) is "031200".
std::string code(int a, int b, int c) {
    return data::zeroPad2(a) + data::zeroPad2(b) + data::zeroPad2(c);
}

// Horse numbers of the positions; false when one of them is unmarked (0).
template <std::size_t N>
bool horsesOf(const std::array<int, 6>& marks, const std::array<int, N>& positions,
              std::array<int, N>& horses) {
    for (std::size_t i = 0; i < N; ++i) {
        // Positions are 1-based. On false the array is only partly filled, and callers drop the
        // ticket.
        horses[i] = marks[positions[i] - 1];
        if (horses[i] <= 0)
            return false;
    }
    return true;
}

std::vector<std::string> quinellaCodes(const std::array<int, 6>& marks, Orders<2> orders) {
    std::vector<std::string> out;
    for (const auto& o : orders) {
        std::array<int, 2> h{};
        if (!horsesOf(marks, o, h))
            continue;
        // Sorting makes the code independent of mark order: ◎ on horse 7 and ○ on horse 3 give
        // "030700".
        std::sort(h.begin(), h.end());
        out.push_back(code(h[0], h[1], 0));
    }
    return out;
}

std::vector<std::string> trioCodes(const std::array<int, 6>& marks, Orders<3> orders) {
    std::vector<std::string> out;
    for (const auto& o : orders) {
        std::array<int, 3> h{};
        if (!horsesOf(marks, o, h))
            continue;
        std::sort(h.begin(), h.end());
        out.push_back(code(h[0], h[1], h[2]));
    }
    return out;
}

std::vector<std::string> trifectaCodes(const std::array<int, 6>& marks, Orders<3> orders) {
    std::vector<std::string> out;
    for (const auto& o : orders) {
        std::array<int, 3> h{};
        if (horsesOf(marks, o, h))
            out.push_back(code(h[0], h[1], h[2])); // finishing order kept
    }
    return out;
}

bool patternHasBets(RacePattern pattern) {
    return pattern != RacePattern::None;
}

} // namespace

bool isTrifectaRace(int raceNo) {
    return raceNo > 8;
}

BetStructures betStructures(RacePattern pattern, bool quinellaFlow, bool trifectaFlow) {
    using S = BetStructure;
    switch (pattern) {
    case RacePattern::Favourite:
        return {S::Box, S::Box, S::Box};
    case RacePattern::FormHolds:
    case RacePattern::Upset:
        return {quinellaFlow ? S::Flow : S::Formation, S::Flow,
                trifectaFlow ? S::Flow : S::Formation};
    case RacePattern::Longshot:
        return {S::Formation, S::Formation, S::Formation};
    case RacePattern::None:
        break;
    }
    return {};
}

TicketLists buildTicketLists(const std::array<int, 6>& marks, RacePattern pattern,
                             bool quinellaFlow, bool trifectaFlow, int raceNo) {
    TicketLists lists;
    // With no pattern every list is the single entry "000000", not a list of structure length.
    if (!patternHasBets(pattern)) {
        lists.quinella.assign(1, kNoTicket);
        lists.trio.assign(1, kNoTicket);
        lists.trifecta.assign(1, kNoTicket);
        return lists;
    }
    const BetStructures s = betStructures(pattern, quinellaFlow, trifectaFlow);
    const Orders<2> quinella =
        ordersOf(s.quinella, kQuinellaFormation, kQuinellaFlowCount, kQuinellaBox);
    const Orders<3> trio = ordersOf(s.trio, kTrioFormation, kTrioFlowCount, kTrioBox);
    const Orders<3> trifecta =
        ordersOf(s.trifecta, kTrifectaFormation, kTrifectaFlowCount, kTrifectaBox);
    // Without ◎ there are no bets; with ◎ alone (a one-runner race) no ticket
    // can be formed, which is no bets as well.
    if (marks[0] <= 0 || marks[1] <= 0) {
        // The lists keep the structure's length, so a Favourite race without ◎ gets 6, 4 and 24
        // "000000" entries.
        lists.quinella.assign(quinella.size(), kNoTicket);
        lists.trio.assign(trio.size(), kNoTicket);
        lists.trifecta.assign(trifecta.size(), kNoTicket);
        return lists;
    }
    // Tickets naming horse 0 are dropped. With marks {5, 2, 8, 1, 0, 0} and a quinella formation,
    // the four orders using positions 5 or 6 are dropped and five tickets remain.
    lists.quinella = quinellaCodes(marks, quinella);
    lists.trio = trioCodes(marks, trio);
    lists.trifecta = trifectaCodes(marks, trifecta);
    // The trifecta list keeps the length left after dropping, but every entry becomes "000000".
    if (!isTrifectaRace(raceNo))
        std::fill(lists.trifecta.begin(), lists.trifecta.end(), kNoTicket);
    return lists;
}

bool hasTickets(const TicketLists& lists) {
    // Every quinella table begins with {1, 2}, so once ◎ and ○ are marked the first entry is a
    // real ticket. The check therefore separates races with bets from both no-bet cases, and an
    // empty list also counts as no tickets.
    return !lists.quinella.empty() && lists.quinella.front() != kNoTicket;
}

} // namespace velmar::engine
