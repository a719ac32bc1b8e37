#pragma once
// Suggested tickets of one race: which structure (flow, formation, box) each
// bet type takes and the ordered ticket lists.
//
// Everything here is a pure function of the six marks, the race pattern, the
// two bet flags and the race number, so the prediction and every writer can
// call it without shared state.
//
// Ticket code: six ASCII digits, three two-digit horse numbers. Quinella:
// the two horses ascending then "00"; trio: three horses ascending; trifecta:
// first, second, third. "000000" is "no ticket".
//
// A race with fewer than six runners has marks of 0 at the end. A ticket
// that would name horse 0 is not a ticket: it is left out of the list, and
// the counts in the panel titles are the tickets actually listed; panel lines
// name only the non-zero marks.

#include "engine/race_pattern.h"

#include <array>
#include <string>
#include <vector>

namespace velmar::engine {

inline constexpr const char* kNoTicket = "000000";

// A race offers trifecta tickets only from its ninth race on (9R to 12R).
bool isTrifectaRace(int raceNo);

enum class BetStructure { None, Flow, Formation, Box };

struct BetStructures {
    BetStructure quinella = BetStructure::None;
    BetStructure trio = BetStructure::None;
    BetStructure trifecta = BetStructure::None; // chosen even when the race offers no trifecta
};

// 本命: boxes. 順当 and 波乱: quinella flow when quinellaFlow, else formation;
// trio flow; trifecta first-place flow when trifectaFlow, else formation.
// 大穴: formations. None: None for all three.
BetStructures betStructures(RacePattern pattern, bool quinellaFlow, bool trifectaFlow);

// Ticket lists of a race (quinellaTickets, trioTickets, trifectaTickets).
struct TicketLists {
    std::vector<std::string> quinella; // quinellaTickets (馬連)
    std::vector<std::string> trio;     // trioTickets (3連複)
    std::vector<std::string> trifecta; // trifectaTickets (3連単)
    bool operator==(const TicketLists&) const = default;
};

// The three ticket lists in their fixed order of mark positions.
//  - M1 (marks[0]) is 0, or M2 is 0 (a one-runner race): no bets; every list
//    has its structure's full length and holds "000000" only.
//  - Pattern None: no bets; each list holds the single entry "000000".
//  - A race before 9R: the trifecta list has its length but holds "000000" only.
//  - Tickets that would name horse 0 are dropped (fewer than six runners).
TicketLists buildTicketLists(const std::array<int, 6>& marks, RacePattern pattern,
                             bool quinellaFlow, bool trifectaFlow, int raceNo);

// True when the lists describe a race with bets (the first quinella entry is
// a real ticket).
bool hasTickets(const TicketLists& lists);

} // namespace velmar::engine
