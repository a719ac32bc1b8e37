/*
 * Renders a NewsletterPage as one self-contained HTML document: a heading, a table of contents
 * that links to each race by its label, then each venue's races with their grid and bet lines. A
 * grid cell is either escaped as plain text or read by MarkupReader, which understands a small tag
 * subset (P, BR, B, FONT, A) and a few entities. The reader builds blocks of lines of runs, which
 * blockHtml and runHtml write back as fresh, escaped HTML. Page data is escaped before it goes
 * into the markup, and only "#RRGGBB" colours reach a style attribute.
 */
#include "bets/newsletter_page.h"

#include <cctype>
#include <cstddef>

namespace velmar::bets {

namespace {

// Compares byte by byte through tolower after the sizes match, so only letter case differs between
// equal strings.
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// "#RRGGBB", the only colour form that goes into a style attribute.
bool isColor(std::string_view c) {
    // Exactly seven bytes, '#' and six hex digits: "#fff" or "red" fail.
    if (c.size() != 7 || c[0] != '#')
        return false;
    for (size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(c[i])))
            return false;
    return true;
}

// ------------------------------------------------------------ cell markup

struct Run {
    // One stretch of cell text with a single bold state and colour.
    std::string text;
    bool bold = false;
    std::string color; // empty: the cell's
};

// The runs between two BR tags.
struct Line {
    std::vector<Run> runs;
    bool empty() const { return runs.empty(); }
};

// A paragraph opened by a P tag. It starts with one empty line, so add always has a line to append
// to.
struct Block {
    std::string align; // "left", "center", "right" or empty
    std::vector<Line> lines{Line{}};
    bool hasText() const {
        for (const Line& l : lines)
            if (!l.empty())
                return true;
        return false;
    }
};

struct Tag {
    bool closing = false;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;

    // The first attribute whose name matches in any case; a missing attribute gives an empty
    // string.
    std::string attribute(std::string_view wanted) const {
        for (const auto& [name, value] : attributes)
            if (equalsNoCase(name, wanted))
                return value;
        return {};
    }
};

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The tag between '<' and '>' (both excluded).
Tag parseTag(std::string_view s) {
    // `FONT COLOR="#FF0000"` gives the name FONT and the attribute (COLOR, #FF0000). A value is
    // either quoted with " or ', or bare up to a blank; an unclosed quote takes the rest of the
    // tag.
    Tag tag;
    size_t i = 0;
    if (i < s.size() && s[i] == '/') {
        tag.closing = true;
        ++i;
    }
    while (i < s.size() && isNameChar(s[i]))
        tag.name += s[i++];
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i]))
            ++i;
        std::string name;
        while (i < s.size() && isNameChar(s[i]))
            name += s[i++];
        if (name.empty()) {
            // Skipping keeps the loop moving past '=' or punctuation that starts no name.
            ++i; // a stray character: skipped
            continue;
        }
        std::string value;
        if (i < s.size() && s[i] == '=') {
            ++i;
            if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
                const char quote = s[i++];
                while (i < s.size() && s[i] != quote)
                    value += s[i++];
                ++i;
            } else {
                while (i < s.size() && !isBlank(s[i]))
                    value += s[i++];
            }
        }
        tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    return tag;
}

// Tags outside this set are not applied; read then keeps their text, and runHtml escapes it.
bool isKnownTag(const Tag& tag) {
    for (const char* known : {"P", "BR", "B", "FONT", "A"})
        if (equalsNoCase(tag.name, known))
            return true;
    return false;
}

// The few character references a grid cell may carry.
bool decodeEntity(std::string_view text, size_t& i, std::string& out) {
    // Matches in any case; when nothing matches, the '&' is kept as a literal character. "&nbsp;"
    // becomes a plain space.
    static const std::pair<const char*, const char*> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "},
    };
    for (const auto& [name, ch] : entities) {
        if (startsWithNoCase(text.substr(i), name)) {
            out += ch;
            i += std::string_view(name).size();
            return true;
        }
    }
    return false;
}

