/*
 * Builds the printed sheet's title block as one text joined with "\r\n", then splits it into
 * lines. The bet rows come from betPanel: the quinella and trio texts are each padded to 32 with
 * data::padRight, and the trifecta text is appended after them. The bet part is added only when
 * the first marked horse is above zero.
 */
#include "present/sheet_lines.h"

#include "data/text.h"
#include "engine/bet_suggestions.h"
#include "engine/running_style.h"
#include "present/bet_panel.h"

namespace velmar::present {

namespace {

std::string padTo32(const std::string& s) {
    return data::padRight(s, 32);
}

// The flow prefixes move one blank to the front so the columns line up.
std::string shifted(std::string s) {
    s = data::replaceAll(s, " 軸　⇒", "　軸⇒");
    return data::replaceAll(s, " 1着　⇒", "　 1着⇒");
}

} // namespace

std::vector<std::string> printTitleLines(const engine::Prediction& p) {
    std::string text = p.titleText1 + "\r\n" + p.titleText2 + "\r\n\r\n";
    if (p.markedHorses[0] > 0) {
        const std::string_view name = engine::patternName(p.racePattern);
        text += (name.empty() ? std::string() : "パターン⇒" + std::string(name)) + "\r\n\r\n";
        const BetPanel b = betPanel(p);
        // Trifecta joins only in a race that isTrifectaRace accepts and whose trifecta title is
        // not blank after trimming; otherwise each row holds two columns.
        const bool trifecta =
            engine::isTrifectaRace(p.raceNo) && !data::trim(b.trifecta.title).empty();
        std::string a = padTo32(b.quinella.title) + padTo32(b.trio.title);
        std::string l2 = padTo32(shifted(b.quinella.line1)) + padTo32(shifted(b.trio.line1));
        std::string l3 = padTo32(b.quinella.line2) + padTo32(b.trio.line2);
        if (trifecta) {
            // The trifecta is the last column, so it is appended without padding.
            a += b.trifecta.title;
            l2 += shifted(b.trifecta.line1);
            l3 += b.trifecta.line2;
        }
        for (const std::string* line : {&a, &l2, &l3}) {
            // After each row is appended, the whole text goes through data::trim and one "\r\n" is
            // put back before the next row.
            text = data::trim(text + *line + "\r\n");
            text += "\r\n";
        }
    }
    // Split into lines; the text ends in one line break.
    std::vector<std::string> lines;
    // A trailing "\r\n" makes no empty last entry because the loop stops once start reaches the
    // end: "a\r\nb\r\n" gives {"a","b"}, while "a\r\n\r\nb" gives {"a","","b"}.
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

} // namespace velmar::present
