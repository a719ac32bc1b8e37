/*
 * Orders the runner grid of a prediction. sortKeysOf turns every runner into numeric SortKeys, and
 * applySort stable-sorts the prediction's sortTable by one code after any tie-break passes.
 * headerClick decides which sort comes next from the clicked column and the current code, so
 * repeated clicks on a header cycle through its sorts and back to horse order. reapplySort reruns
 * a remembered code with its default direction and marker.
 */
#include "engine/grid_sort.h"

#include "data/text.h"
#include "engine/running_style.h"

#include <algorithm>
#include <cmath>

namespace velmar::engine {

// Only these numbers are accepted, and each is cast directly to SortCode.
std::optional<SortCode> sortCodeOfNumber(int32_t number) {
    switch (number) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 66:
    case 88:
        return static_cast<SortCode>(number);
    default:
        return std::nullopt;
    }
}

std::vector<SortKeys> sortKeysOf(const Prediction& p) {
    // Without both ratings and odds, only the horse and weight keys are filled.
    const bool shown = p.hasRatings && p.hasOdds;
    std::vector<SortKeys> keys(p.runners.size());
    for (size_t i = 0; i < p.runners.size(); ++i) {
        const RunnerRecord& r = p.runners[i];
        SortKeys& k = keys[i];
        k.horse = static_cast<int32_t>(i + 1);
        k.weight = r.weight;
        if (!shown)
            continue;
        k.markWeight = markWeight(p.markedHorses, k.horse);
        k.rating = r.rating;
        k.ratingRank = r.ratingRank;
        k.rIndex = r.rIndex;
        // The texts "/", "*" and "-" get keys above any real odds below 9999.7, so they sort last
        // in ascending order. Real odds sort in tenths, so "12.3" gives 123; text that floatOf
        // cannot read gives 0.
        if (r.oddsText == "/")
            k.odds = 99999;
        else if (r.oddsText == "*")
            k.odds = 99998;
        else if (r.oddsText == "-")
            k.odds = 99997;
        else
            k.odds = std::llround(data::floatOf(r.oddsText) * 10.0);
        k.oddsRank = r.oddsRank;
        k.oIndex = r.oIndex;
        k.qvIndex = r.qvIndex;
    }
    return keys;
}

namespace {

// The key a code sorts by.
int64_t keyOf(const SortKeys& k, SortCode code) {
    switch (code) {
    // Frame sorts by horse number, the same key as Horse.
    case SortCode::Frame:
    case SortCode::Horse:
        return k.horse;
    case SortCode::Weight:
        return k.weight;
    case SortCode::RIndex:
        return k.rIndex;
    case SortCode::RRank:
        return k.ratingRank;
    case SortCode::OIndex:
        return k.oIndex;
    case SortCode::ORank:
        return k.oddsRank;
    case SortCode::QvIndex:
        return k.qvIndex;
    case SortCode::Mark:
        return k.markWeight;
    case SortCode::Rating:
        return k.rating;
    case SortCode::Odds:
        return k.odds;
    }
    return 0;
}

void stableSortBy(std::vector<SortKeys>& rows, SortCode code, bool ascending) {
    // The sort is stable, so rows equal on this key keep the order of an earlier pass; applySort
    // relies on this for its tie-breaks.
    std::stable_sort(rows.begin(), rows.end(), [&](const SortKeys& a, const SortKeys& b) {
        const int64_t x = keyOf(a, code);
        const int64_t y = keyOf(b, code);
        return ascending ? x < y : y < x;
    });
}

} // namespace

void applySort(Prediction& p, SortCode code, bool ascending) {
    p.sort.code = code;
    p.sort.ascending = ascending;
    std::vector<SortKeys>& rows = p.sortTable;
    // The mark order breaks ties by QV index; the QV order puts the odds
    // first (ascending) and the rating behind it.
    if (code == SortCode::Mark) {
        // Tie-break passes run before the main sort, because the last stable pass decides the
        // primary order.
        stableSortBy(rows, SortCode::QvIndex, ascending);
    } else if (code == SortCode::QvIndex) {
        stableSortBy(rows, SortCode::Rating, ascending);
        stableSortBy(rows, SortCode::Odds, true);
        // The QV index is always sorted descending, whatever ascending says. Ties fall back to
        // ascending odds, then to rating in the requested direction, while p.sort still records
        // the requested value.
        ascending = false;
    }
    stableSortBy(rows, code, ascending);
}

void reapplySort(Prediction& p, SortCode code) {
    // Horse resets the state to its defaults without reordering any rows.
    if (code == SortCode::Horse) {
        p.sort = SortState{};
        return;
    }
    // The marker sits on the header that selects the code (rating on R, odds on O).
    p.sort.marker = code == SortCode::Rating ? Column::RIndex
                    : code == SortCode::Odds ? Column::OIndex
                                             : static_cast<Column>(code);
    // Only Frame is reapplied ascending; every other code is reapplied descending.
    applySort(p, code, code == SortCode::Frame);
}

// Each header toggles: the first click sorts by its code, and a click while that code is active
// returns to horse order. The R and O headers cycle through three steps: the index, then rating
// (descending) or odds (ascending), then horse order.
std::optional<HeaderClick> headerClick(Column column, SortCode code, bool favouritesRated) {
    using S = SortCode;
    using C = Column;
    const HeaderClick byHorse{S::Horse, true, C::Horse};
    switch (column) {
    case C::Frame:
        return code == S::Frame ? byHorse : HeaderClick{S::Frame, true, C::Frame};
    case C::Horse:
        return byHorse;
    case C::Name:
        return code == S::Weight ? byHorse : HeaderClick{S::Weight, false, C::Name};
    case C::RIndex:
        if (code == S::Rating)
            return byHorse;
        return code == S::RIndex ? HeaderClick{S::Rating, false, C::RIndex}
                                 : HeaderClick{S::RIndex, false, C::RIndex};
    case C::RRank:
        return code == S::RRank ? byHorse : HeaderClick{S::RRank, true, C::RRank};
    case C::OIndex:
        if (code == S::Odds)
            return byHorse;
        return code == S::OIndex ? HeaderClick{S::Odds, true, C::OIndex}
                                 : HeaderClick{S::OIndex, false, C::OIndex};
    case C::ORank:
        return code == S::ORank ? byHorse : HeaderClick{S::ORank, true, C::ORank};
    case C::QvIndex:
        return code == S::QvIndex ? byHorse : HeaderClick{S::QvIndex, false, C::QvIndex};
    case C::Mark:
        // The mark header reacts only once favourites are rated, and the race-history headers
        // never sort.
        if (!favouritesRated)
            return std::nullopt;
        return code == S::Mark ? byHorse : HeaderClick{S::Mark, false, C::Mark};
    case C::ThirdLastRace:
    case C::SecondLastRace:
    case C::LastRace:
        break;
    }
    return std::nullopt;
}

bool applyHeaderClick(Prediction& p, Column column) {
    const auto click = headerClick(column, p.sort.code, p.favouritesRated);
    if (!click)
        return false;
    applySort(p, click->code, click->ascending);
    // The marker is set after applySort, which leaves it untouched. A rejected click changes
    // nothing and returns false.
    p.sort.marker = click->marker;
    return true;
}

} // namespace velmar::engine
