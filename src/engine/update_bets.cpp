/*
 * Runs the bet gate on a prediction and rebuilds its ticket lists from the marks; predictRace
 * calls it after the indices, changeUserOdds after storing entered ranks.
 */
#include "engine/update_bets.h"

#include "data/text.h"

namespace velmar::engine {

bool betsAllowed(const Prediction& p, const data::RaceTexts& texts) {
    return !p.runners.empty() && p.runners[0].oddsRank != 0 && p.favouritesRated &&
           texts.classLabel != "新馬" && p.hasRatings && p.hasOdds && texts.withheldFlag != "1";
}

void updateBetSuggestions(Prediction& p, const data::RaceDay& day) {
    const data::RaceTexts& texts = day.texts(p.raceIndex);
    p.raceNo = data::intOf(texts.raceNoText);
    p.betsShown = betsAllowed(p, texts);
    // Clearing the marks makes buildTicketLists receive only zeros.
    if (!p.betsShown)
        p.markedHorses = {};
    p.tickets =
        buildTicketLists(p.markedHorses, p.racePattern, p.quinellaFlow, p.trifectaFlow, p.raceNo);
}

} // namespace velmar::engine