class MarkupReader {
  public:
    std::vector<Block> read(std::string_view text) {
        size_t i = 0;
        while (i < text.size()) {
            const char c = text[i];
            // A '<' without a later '>', or with an unknown tag, falls through and is added as an
            // ordinary character.
            if (c == '<') {
                const size_t end = text.find('>', i + 1);
                if (end != std::string_view::npos) {
                    const Tag tag = parseTag(text.substr(i + 1, end - i - 1));
                    if (isKnownTag(tag)) {
                        apply(tag);
                        i = end + 1;
                        continue;
                    }
                }
            } else if (c == '&') {
                std::string decoded;
                if (decodeEntity(text, i, decoded)) {
                    add(decoded);
                    continue;
                }
            }
            // Multibyte characters arrive byte by byte, but add merges them into the same run
            // while the format is unchanged.
            add(std::string_view(&text[i], 1));
            ++i;
        }
        // Closes the last block, so text after the final P tag is kept.
        endBlock("");
        return std::move(blocks_);
    }

  private:
    void apply(const Tag& tag) {
        // An opening or a closing P ends the current block. The ALIGN of an opening P (left,
        // center or right, in any case) is stored lower-case for the next block; a closing P
        // starts an unaligned one.
        if (equalsNoCase(tag.name, "P")) {
            std::string align;
            if (!tag.closing) {
                const std::string a = tag.attribute("ALIGN");
                for (const char* known : {"left", "center", "right"})
                    if (equalsNoCase(a, known))
                        align = known;
            }
            endBlock(align);
        } else if (equalsNoCase(tag.name, "BR")) {
            current_.lines.emplace_back();
        } else if (equalsNoCase(tag.name, "B")) {
            // B tags nest by count, and a closing B without an opening one is ignored.
            if (!tag.closing)
                ++bold_;
            else if (bold_ > 0)
                --bold_;
        } else if (equalsNoCase(tag.name, "FONT")) {
            if (!tag.closing) {
                const std::string color = tag.attribute("COLOR");
                // An unusable colour keeps the one around it, so that its
                // closing tag still pops the right one.
                colors_.push_back(isColor(color)    ? color
                                  : colors_.empty() ? std::string()
                                                    : colors_.back());
            } else if (!colors_.empty()) {
                colors_.pop_back();
            }
        }
        // <A HREF=...>: the link leads inside the program only; its text stays.
    }

    // Appends to the last run when its bold state and colour match the current ones; otherwise it
    // starts a new run.
    void add(std::string_view text) {
        std::vector<Run>& runs = current_.lines.back().runs;
        const bool bold = bold_ > 0;
        const std::string color = colors_.empty() ? std::string() : colors_.back();
        if (runs.empty() || runs.back().bold != bold || runs.back().color != color)
            runs.push_back(Run{std::string(), bold, color});
        runs.back().text += text;
    }

    void endBlock(const std::string& nextAlign) {
        // A block without text is dropped, so a leading <P> or an empty <P></P> leaves no empty
        // paragraph.
        if (current_.hasText())
            blocks_.push_back(std::move(current_));
        current_ = Block{};
        current_.align = nextAlign;
    }

    std::vector<Block> blocks_;
    Block current_;
    int bold_ = 0;
    std::vector<std::string> colors_;
};

// The bold tag goes inside the colour span.
std::string runHtml(const Run& run) {
    std::string html = escapeHtml(run.text);
    if (run.bold)
        html = "<b>" + html + "</b>";
    if (!run.color.empty())
        html = "<span style=\"color:" + run.color + "\">" + html + "</span>";
    return html;
}

