/*
 * Produces the cells of the main race grid. Each horse gets a row of HTML text, colours, borders
 * and hints across the fixed columns. mainGrid walks the prediction's sort table in order and asks
 * gridRow for each horse. gridRow combines the small formatters above it for bracket, name, past
 * races, indices and mark. The remaining functions supply header labels, hints, the sort status,
 * and the user-odds items with their parsing; newsletterGrid also uses some of them.
 */
#include "present/race_grid.h"

#include "data/codes.h"
#include "data/sjis.h"
#include "data/text.h"
#include "engine/past_races.h"
#include "engine/running_style.h"
#include "engine/tenths.h"
#include "engine/win_chance.h"

namespace velmar::present {

using data::padLeft;
using engine::Column;
using engine::SortCode;

namespace {

const std::string kCentredOpen = "<BR><P ALIGN=\"center\">";

std::string finishText(int32_t f) {
    // The finish is padded to two characters. Places 1 to 3 are bold, 0 shows as "--着", and 12
    // shows as "12着".
    std::string t = padLeft(std::to_string(f), 2) + "着";
    if (f >= 1 && f <= 3)
        return "<B>" + t + "</B>";
    return t == " 0着" ? std::string("--着") : t;
}

std::string timeText(std::string_view raceTime) {
    // A part that starts past the end of the text becomes empty rather than throwing.
    auto part = [&](size_t at, size_t len) {
        return at < raceTime.size() ? data::trim(raceTime.substr(at, len)) : std::string();
    };
    // The text is split into 1, 2 and 1 characters, so "1345" gives "1.34.5". An empty time leaves
    // only the dots, padded to six, and that is shown as "-.--.-".
    std::string t = padLeft(part(0, 1) + "." + part(1, 2) + "." + part(3, 1), 6);
    return t == "    .." ? std::string("-.--.-") : t;
}

} // namespace

// Prefers the rating table's odds rank when the horse has a row there, and falls back to the
// runner record. A horse outside both ranges gives 0, which callers treat as no rank.
int32_t predictedOddsRank(const engine::Prediction& p, int32_t horse) {
    const auto& rows = p.rating.rows;
    if (horse >= 1 && horse <= static_cast<int32_t>(rows.size()))
        return rows[size_t(horse - 1)].oddsRank;
    return horse >= 1 && horse <= static_cast<int32_t>(p.runners.size())
               ? p.runners[size_t(horse - 1)].oddsRank
               : 0;
}

const std::array<std::string, kGridColumns>& gridHeaders() {
    static const std::array<std::string, kGridColumns> h = {
        "枠", "馬", "馬　名", "3走前", "2走前", "前走", "R", "R順位", "O", "O順位", "QV", "印"};
    return h;
}

// The hints line up with gridHeaders by index. The three past-race columns have no hint.
const std::array<std::string, kGridColumns>& gridHeaderHints() {
    static const std::array<std::string, kGridColumns> h = {"枠番でソート",
                                                            "馬番でソート",
                                                            "斤量でソート",
                                                            "",
                                                            "",
                                                            "",
                                                            "R指数⇒レイティングでソート",
                                                            "R順位でソート",
                                                            "O指数⇒オッズでソート",
                                                            "O順位でソート",
                                                            "QV指数でソート",
                                                            "印でソート"};
    return h;
}

// Frame and horse order produce an empty status text, as does any code not listed.
std::string sortStatusText(SortCode code) {
    switch (code) {
    case SortCode::Weight:
        return "斤量でソート";
    case SortCode::RIndex:
        return "R指数でソート";
    case SortCode::RRank:
        return "R順位でソート";
    case SortCode::OIndex:
        return "O指数でソート";
    case SortCode::ORank:
        return "O順位でソート";
    case SortCode::QvIndex:
        return "QV指数でソート";
    case SortCode::Mark:
        return "印でソート";
    case SortCode::Rating:
        return "レイティングでソート";
    case SortCode::Odds:
        return "オッズでソート";
    case SortCode::Frame:
    case SortCode::Horse:
        break;
    }
    return {};
}

std::string frameCell(std::string_view frameNo) {
    return kCentredOpen + std::string(frameNo) + "</P>";
}

std::string horseCell(int32_t horse) {
    return kCentredOpen + std::to_string(horse) + "</P>";
}

// Three lines: sex and age, the name linked with the horse number as its href (horse 5 gives
// HREF="5"), then weight and jockey.
std::string nameCell(const engine::RunnerRecord& r, int32_t horse) {
    return r.sex + std::to_string(r.age) + "歳" + "<BR><font color=\"#0000FF\">" + "<A HREF=\"" +
           std::to_string(horse) + "\">" + r.cardName + "</A></font>" + "<BR>" +
           engine::tenthsText(r.weight) + " " + r.jockeyName;
}

std::string historyRankText(int32_t rank) {
    // The colours are indexed by rank − 1, so only ranks 1 to 4 are coloured: red, orange, green
    // and blue in turn.
    static const char* const colors[] = {"#FF0000", "#FF6600", "#009900", "#0033FF"};
    std::string text = padLeft(std::to_string(rank), 2) + "位";
    if (rank >= 1 && rank <= 4)
        return std::string("<FONT COLOR=\"") + colors[rank - 1] + "\">" + text + "</FONT>";
    return text;
}

std::string historyLine(const engine::HistoryRow& row) {
    std::string odds = row.odds;
    std::string ratingText = engine::tenthsText(row.rating);
    // "/" as odds marks a scratch: both the odds and the rating then show 取消. Otherwise a rating
    // of "0.0" shows as "-".
    if (odds == "/")
        odds = ratingText = "取消";
    else if (ratingText == "0.0")
        ratingText = "-";
    // A zero rating ranked first counts as unrated and shows " -位" instead of a red 1位.
    const std::string rRank = row.rating == 0 && row.ratingRank == 1
                                  ? std::string(" -位")
                                  : historyRankText(row.ratingRank);
    // Padded to 8 and 9 characters so the figures line up; a six-character "(12.3)" gains two
    // leading blanks.
    return padLeft("(" + ratingText + ")", 8) + " " + rRank + padLeft("(" + odds + ")", 9) + " " +
           historyRankText(row.oddsRank);
}

std::string pastRaceCell(const engine::PastRaceRecord& race) {
    // An unlisted race gives an empty cell, even if other fields are set.
    if (!race.listed)
        return {};
    const std::string history = race.history ? historyLine(*race.history) : std::string();
    // Built in one buffer: the grid of a race holds up to 54 of these.
    std::string cell;
    cell.reserve(160 + history.size());
    // Widths come from data::sjisWidth rather than the length of the UTF-8 text. With left set,
    // padding goes before the text to right-align it; otherwise it goes after. Text wider than its
    // field is appended uncut.
    auto appendPadded = [&](std::string_view text, int width, bool left) {
        const int pad = width - data::sjisWidth(text);
        if (left && pad > 0)
            cell.append(static_cast<size_t>(pad), ' ');
        cell.append(text);
        if (!left && pad > 0)
            cell.append(static_cast<size_t>(pad), ' ');
    };

    appendPadded(race.meetingText, 8, false);
    appendPadded(race.monthDayText, 7, false);
    appendPadded(race.classText, 10, false);
    cell += ' ';
    cell += finishText(race.finish);
    cell += '/';
    // A runner count of 0 shows "--"; any other count is right-aligned in two, so 9 gives " 9".
    if (race.runnerCount == 0)
        cell += "--";
    else
        appendPadded(std::to_string(race.runnerCount), 2, true);
    cell += "頭<BR>";

    cell += data::trackKindText(race.surface);
    // At most the first four characters of the distance are kept.
    cell.append(std::to_string(race.distance), 0, 4);
    cell += "m ";
    cell += timeText(race.raceTime);
    cell += ' ';
    appendPadded(race.jockey, 7, false);
    appendPadded(race.weightCarried, 5, true);
    cell += ' ';
    // Blank corner positions are replaced by 13 spaces so the line keeps its width.
    cell += data::trimmed(race.corners).empty() ? std::string(13, ' ') : race.corners;
    // The line break and six spaces indent the history line under the race text.
    cell += "<BR>      ";
    cell += history;
    return cell;
}

// Returns five cells in column order from RIndex: R index, R rank, O index, O rank, QV. A
// scratched runner ("/" odds) shows 取消 in place of both rating and odds; otherwise a zero rating
// shows "-". Ranks up to 4 are bold, and the index beside them turns red.
std::array<std::string, 5> indexCells(const engine::RunnerRecord& r, int32_t oddsRank) {
    const bool scratched = r.oddsText == "/";
    const std::string ratingText = scratched       ? std::string("取消")
                                   : r.rating != 0 ? engine::tenthsText(r.rating)
                                                   : std::string("-");
    const std::string oddsText = scratched ? std::string("取消") : r.oddsText;
    const std::string& open = kCentredOpen;
    // Ranks of 4 or less, including 0, are bold.
    auto rankCell = [&](int32_t rank) {
        return rank <= 4 ? open + "<B>" + std::to_string(rank) + "位</B></P>"
                         : open + std::to_string(rank) + "位</P>";
    };
    std::array<std::string, 5> c;
    c[0] = r.ratingRank <= 4
               ? open + "<FONT COLOR=\"#FF0000\"><B>" + std::to_string(r.rIndex) +
                     "</B></FONT><BR>(" + ratingText + ")</P>"
               : open + std::to_string(r.rIndex) + "</FONT><BR>(" + ratingText + ")</P>";
    c[1] = rankCell(r.ratingRank);
    c[2] = oddsRank <= 4 ? open + "<FONT COLOR=\"#FF0000\"><B>" + std::to_string(r.oIndex) +
                               "</B></FONT><BR>(" + oddsText + ")</P>"
                         : open + std::to_string(r.oIndex) + "<BR>(" + oddsText + ")</P>";
    c[3] = rankCell(oddsRank);
    c[4] = open + "<FONT COLOR=\"#006699\"><B>" + std::to_string(r.qvIndex) + "</B></FONT></P>";
    return c;
}

std::string markCell(int position) {
    return kCentredOpen + engine::markSymbol(position) + "</P>";
}

// Reads the bracket digit at 1-based position digitAt of the cell text and maps it to background
// and font colours. Bracket 1, any unlisted character, and a position of 0 or past the end all
// give white with black text.
CellColors frameColors(std::string_view cell, size_t digitAt) {
    const char digit = digitAt >= 1 && digitAt <= cell.size() ? cell[digitAt - 1] : '\0';
    switch (digit) {
    case '2':
        return {"#000000", "#FFFFFF"};
    case '3':
        return {"#FF0000", "#FFFFFF"};
    case '4':
        return {"#0000FF", "#FFFFFF"};
    case '5':
        return {"#FFFF00", "#000000"};
    case '6':
        return {"#008000", "#FFFFFF"};
    case '7':
        return {"#FF9900", "#000000"};
    case '8':
        return {"#FF66FF", "#000000"};
    default:
        return {"#FFFFFF", "#000000"};
    }
}

std::string pastRaceBackground(const engine::RunnerRecord& r, int index) {
    // Index 0 is the most recent race. An index outside 0 to 2, a surface of 0, or a race not run
    // is greyed. Finishes 1 to 3 get their own tints; any other finish is white.
    if (index < 0 || index > 2)
        return "#DDDDDD";
    const engine::PastRaceRecord& race = r.pastRaces[size_t(index)];
    if (race.surface == 0 || !race.ran)
        return "#DDDDDD";
    switch (race.finish) {
    case 1:
        return "#FFD6D6";
    case 2:
        return "#FFE3C5";
    case 3:
        return "#D5E9F4";
    default:
        return "#FFFFFF";
    }
}

std::vector<std::string> userOddsItems(int dataRows) {
    // The first item is empty (no rank entered), so item i is rank i. Three data rows give "",
    // "1位", "2位", "3位".
    std::vector<std::string> items{""};
    for (int i = 1; i <= dataRows; ++i)
        items.push_back(std::to_string(i) + "位");
    return items;
}

int32_t userOddsRankOfItem(std::string_view item) {
    const size_t mark = item.find("位");
    // Parses the number before 位. The empty item has no 位 and gives 0.
    return mark == std::string_view::npos ? 0 : data::intOf(item.substr(0, mark));
}

std::string userOddsCell(int32_t rank) {
    // Zero or less gives an empty cell, matching the empty item in userOddsItems.
    if (rank <= 0)
        return {};
    return "<BR><P Align=\"center\">" + std::to_string(rank) + "位</p>";
}

std::string styleColorTag(engine::RunningStyle style) {
    // RunningStyle::None has no colour tag, and styledText then leaves out the style name.
    switch (style) {
    case engine::RunningStyle::FrontRunner:
        return "<font color=\"#FF3333\">";
    case engine::RunningStyle::Stalker:
        return "<font color=\"#0066FF\">";
    case engine::RunningStyle::Closer:
        return "<font color=\"#FF6600\">";
    case engine::RunningStyle::DeepCloser:
        return "<font color=\"#339900\">";
    case engine::RunningStyle::None:
        break;
    }
    return {};
}

std::string styledText(engine::RunningStyle style, std::string_view change) {
    const std::string tag = styleColorTag(style);
    const std::string styled = tag.empty()
                                   ? std::string()
                                   : tag + std::string(engine::runningStyleName(style)) + "</font>";
    // With both a style and a change they are joined by "・", and a change alone is returned alone.
    // A style with no change, or neither, yields empty text.
    if (!styled.empty() && !change.empty())
        return styled + "・" + std::string(change);
    if (styled.empty() && !change.empty())
        return std::string(change);
    return {};
}

GridRow gridRow(const engine::Prediction& p, int32_t horse) {
    GridRow row;
    row.horse = horse;
    // A horse number outside the runners gives a row with only horse set and every cell default.
    if (horse < 1 || horse > static_cast<int32_t>(p.runners.size()))
        return row;
    const engine::RunnerRecord& r = p.runners[size_t(horse - 1)];
    auto& cells = row.cells;
    cells[0].text = frameCell(r.frameNo);
    const CellColors frame = frameColors(cells[0].text);
    cells[0].background = frame.background;
    cells[0].fontColor = frame.font;
    cells[1].text = horseCell(horse);
    cells[2].text = nameCell(r, horse);

    // Past races, most recent on the right; a border where the horse rested
    // more than three months before its next race.
    for (int c = int(Column::ThirdLastRace); c <= int(Column::LastRace); ++c) {
        // ThirdLastRace maps to pastRaces[2] and LastRace to pastRaces[0], so the most recent race
        // lands rightmost.
        const int index = int(Column::LastRace) - c;
        GridCell& cell = cells[size_t(c)];
        const engine::PastRaceRecord& race = r.pastRaces[size_t(index)];
        cell.text = pastRaceCell(race);
        cell.background = pastRaceBackground(r, index);
        // The race following pastRaces[0] is the current one, so its date is raceDate. Each older
        // race is compared with the next newer past race.
        const engine::DateTime& next =
            index == 0 ? r.raceDate : r.pastRaces[size_t(index - 1)].date;
        if (engine::longBreak(race.date, next)) {
            cell.rightBorderWidth = 2;
            cell.rightBorderColor = kBreakBorderColor;
        }
    }

    // The index cells need both ratings and odds; otherwise those five columns stay empty.
    if (p.hasRatings && p.hasOdds) {
        const auto index = indexCells(r, predictedOddsRank(p, horse));
        for (size_t c = 0; c < index.size(); ++c)
            cells[size_t(Column::RIndex) + c].text = index[c];
    }
    // An entered odds rank overwrites the R index text written just above.
    if (r.enteredOddsRank)
        cells[size_t(Column::RIndex)].text = userOddsCell(*r.enteredOddsRank);
    // The QV cell tells the runner's chance and expected return.
    cells[size_t(Column::QvIndex)].hint =
        engine::winChanceLine(r.winChance, r.expectedReturn, p.winModel);

    // As in the newsletter grid, the first mark position holding the horse sets the symbol.
    for (int u = 0; u < 6; ++u) {
        if (p.markedHorses[size_t(u)] == horse) {
            cells[size_t(Column::Mark)].text = markCell(u + 1);
            break;
        }
    }
    return row;
}

MainGrid mainGrid(const engine::Prediction& p) {
    MainGrid g;
    g.headers = gridHeaders();
    g.headerHints = gridHeaderHints();
    // Rows follow the sort table's order, so the grid arrives already sorted. A sort key naming a
    // horse outside the runners becomes a bare row.
    g.rows.reserve(p.sortTable.size());
    for (const engine::SortKeys& k : p.sortTable)
        g.rows.push_back(gridRow(p, k.horse));
    // The sort marker's enum value is used directly as the column index.
    g.sortMarkerColumn = static_cast<int>(p.sort.marker);
    g.sortAscending = p.sort.ascending;
    g.sortStatusText = sortStatusText(p.sort.code);
    return g;
}

} // namespace velmar::present
