/*
 * Turns a cell's markup text into lines of styled runs, places those runs inside a rectangle and
 * paints them. parseMarkup walks the text once and cuts it into plain chunks and tag bodies. It
 * feeds both to a Parser, which tracks the open colour, bold, anchor and paragraph state and
 * appends runs to the current line. layoutMarkup measures every run with the regular font, stacks
 * the lines and returns run rectangles. paintMarkup draws those rectangles and anchorAt hit-tests
 * them, so both must receive the same layout result. Parsed markup always holds at least one line,
 * even for empty text.
 */
#include "widgets/cell_markup.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QPainter>

namespace velmar::widgets {

// A line counts as empty when it has no runs or all its runs carry empty text; Parser::text never
// adds an empty run, so in practice this means a line with no runs.
bool MarkupLine::empty() const {
    for (const auto& run : runs) {
        if (!run.text.isEmpty()) {
            return false;
        }
    }
    return true;
}

// Lines are joined by a single '\n' with none after the last, so markup parsed from "a<BR>b" gives
// "a\nb" and empty text gives an empty string.
QString CellMarkup::plainText() const {
    QString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            out += QLatin1Char('\n');
        }
        for (const auto& run : lines[i].runs) {
            out += run.text;
        }
    }
    return out;
}

// Lets callers skip the layout work when no run anywhere carries a link.
bool CellMarkup::hasAnchors() const {
    for (const auto& line : lines) {
        for (const auto& run : line.runs) {
            if (!run.href.isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

namespace {

// Value of attribute `name` inside a tag body such as `FONT COLOR="#FF0000"`.
QString attributeOf(const QString& body, const QString& name) {
    // The name is searched for in an upper-cased copy, so callers must pass it upper-case; the
    // positions found there index the original body, whose value keeps its case.
    const QString upper = body.toUpper();
    qsizetype at = 0;
    while ((at = upper.indexOf(name, at)) >= 0) {
        // A hit counts only right after a blank, so a name buried inside a longer word or a value
        // is skipped; a hit at position 0 never counts, since the tag name stands there.
        const bool startsWord = at > 0 && upper[at - 1].isSpace();
        qsizetype p = at + name.size();
        while (p < body.size() && body[p].isSpace()) {
            ++p;
        }
        // This hit is not a whole attribute followed by '=', so the search goes on past it.
        if (!startsWord || p >= body.size() || body[p] != QLatin1Char('=')) {
            at += name.size();
            continue;
        }
        ++p;
        while (p < body.size() && body[p].isSpace()) {
            ++p;
        }
        // A quoted value runs to the matching quote, or to the end of the body when that quote is
        // missing; for COLOR = '#FF0000' the result is #FF0000.
        if (p < body.size() && (body[p] == QLatin1Char('"') || body[p] == QLatin1Char('\''))) {
            const QChar quote = body[p];
            const qsizetype end = body.indexOf(quote, p + 1);
            return end < 0 ? body.mid(p + 1) : body.mid(p + 1, end - p - 1);
        }
        // An unquoted value ends at the next blank, so ALIGN=center gives center.
        qsizetype end = p;
        while (end < body.size() && !body[end].isSpace()) {
            ++end;
        }
        return body.mid(p, end - p);
    }
    return {};
}

// Unknown or empty values give an empty alignment, which means the cell's default alignment for
// the line.
Qt::Alignment alignOf(const QString& value) {
    const QString v = value.trimmed().toLower();
    if (v == QLatin1String("center")) {
        return Qt::AlignHCenter;
    }
    if (v == QLatin1String("right")) {
        return Qt::AlignRight;
    }
    if (v == QLatin1String("left")) {
        return Qt::AlignLeft;
    }
    return {};
}

// The few character references a cell may carry; anything else stays literal.
bool decodeEntity(const QString& text, qsizetype& i, QString& out) {
    // Each name is matched case-insensitively at i; on a hit, i moves past it. For example "&lt;"
    // advances i by 4 and adds '<' to the chunk, where it stays text rather than starting a tag.
    static const std::pair<const char*, QChar> entities[] = {
        {"&amp;", QLatin1Char('&')},  {"&lt;", QLatin1Char('<')},   {"&gt;", QLatin1Char('>')},
        {"&quot;", QLatin1Char('"')}, {"&nbsp;", QLatin1Char(' ')},
    };
    for (const auto& [name, ch] : entities) {
        if (text.mid(i).startsWith(QLatin1String(name), Qt::CaseInsensitive)) {
            out += ch;
            i += qsizetype(qstrlen(name));
            return true;
        }
    }
    return false;
}

// Holds the open styles while chunks and tags arrive in text order. Colours nest as a stack and
// bold as a depth, while an anchor and a paragraph alignment are single values that a later tag
// replaces.
class Parser {
  public:
    CellMarkup result;

    // Starts with one line so that text() and tag() may always use lines.back().
    Parser() { result.lines.emplace_back(); }

    void text(const QString& chunk) {
        if (chunk.isEmpty()) {
            return;
        }
        // A closed paragraph defers its line break until text follows, so a trailing </P> adds no
        // blank line.
        if (breakPending_) {
            newLine();
            breakPending_ = false;
        }
        auto& line = result.lines.back();
        // An empty line takes the open paragraph's alignment before its first run.
        if (line.empty() && paragraphAlign_) {
            line.align = paragraphAlign_;
        }
        MarkupRun run;
        run.text = chunk;
        run.color = colors_.empty() ? QColor() : colors_.back();
        run.bold = bold_ > 0;
        run.href = href_;
        line.runs.push_back(std::move(run));
    }

    void tag(const QString& body) {
        const QString trimmedBody = body.trimmed();
        qsizetype nameEnd = 0;
        while (nameEnd < trimmedBody.size() && !trimmedBody[nameEnd].isSpace()) {
            ++nameEnd;
        }
        // Only the text before the first blank is the name, upper-cased, so <br>, <Br> and <BR/>
        // all give BR.
        QString name = trimmedBody.left(nameEnd).toUpper();
        if (name.endsWith(QLatin1Char('/'))) {
            name.chop(1); // <BR/>
        }
        if (name == QLatin1String("BR")) {
            breakPending_ = false;
            newLine();
        } else if (name == QLatin1String("P")) {
            // A new paragraph starts a new line unless the current one is still empty, so "<P>x"
            // at the very start uses the first line instead of leaving a blank one.
            if (breakPending_ || !result.lines.back().empty()) {
                newLine();
            }
            breakPending_ = false;
            paragraphAlign_ = alignOf(attributeOf(trimmedBody, QStringLiteral("ALIGN")));
            result.lines.back().align = paragraphAlign_;
        } else if (name == QLatin1String("/P")) {
            paragraphAlign_ = {};
            breakPending_ = true;
        } else if (name == QLatin1String("FONT")) {
            // A missing or unparsable colour repeats the colour in force, keeping one stack entry
            // per FONT so that each /FONT pops the right one.
            const QColor color(attributeOf(trimmedBody, QStringLiteral("COLOR")).trimmed());
            colors_.push_back(color.isValid() ? color
                                              : (colors_.empty() ? QColor() : colors_.back()));
        } else if (name == QLatin1String("/FONT")) {
            if (!colors_.empty()) {
                colors_.pop_back();
            }
        } else if (name == QLatin1String("B")) {
            // A depth, so in <B><B>x</B>y the y stays bold until the second </B>; stray closing
            // tags never push it below zero.
            ++bold_;
        } else if (name == QLatin1String("/B")) {
            if (bold_ > 0) {
                --bold_;
            }
        } else if (name == QLatin1String("A")) {
            // Anchors do not nest: a second A replaces the href, and a single /A ends it.
            href_ = attributeOf(trimmedBody, QStringLiteral("HREF"));
        } else if (name == QLatin1String("/A")) {
            href_.clear();
        }
        // Any other tag is not shown and has no effect.
    }

  private:
    void newLine() {
        MarkupLine line;
        line.align = paragraphAlign_;
        result.lines.push_back(std::move(line));
    }

    std::vector<QColor> colors_;
    int bold_ = 0;
    QString href_;
    Qt::Alignment paragraphAlign_;
    bool breakPending_ = false;
};

// A '<' opens a tag only before an ASCII letter or '/', so "a < b" and "<3" stay text.
bool isTagStart(const QString& text, qsizetype i) {
    if (i + 1 >= text.size()) {
        return false;
    }
    const QChar next = text[i + 1];
    return (next.isLetter() && next.unicode() < 128) || next == QLatin1Char('/');
}

} // namespace

// Plain characters gather in chunk and are handed to the parser whenever a tag, a newline or the
// end arrives, so each run holds the longest stretch that shares one style.
CellMarkup parseMarkup(const QString& text) {
    Parser parser;
    QString chunk;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == QLatin1Char('<') && isTagStart(text, i)) {
            const qsizetype end = text.indexOf(QLatin1Char('>'), i + 1);
            // A tag start with no closing '>' falls through and is kept as literal text.
            if (end > i) {
                parser.text(chunk);
                chunk.clear();
                parser.tag(text.mid(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
        }
        if (c == QLatin1Char('&') && decodeEntity(text, i, chunk)) {
            continue;
        }
        // Carriage returns are dropped, so "\r\n" acts as one line break, the same as <BR>.
        if (c == QLatin1Char('\r')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('\n')) {
            parser.text(chunk);
            chunk.clear();
            parser.tag(QStringLiteral("BR"));
            ++i;
            continue;
        }
        chunk += c;
        ++i;
    }
    parser.text(chunk);
    return std::move(parser.result);
}

std::vector<PlacedRun> layoutMarkup(const CellMarkup& markup, const QRectF& area, const QFont& font,
                                    Qt::Alignment defaultAlign, int blockLines) {
    std::vector<PlacedRun> placed;
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height();
    const qreal blockHeight = lineHeight * qreal(markup.lines.size());
    // The centred block is the larger of the markup's own lines and blockLines. With lineHeight
    // 14, two lines and blockLines 3, sharedHeight is 42, and in a 60-high area the lines start at
    // 9 and 23, where a three-line neighbour puts its first two.
    const qreal sharedHeight =
        lineHeight * qreal(std::max<qsizetype>(blockLines, qsizetype(markup.lines.size())));
    qreal y = area.top() + (area.height() - sharedHeight) / 2.0;
    if (defaultAlign & Qt::AlignTop) {
        y = area.top();
    } else if (defaultAlign & Qt::AlignBottom) {
        // Bottom alignment places only the markup's own block (2 lines: 28) against the bottom,
        // ignoring blockLines.
        y = area.bottom() - blockHeight;
    }
    for (const auto& line : markup.lines) {
        qreal width = 0;
        // Widths come from the regular font even for bold runs, so padded columns line up across
        // cells; paintMarkup draws bold text at these same positions.
        for (const auto& run : line.runs) {
            width += metrics.horizontalAdvance(run.text);
        }
        // Only the horizontal part of the line's own alignment, or of the default, decides x;
        // centred text 40 wide in an area 100 wide starts 30 in from the left.
        const Qt::Alignment align =
            (line.align ? line.align : defaultAlign) & Qt::AlignHorizontal_Mask;
        qreal x = area.left();
        if (align & Qt::AlignHCenter) {
            x = area.left() + (area.width() - width) / 2.0;
        } else if (align & Qt::AlignRight) {
            x = area.right() - width;
        }
        for (const auto& run : line.runs) {
            const qreal w = metrics.horizontalAdvance(run.text);
            if (!run.text.isEmpty()) {
                placed.push_back(
                    {QRectF(x, y, w, lineHeight), run.text, run.color, run.bold, run.href});
            }
            x += w;
        }
        y += lineHeight;
    }
    return placed;
}

void paintMarkup(QPainter* painter, const std::vector<PlacedRun>& runs, const QFont& font,
                 const QColor& fontColor) {
    QFont regular = font;
    QFont bold = font;
    bold.setBold(true);
    // The base line is the rectangle's top plus the regular font's ascent, matching the line
    // heights layoutMarkup used.
    const qreal ascent = QFontMetricsF(font).ascent();
    for (const auto& run : runs) {
        painter->setFont(run.bold ? bold : regular);
        painter->setPen(run.color.isValid() ? run.color : fontColor);
        // drawText at a base line point keeps every blank of the run.
        painter->drawText(QPointF(run.rect.left(), run.rect.top() + ascent), run.text);
        if (!run.href.isEmpty()) {
            // Anchors are underlined 1.5 below the base line, across the run's measured width.
            const qreal underline = run.rect.top() + ascent + 1.5;
            painter->drawLine(QPointF(run.rect.left(), underline),
                              QPointF(run.rect.right(), underline));
        }
    }
}

// The first placed anchor run containing pos wins; runs without an href are never hit.
QString anchorAt(const std::vector<PlacedRun>& runs, const QPointF& pos) {
    for (const auto& run : runs) {
        if (!run.href.isEmpty() && run.rect.contains(pos)) {
            return run.href;
        }
    }
    return {};
}

} // namespace velmar::widgets
