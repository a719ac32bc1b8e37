#pragma once
// Lays out one line of ticket numbers ("相手⇒16・8・9・11・5・2") in a box
// of fixed width: the line breaks only after a separator between two
// numbers, never inside its heading ("2・3着⇒" stays with the first number),
// and the font gets smaller before anything is cut.

#include <QFont>
#include <QPaintDevice>
#include <QStringList>

namespace velmar::widgets {

// The pieces a ticket line may break between: its heading with the first
// number, then each further number with the separator before it ending the
// piece in front.
QStringList ticketPieces(const QString& text);

struct TicketLayout {
    QFont font;
    QStringList rows; // the rows as drawn, top to bottom
    bool cut = false; // a piece was too wide even at the smallest size
};

// The rows of `text` within `width` pixels, measured as drawn on `device`:
// at `font`'s size in at most `maxRows` rows when that can be had, else at a
// smaller size (down to `minPixelSize`), else in as many rows as it takes at
// the smallest size, a piece wider than the box cut with "…".
TicketLayout layOutTickets(const QString& text, const QFont& font, int width, int maxRows,
                           int minPixelSize, const QPaintDevice* device = nullptr);

// The largest size not above `font`'s (down to `minPixelSize`) at which
// `text` fits `width` on one line; `text` elided at the smallest size when
// none does.
TicketLayout fitOneLine(const QString& text, const QFont& font, int width, int minPixelSize,
                        const QPaintDevice* device = nullptr);

// Width `text` takes as drawn with `font` on `device`, in whole pixels,
// rounded up.
int drawnWidth(const QString& text, const QFont& font, const QPaintDevice* device = nullptr);

} // namespace velmar::widgets
