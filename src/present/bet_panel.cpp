/*
 * Turns a race's marked horses and betting pattern into the texts of the bet panel. betPanel asks
 * the engine which structure (flow, formation, box or none) each bet type uses and builds the
 * ticket lists. group then fills one title and up to two lines per type from that type's word
 * table and ticket count. A panel that has no bets comes back default-constructed.
 */
#include "present/bet_panel.h"

#include "engine/bet_suggestions.h"

namespace velmar::present {

namespace {

using engine::BetStructure;

// The marks at positions from..to (1-based) that name a horse, joined by sep.
std::string joinMarks(const std::array<int, 6>& marks, int from, int to, const char* sep) {
    std::string out;
    // Entries of zero or less are skipped without leaving an empty slot. For marks {3,0,7,…},
    // positions 1 to 3 give "3・7".
    for (int p = from; p <= to; ++p) {
        const int h = marks[size_t(p - 1)];
        if (h <= 0)
            continue;
        if (!out.empty())
            out += sep;
        out += std::to_string(h);
    }
    return out;
}

// The words of one bet type: its name in each structure's title and the
// labels and separator of its formation lines.
struct GroupWords {
    const char* flowTitle;
    const char* formationTitle;
    const char* boxTitle;
    const char* formationLine1;
    const char* formationLine2;
    const char* formationSeparator;
};

constexpr GroupWords kQuinellaWords{"馬連(流し)", "馬連(ﾌｫｰﾒｰｼｮﾝ)", "馬連(ボックス)",
                                    " 軸　⇒",     "相手⇒",          "・"};
constexpr GroupWords kTrioWords{"3連複(流し)", "3連複(ﾌｫｰﾒｰｼｮﾝ)", "3連複(ボックス)",
                                " 1頭目　⇒",   "2･3頭目⇒",        "･"};
constexpr GroupWords kTrifectaWords{"3連単(1着軸流し)", "3連単(ﾌｫｰﾒｰｼｮﾝ)", "3連単(ボックス)",
                                    " 1着　⇒",          "2・3着⇒",         "・"};

BetPanelGroup group(const GroupWords& words, BetStructure s, const std::array<int, 6>& marks,
                    size_t tickets) {
    BetPanelGroup g;
    // The count is the length of the ticket list that was built. A flow with 12 tickets is titled
    // "馬連(流し) 計12点".
    auto title = [&](const char* head) {
        return std::string(head) + " 計" + std::to_string(tickets) + "点";
    };
    switch (s) {
    case BetStructure::Flow:
        g.title = title(words.flowTitle);
        // Flow uses the same fixed labels for every bet type: the first mark is the axis and marks
        // 2 to 6 are the partners. The type-specific formation labels are not used here.
        g.line1 = " 軸　⇒" + std::to_string(marks[0]);
        g.line2 = "相手⇒" + joinMarks(marks, 2, 6, "・");
        break;
    case BetStructure::Formation:
        g.title = title(words.formationTitle);
        // Formation's first line names marks 1 to 2 and its second line marks 1 to 6, so the first
        // two marks appear on both lines.
        g.line1 = words.formationLine1 + joinMarks(marks, 1, 2, words.formationSeparator);
        g.line2 = words.formationLine2 + joinMarks(marks, 1, 6, words.formationSeparator);
        break;
    case BetStructure::Box:
        g.title = title(words.boxTitle);
        // Box lists marks 1 to 4 joined by "－" on the first line; line2 stays empty.
        g.line1 = joinMarks(marks, 1, 4, "－");
        break;
    // None leaves title and lines empty. betPanel still sets visible on the group afterwards.
    case BetStructure::None:
        break;
    }
    return g;
}

} // namespace

BetPanel betPanel(const std::array<int, 6>& marks, engine::RacePattern pattern, bool quinellaFlow,
                  bool trifectaFlow, int raceNo) {
    BetPanel panel;
    // The first two marks and a pattern are all required. Without them every field keeps its
    // default, so shown stays false and every group stays invisible.
    if (marks[0] <= 0 || marks[1] <= 0 || pattern == engine::RacePattern::None)
        return panel;
    panel.shown = true;
    // The structures decide each group's words. The ticket lists below only supply the counts in
    // the titles.
    const engine::BetStructures s = engine::betStructures(pattern, quinellaFlow, trifectaFlow);
    // With both marks and a pattern the lists are the tickets themselves (a
    // race before 9R keeps its trifecta list's length).
    const engine::TicketLists lists =
        engine::buildTicketLists(marks, pattern, quinellaFlow, trifectaFlow, raceNo);
    panel.quinella = group(kQuinellaWords, s.quinella, marks, lists.quinella.size());
    panel.trio = group(kTrioWords, s.trio, marks, lists.trio.size());
    panel.trifecta = group(kTrifectaWords, s.trifecta, marks, lists.trifecta.size());
    panel.quinella.visible = true;
    panel.trio.visible = true;
    // The trifecta texts are filled in either way; only its visibility depends on the race number.
    panel.trifecta.visible = engine::isTrifectaRace(raceNo);
    // Only the 大穴 pattern moves the trio lines. Other patterns keep kTrioLineX for both lines.
    if (pattern == engine::RacePattern::Longshot) {
        panel.trioLine1X = kLongshotTrioLine1X;
        panel.trioLine2X = kLongshotTrioLine2X;
    }
    return panel;
}

BetPanel betPanel(const engine::Prediction& p) {
    return betPanel(p.markedHorses, p.racePattern, p.quinellaFlow, p.trifectaFlow, p.raceNo);
}

} // namespace velmar::present
