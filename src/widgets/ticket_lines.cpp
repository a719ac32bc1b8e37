/*
 * Fits a line of ticket numbers into a fixed-width box by shrinking the font one pixel at a time.
 * ticketPieces splits the text into pieces that must not break. fillRows packs those pieces
 * greedily into rows, measured with drawnWidth. layOutTickets keeps the first size, going down
 * from the font's own, whose rows are few enough and all fit. Over-wide rows are elided only at
 * the smallest size, and fitOneLine makes the same search for one unbroken line.
 */
#include "widgets/ticket_lines.h"

#include <QFontMetricsF>

#include <cmath>

namespace velmar::widgets {

namespace {

// Separators between ticket numbers: full- and half-width middle dots, and
// the box's dash.
bool isSeparator(QChar c) {
    return c == QChar(0x30FB) || c == QChar(0xFF65) || c == QChar(0xFF0D);
}

QFont sized(const QFont& font, int pixelSize) {
    QFont f = font;
    f.setPixelSize(pixelSize);
    return f;
}

// Greedy rows of the pieces; a piece wider than `width` gets a row alone.
QStringList fillRows(const QStringList& pieces, const QFont& font, int width,
                     const QPaintDevice* device) {
    QStringList rows;
    QString row;
    for (const QString& piece : pieces) {
        // The row-is-empty test lets a piece wider than the box open its own row; the next piece
        // then pushes it out.
        if (!row.isEmpty() && drawnWidth(row + piece, font, device) > width) {
            rows << row;
            row.clear();
        }
        row += piece;
    }
    if (!row.isEmpty()) {
        rows << row;
    }
    return rows;
}

bool allFit(const QStringList& rows, const QFont& font, int width, const QPaintDevice* device) {
    for (const QString& r : rows) {
        if (drawnWidth(r, font, device) > width) {
            return false;
        }
    }
    return true;
}

QString elided(const QString& text, const QFont& font, int width, const QPaintDevice* device) {
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    // elidedText measures advances only, so ink can still pass the width; each pass drops the
    // ellipsis and one character and appends a new ellipsis, e.g. "ABC…" becomes "AB…".
    while (!shown.isEmpty() && drawnWidth(shown, font, device) > width) {
        shown.chop(2);
        shown += QChar(0x2026);
    }
    return shown;
}

} // namespace

int drawnWidth(const QString& text, const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    // The advance, or the ink where a glyph reaches past it.
    const QRectF ink = metrics.boundingRect(text);
    // ink.right() catches glyphs, such as italics, that overhang their advance.
    return int(std::ceil(std::max(metrics.horizontalAdvance(text), ink.right())));
}

QStringList ticketPieces(const QString& text) {
    // Breaks come only after the heading's arrow; a line without one
    // (a box) breaks after any separator.
    const qsizetype arrow = text.indexOf(QChar(0x21D2));
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        piece += text[i];
        // The i + 1 test keeps a separator at the very end from closing an empty last piece.
        if (i > arrow && isSeparator(text[i]) && i + 1 < text.size()) {
            pieces << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) {
        pieces << piece;
    }
    return pieces;
}

TicketLayout layOutTickets(const QString& text, const QFont& font, int width, int maxRows,
                           int minPixelSize, const QPaintDevice* device) {
    const QStringList pieces = ticketPieces(text);
    // pixelSize() is -1 for a font sized in points, and the search then tries only minPixelSize.
    const int start = font.pixelSize() > 0 ? font.pixelSize() : minPixelSize;
    for (int size = start; size >= minPixelSize; --size) {
        const QFont f = sized(font, size);
        const QStringList rows = fillRows(pieces, f, width, device);
        if (rows.size() <= maxRows && allFit(rows, f, width, device)) {
            return {f, rows, false};
        }
    }
    // When start is already below minPixelSize the loop never ran, and min keeps that smaller
    // size; e.g. start 10, minimum 12 lays out at 10.
    TicketLayout last{sized(font, std::min(start, minPixelSize)), {}, false};
    // This fallback is not limited to maxRows: it keeps every row fillRows makes.
    for (const QString& r : fillRows(pieces, last.font, width, device)) {
        if (drawnWidth(r, last.font, device) > width) {
            last.rows << elided(r, last.font, width, device);
            last.cut = true;
        } else {
            last.rows << r;
        }
    }
    return last;
}

TicketLayout fitOneLine(const QString& text, const QFont& font, int width, int minPixelSize,
                        const QPaintDevice* device) {
    const int start = font.pixelSize() > 0 ? font.pixelSize() : minPixelSize;
    for (int size = start; size >= minPixelSize; --size) {
        const QFont f = sized(font, size);
        if (drawnWidth(text, f, device) <= width) {
            return {f, {text}, false};
        }
    }
    const QFont f = sized(font, std::min(start, minPixelSize));
    return {f, {elided(text, f, width, device)}, true};
}

} // namespace velmar::widgets