// Lines are joined with <br>. An aligned block becomes a <p> whose class is one of the
// stylesheet's left, center and right rules.
std::string blockHtml(const Block& block) {
    std::string inner;
    for (size_t l = 0; l < block.lines.size(); ++l) {
        if (l > 0)
            inner += "<br>";
        for (const Run& run : block.lines[l].runs)
            inner += runHtml(run);
    }
    if (block.align.empty())
        return inner;
    return "<p class=\"" + block.align + "\">" + inner + "</p>";
}

// ------------------------------------------------------------ the page

const char* const kStyleSheet = R"(body {
  margin: 0 auto;
  max-width: 1100px;
  padding: 16px;
  color: #222222;
  background: #FFFFFF;
  font-family: "Noto Sans CJK JP", "IPAPGothic", "Hiragino Kaku Gothic ProN", "Meiryo", sans-serif;
  line-height: 1.5;
}
h1 {
  font-size: 1.6em;
  border-bottom: 4px solid #FBB026;
  padding-bottom: 4px;
}
h2 {
  font-size: 1.3em;
  background: #3A1D1D;
  color: #FFFFFF;
  padding: 4px 10px;
}
h3 {
  font-size: 1.1em;
  margin-bottom: 2px;
}
nav.toc {
  display: flex;
  flex-wrap: wrap;
  gap: 8px 32px;
  margin-bottom: 24px;
}
nav.toc h2 {
  width: 100%;
  margin-bottom: 0;
}
nav.toc ol {
  list-style: none;
  margin: 0;
  padding: 0;
}
nav.toc a {
  color: #0044AA;
  text-decoration: none;
}
.label {
  display: inline-block;
  min-width: 2.2em;
  margin-right: 6px;
  padding: 0 4px;
  text-align: center;
  font-weight: bold;
  color: #FFFFFF;
  background: #FB8C26;
  border-radius: 3px;
}
section.race {
  margin: 16px 0 32px;
}
.title2 {
  margin: 0 0 4px;
  color: #555555;
}
.pattern {
  margin: 4px 0 8px;
}
.pattern-name {
  font-weight: bold;
  color: #CC0000;
}
.grid {
  overflow-x: auto;
}
table {
  border-collapse: collapse;
}
th, td {
  border: 1px solid #999999;
  padding: 2px 6px;
  white-space: nowrap;
  vertical-align: middle;
}
th {
  text-align: center;
  background: linear-gradient(#FFEDA7, #FBB026);
}
td p {
  margin: 0;
}
.left {
  text-align: left;
}
.center {
  text-align: center;
}
.right {
  text-align: right;
}
h4 {
  margin: 10px 0 2px;
}
pre.tickets {
  margin: 0;
  padding: 6px 10px;
  background: #F6F3EA;
  border: 1px solid #DDD6C0;
  font-family: "IPAGothic", "Noto Sans Mono CJK JP", monospace;
  white-space: pre;
  overflow-x: auto;
}
p.back {
  text-align: right;
  margin: 4px 0;
}
)";

// Invalid colours, a white background and black text add nothing; no style attribute is written
// when nothing is left.
std::string tdStyle(const NewsletterCell& cell) {
    std::string style;
    if (isColor(cell.background) && !equalsNoCase(cell.background, "#FFFFFF"))
        style += "background-color:" + cell.background + ";";
    if (isColor(cell.fontColor) && !equalsNoCase(cell.fontColor, "#000000"))
        style += "color:" + cell.fontColor + ";";
    return style.empty() ? std::string() : " style=\"" + style + "\"";
}

// Joins the venue names with "・" for the page heading.
std::string venueNames(const NewsletterPage& page) {
    std::string names;
    for (const NewsletterVenue& v : page.venues) {
        if (!names.empty())
            names += "・";
        names += v.name;
    }
    return names;
}

