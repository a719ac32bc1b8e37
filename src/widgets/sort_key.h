#pragma once
// The sort key of a grid cell's plain text, without Qt: the grid sorts
// numbers, dates (YYYY/MM/DD) and times (H:MM) by value and anything else as
// text. The forms accepted are exactly those Qt's own number, date and time
// readers accept, so a cell sorts the same whichever side reads it.

#include <string>
#include <string_view>

namespace velmar::widgets {

struct SortKey {
    // Values sort before texts, and numbers before dates before times.
    enum class Kind { Number, Date, Time, Text };
    Kind kind = Kind::Text;
    // Number: the value; date: the Julian day; time: milliseconds since midnight.
    double value = 0;
    std::u16string text; // the trimmed text (UTF-16, as the grid compares it)
};

SortKey sortKeyOf(std::u16string_view plain);

// Strict order of two keys: values of one kind by value, texts by their
// UTF-16 code units, keys of different kinds by kind.
bool sortsBefore(const SortKey& a, const SortKey& b);

} // namespace velmar::widgets
