#pragma once
// Sorting the runners through their sort keys and the header-click rules.

#include "engine/prediction.h"

#include <optional>

namespace velmar::engine {

// A sort code of a stored or typed number; none for any other number.
std::optional<SortCode> sortCodeOfNumber(int32_t number);

// The sort keys of every runner in horse order: horse and weight always;
// with ratings and odds shown the mark weight, rating, ranks, odds and
// indices, otherwise 0 there.
std::vector<SortKeys> sortKeysOf(const Prediction& p);

// Sorts the rows by the code's key (with the pre-sorts of the QV index and
// mark codes; stable).
void applySort(Prediction& p, SortCode code, bool ascending);

// Re-applies the current sort after a prediction: the horse order keeps
// horse order with the marker on the horse column ascending; any other code
// sorts ascending for the frame order and descending otherwise.
void reapplySort(Prediction& p, SortCode code);

struct HeaderClick {
    SortCode code = SortCode::Horse;
    bool ascending = true;
    Column marker = Column::Horse;
    bool operator==(const HeaderClick&) const = default;
};

// The new sort of a click on the header of `column` under `current`; none
// when the click does nothing (past-race columns, 印 without rated
// favourites).
std::optional<HeaderClick> headerClick(Column column, SortCode current, bool favouritesRated);

// A header click on the table: applies the new sort (marker, direction,
// rows); false when the click does nothing.
bool applyHeaderClick(Prediction& p, Column column);

} // namespace velmar::engine