void appendRace(std::string& out, const NewsletterRace& race) {
    const std::string label = escapeHtml(race.label);
    // The escaped label is both the section id and the anchor target in the table of contents, so
    // the two must be built the same way.
    out += "<section class=\"race\" id=\"" + label + "\">\n";
    out += "<h3><span class=\"label\">" + label + "</span>" + escapeHtml(race.title1) + "</h3>\n";
    out += "<p class=\"title2\">" + escapeHtml(race.title2) + "</p>\n";
    out += "<p class=\"pattern\">レースパターン：<span class=\"pattern-name\">" +
           (race.pattern.empty() ? std::string("－") : escapeHtml(race.pattern)) + "</span></p>\n";
    out += "<div class=\"grid\">\n<table>\n<thead>\n<tr>";
    for (const std::string& h : race.headers)
        out += "<th>" + escapeHtml(h) + "</th>";
    out += "</tr>\n</thead>\n<tbody>\n";
    for (const auto& row : race.rows) {
        out += "<tr>";
        for (const NewsletterCell& cell : row)
            out += "<td" + tdStyle(cell) + ">" + cellHtml(cell) + "</td>";
        out += "</tr>\n";
    }
    out += "</tbody>\n</table>\n</div>\n";
    out += "<h4>買い目</h4>\n<pre class=\"tickets\">";
    // The bet lines are joined with newlines inside the <pre>, and no newline follows the last
    // one.
    for (size_t i = 0; i < race.betLines.size(); ++i) {
        if (i > 0)
            out += "\n";
        out += escapeHtml(race.betLines[i]);
    }
    out += "</pre>\n";
    out += "<p class=\"back\"><a href=\"#top\">目次へ戻る</a></p>\n";
    out += "</section>\n";
}

} // namespace

// Turns the five HTML-special characters into entities and drops the C0 controls except tab and
// newline (so CR is removed), as well as DEL. Other bytes are copied as they are, so UTF-8 text
// passes through; the reserve leaves one eighth extra room for entities.
std::string escapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
                break; // C0 controls and DEL
            // C1 controls in UTF-8 are 0xC2 followed by 0x80–0x9F; both bytes are dropped.
            if (c == 0xC2 && i + 1 < text.size() &&
                static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
                ++i; // C1 controls (U+0080..U+009F)
                break;
            }
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string cellHtml(const NewsletterCell& cell) {
    // A plain cell shows its markup characters as text instead of reading them as tags.
    if (cell.plain)
        return escapeHtml(cell.text);
    std::string html;
    for (const Block& block : MarkupReader().read(cell.text))
        html += blockHtml(block);
    return html;
}

std::string newsletterPageHtml(const NewsletterPage& page) {
    const std::string heading = escapeHtml(page.dateText + "　" + venueNames(page) + "　予想");
    std::string out;
    out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out += "<title>" + heading + "</title>\n";
    out += "<style>\n" + std::string(kStyleSheet) + "</style>\n</head>\n<body>\n";
    // id="top" is the target of every race's "目次へ戻る" link.
    out += "<header id=\"top\">\n<h1>" + heading + "</h1>\n</header>\n";

    out += "<nav class=\"toc\">\n<h2>目次</h2>\n";
    for (const NewsletterVenue& venue : page.venues) {
        out += "<div class=\"toc-venue\">\n<h3>" + escapeHtml(venue.name) + "</h3>\n<ol>\n";
        for (const NewsletterRace& race : venue.races) {
            const std::string label = escapeHtml(race.label);
            out += "<li><a href=\"#" + label + "\"><span class=\"label\">" + label + "</span>" +
                   escapeHtml(race.tocText) + "</a></li>\n";
        }
        out += "</ol>\n</div>\n";
    }
    out += "</nav>\n<main>\n";
    for (const NewsletterVenue& venue : page.venues) {
        out += "<section class=\"venue\">\n<h2>" + escapeHtml(venue.name) + "</h2>\n";
        for (const NewsletterRace& race : venue.races)
            appendRace(out, race);
        out += "</section>\n";
    }
    out += "</main>\n</body>\n</html>\n";
    return out;
}

} // namespace velmar::bets
