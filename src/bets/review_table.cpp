/*
 * Turns a ReviewFigures value into the list of titled string tables that reviewTables returns. The
 * fixed tables come first: summary, marks, the three rank breakdowns, gap horses, patterns,
 * tickets and popularity. Two calibration tables follow only when the calibration counted races.
 * Every table built from ReviewLine values uses lineRow and so shares kLineHeaders, while ticket
 * tables use ticketRow. Rates go through percentText, which prints "-" instead of dividing by a
 * zero or negative denominator.
 */
#include "bets/review_table.h"

#include "engine/running_style.h"

#include <cmath>
#include <cstdio>

namespace velmar::bets {

namespace {

// Prints v with the requested number of decimals through snprintf's %.*f; for example
// fixedText(0.69315, 4) gives "0.6932".
std::string fixedText(double v, int decimals) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// "5-10%" for the band from 5 % to 10 %.
std::string bandText(const CalibrationBand& b) {
    // Each bound is rounded to a whole percent with lround, which rounds halves away from zero, so
    // a bound of 0.125 prints as 13.
    return std::to_string(static_cast<int>(std::lround(b.from * 100))) + "-" +
           std::to_string(static_cast<int>(std::lround(b.to * 100))) + "%";
}

// Ten headers matching, in order, the ten cells lineRow builds; the first is empty because the
// first cell of each row holds its label.
const std::vector<std::string> kLineHeaders = {"",     "頭数", "判明",   "判明率", "1着",
                                               "勝率", "連対", "連対率", "3着内",  "複勝率"};

// The coverage rate divides known by runs, but the win, top-2 and top-3 rates divide only by
// known, so runners without an outcome do not lower them; runs 10, known 8, wins 2 gives 80.0% and
// 25.0%.
std::vector<std::string> lineRow(const std::string& label, const ReviewLine& l) {
    using std::to_string;
    return {label,
            to_string(l.runs),
            to_string(l.known),
            percentText(l.known, l.runs),
            to_string(l.wins),
            percentText(l.wins, l.known),
            to_string(l.top2),
            percentText(l.top2, l.known),
            to_string(l.top3),
            percentText(l.top3, l.known)};
}

// One row per rank position, labelled from one upward (index 0 becomes "1位"), with kReviewRanks
// rows in all.
ReviewTable rankTable(const std::string& title, const std::array<ReviewLine, kReviewRanks>& lines) {
    ReviewTable t{title, kLineHeaders, {}};
    for (size_t i = 0; i < lines.size(); ++i)
        t.rows.push_back(lineRow(std::to_string(i + 1) + "位", lines[i]));
    return t;
}

// Same scheme as lineRow for tickets: the decided rate is over all tickets, the hit rate only over
// decided ones; the six cells match the 買い目 table's headers.
std::vector<std::string> ticketRow(const std::string& label, const TicketLine& l) {
    using std::to_string;
    return {label,
            to_string(l.tickets),
            to_string(l.decided),
            percentText(l.decided, l.tickets),
            to_string(l.hits),
            percentText(l.hits, l.decided)};
}

// Splits a yyyymmdd integer, so 20270102 gives "2027/01/02"; zero or negative means no date and
// gives an empty string, which leaves that end of the period blank.
std::string dateText(int32_t ymd) {
    if (ymd <= 0)
        return "";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", ymd / 10000, ymd / 100 % 100, ymd % 100);
    return buf;
}

} // namespace

std::string percentText(int part, int whole) {
    if (whole <= 0)
        return "-";
    char buf[32];
    // Multiplying by 100.0 first makes the division floating-point; integer division would give 0
    // for any part smaller than whole.
    std::snprintf(buf, sizeof buf, "%.1f%%", 100.0 * part / whole);
    return buf;
}

std::string reviewPeriodText(const ReviewFigures& f) {
    return dateText(f.from) + "〜" + dateText(f.to);
}

std::vector<ReviewTable> reviewTables(const ReviewFigures& f) {
    using std::to_string;
    std::vector<ReviewTable> tables;
    // The summary is a single row whose coverage rate is known runners over all runners.
    tables.push_back({"対象",
                      {"期間", "レース", "頭数", "判明", "判明率"},
                      {{reviewPeriodText(f), to_string(f.races), to_string(f.runners),
                        to_string(f.known), percentText(f.known, f.runners)}}});

    ReviewTable marks{"印別", kLineHeaders, {}};
    // Mark labels come from kReviewMarkSymbols at the same index as f.marks, so that array needs
    // at least as many entries as there are marks.
    for (size_t i = 0; i < f.marks.size(); ++i)
        marks.rows.push_back(lineRow(kReviewMarkSymbols[i], f.marks[i]));
    tables.push_back(std::move(marks));
    tables.push_back(rankTable("R順位別", f.ratingRank));
    tables.push_back(rankTable("O順位別", f.oddsRank));
    tables.push_back(rankTable("QV順位別", f.qvRank));
    tables.push_back({"単勝GAP馬", kLineHeaders, {lineRow("GAP馬", f.gapHorses)}});

    ReviewTable patterns{"パターン別（◎）", kLineHeaders, {}};
    for (size_t i = 0; i < f.patterns.size(); ++i) {
        // Each index of f.patterns is cast to engine::RacePattern, so the array's order follows
        // the enum's values; None gets its own label instead of patternName.
        const auto pattern = static_cast<engine::RacePattern>(i);
        patterns.rows.push_back(lineRow(pattern == engine::RacePattern::None
                                            ? std::string("なし")
                                            : std::string(engine::patternName(pattern)),
                                        f.patterns[i]));
    }
    tables.push_back(std::move(patterns));

    tables.push_back({"買い目",
                      {"", "点数", "確定", "確定率", "的中", "的中率"},
                      {ticketRow("馬連", f.quinella), ticketRow("3連複", f.trio),
                       ticketRow("3連単", f.trifecta)}});

    // Popularity coverage is taken against all runners of the summary, while the exact and
    // within-one rates are taken only against runners whose popularity was known.
    const PopularityLine& p = f.popularity;
    tables.push_back(
        {"O順位と人気",
         {"", "判明", "判明率", "一致", "一致率", "±1以内", "±1以内率"},
         {{"O順位", to_string(p.known), percentText(p.known, f.runners), to_string(p.exact),
           percentText(p.exact, p.known), to_string(p.within1), percentText(p.within1, p.known)}}});

    const Calibration& c = f.calibration;
    // With zero calibration races no calibration tables are added, and the vector ends with the
    // popularity table.
    if (c.races > 0) {
        ReviewTable chances{"勝率の較正（勝者判明 " + to_string(c.races) + " レース）",
                            {"勝率", "頭数", "期待勝利数", "勝利数", "標準誤差"},
                            {}};
        // The standard-error column is the square root of each band's variance, printed with one
        // decimal beside the expected and actual win counts.
        for (const CalibrationBand& b : c.bands)
            chances.rows.push_back({bandText(b), to_string(b.runners), fixedText(b.expected, 1),
                                    to_string(b.wins), fixedText(std::sqrt(b.variance), 1)});
        tables.push_back(std::move(chances));
        // Log loss and pseudo-R2 use four decimals, one row for the model and one for the market
        // odds.
        tables.push_back(
            {"勝率の当てはまり",
             {"", "対数損失", "疑似R2"},
             {{"モデル", fixedText(c.logLossModel, 4), fixedText(c.pseudoR2Model, 4)},
              {"市場オッズ", fixedText(c.logLossMarket, 4), fixedText(c.pseudoR2Market, 4)}}});
    }
    return tables;
}

} // namespace velmar::bets
