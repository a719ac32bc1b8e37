// velmar-cli review: did the recorded predictions come true? The figures of
// the recorded races in a period, as tables or as JSON.

#include "bets/review_figures.h"
#include "bets/review_record.h"
#include "bets/review_report.h"
#include "bets/review_table.h"
#include "cli/commands.h"
#include "data/sjis.h"
#include "data/text.h"
#include "history/history_store.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cmath>

#include <algorithm>
#include <iostream>
#include <memory>

namespace velmar::cli {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// from and to hold the raw text, which runReview parses. An empty value leaves that end of the
// range unset.
struct ReviewArgs {
    std::string home;
    std::string db;
    std::string from;
    std::string to;
    bool json = false;
};

// A date of 0 or below becomes an empty string, so an open end of the range shows as "" in the
// JSON.
std::string dateKey(int32_t ymd) {
    return ymd > 0 ? std::to_string(ymd) : "";
}

Json lineJson(const bets::ReviewLine& l) {
    return {
        {"runs", l.runs}, {"known", l.known}, {"wins", l.wins}, {"top2", l.top2}, {"top3", l.top3}};
}

// The keys are ranks counted from 1: index 0 becomes "1".
Json ranksJson(const std::array<bets::ReviewLine, bets::kReviewRanks>& lines) {
    Json out = Json::object();
    for (size_t i = 0; i < lines.size(); ++i)
        out[std::to_string(i + 1)] = lineJson(lines[i]);
    return out;
}

Json ticketJson(const bets::TicketLine& t) {
    return {{"tickets", t.tickets}, {"decided", t.decided}, {"hits", t.hits}};
}

Json calibrationJson(const bets::Calibration& c) {
    Json bands = Json::array();
    for (const bets::CalibrationBand& b : c.bands)
        bands.push_back({{"from", b.from},
                         {"to", b.to},
                         {"runners", b.runners},
                         {"expected", b.expected},
                         {"standardError", std::sqrt(b.variance)},
                         {"wins", b.wins}});
    return {{"races", c.races},
            {"bands", bands},
            {"logLoss", {{"model", c.logLossModel}, {"market", c.logLossMarket}}},
            {"pseudoR2", {{"model", c.pseudoR2Model}, {"market", c.pseudoR2Market}}}};
}

Json reviewJson(const bets::ReviewFigures& f) {
    Json marks = Json::object();
    for (size_t i = 0; i < f.marks.size(); ++i)
        marks[bets::kReviewMarkSymbols[i]] = lineJson(f.marks[i]);
    Json patterns = Json::object();
    // Pattern keys start at "0", unlike the rank keys, which start at "1".
    for (size_t i = 0; i < f.patterns.size(); ++i)
        patterns[std::to_string(i)] = lineJson(f.patterns[i]);
    return {{"from", dateKey(f.from)},
            {"to", dateKey(f.to)},
            {"races", f.races},
            {"runners", f.runners},
            {"known", f.known},
            {"marks", marks},
            {"ratingRank", ranksJson(f.ratingRank)},
            {"oddsRank", ranksJson(f.oddsRank)},
            {"qvRank", ranksJson(f.qvRank)},
            {"gapHorses", lineJson(f.gapHorses)},
            {"patterns", patterns},
            {"tickets",
             {{"quinella", ticketJson(f.quinella)},
              {"trio", ticketJson(f.trio)},
              {"trifecta", ticketJson(f.trifecta)}}},
            {"popularity",
             {{"known", f.popularity.known},
              {"exact", f.popularity.exact},
              {"within1", f.popularity.within1}}},
            {"calibration", calibrationJson(f.calibration)}};
}

// One table with its columns lined up: the label left, numbers right.
void printTable(std::ostream& out, const bets::ReviewTable& t) {
    // Each column is as wide as its widest cell, measured with sjisWidth over the header and every
    // row. Cells beyond the header count are neither measured nor printed.
    std::vector<int> widths(t.headers.size(), 0);
    auto measure = [&](const std::vector<std::string>& row) {
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], data::sjisWidth(row[c]));
    };
    measure(t.headers);
    for (const auto& row : t.rows)
        measure(row);
    auto line = [&](const std::vector<std::string>& row) {
        std::string text;
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            text += c == 0 ? data::padRight(row[c], widths[c])
                           : "  " + data::padLeft(row[c], widths[c]);
        out << text << "\n";
    };
    out << "■ " << t.title << "\n";
    line(t.headers);
    for (const auto& row : t.rows)
        line(row);
    out << "\n";
}

void printTables(std::ostream& out, const bets::ReviewFigures& f) {
    out << "成績検証 " << bets::reviewPeriodText(f) << "\n\n";
    // When no races are recorded, only the period line and kNothingRecordedText are printed.
    if (f.races == 0) {
        out << bets::kNothingRecordedText << std::endl;
        return;
    }
    for (const bets::ReviewTable& t : bets::reviewTables(f))
        printTable(out, t);
    out.flush();
}

// The figures of the period from the history, after recording the results
// the loaded day carries. A history that cannot be opened or read is
// reported; the review then has nothing recorded.
bets::ReviewFigures readFigures(const fs::path& home, const ReviewArgs& args,
                                const bets::ReviewRange& range) {
    // Every failure path returns an empty review over the same range, with the error on stderr.
    // fail is never called, so the exit status stays 0.
    const history::HistoryLocation location = historyLocation(home, args.db);
    if (auto missing = missingHistoryMessage(location)) {
        std::cerr << *missing << std::endl;
        return bets::computeReview({}, range);
    }
    history::HistoryStore store;
    if (Status s = store.connectHistory(location); !s) {
        std::cerr << s.error().message << std::endl;
        return bets::computeReview({}, range);
    }
    // The counts are only a report; the figures read what was stored.
    if (auto day = loadDay(home))
        (void)bets::recordDayResults(store, *day);
    // The loaded day's results are recorded first, so this read includes them. A day that cannot
    // be loaded is skipped silently.
    auto figures = bets::reviewFigures(store, range);
    if (!figures)
        std::cerr << figures.error().message << std::endl;
    // Disconnects even when reading the figures failed.
    if (Status s = store.disconnectHistory(); !s)
        std::cerr << s.error().message << std::endl;
    return figures ? *figures : bets::computeReview({}, range);
}

void runReview(const ReviewArgs& args) {
    bets::ReviewRange range;
    // Walks through --from then --to. A bad date fails before the history is touched, and an empty
    // one leaves that end open.
    for (const auto& [text, ymd] : {std::pair{&args.from, &range.from}, {&args.to, &range.to}}) {
        if (text->empty())
            continue;
        auto date = bets::reviewDateOf(*text);
        if (!date) {
            fail("日付は YYYYMMDD で指定してください: " + *text);
            return;
        }
        *ymd = *date;
    }
    const fs::path home = data::resolveHome(args.home);
    const bets::ReviewFigures figures = readFigures(home, args, range);
    // The JSON is indented by two spaces, and its keys keep the order in which reviewJson built
    // them.
    if (args.json)
        std::cout << reviewJson(figures).dump(2) << std::endl;
    else
        printTables(std::cout, figures);
}

} // namespace

void registerReviewCommands(CLI::App& app) {
    auto args = std::make_shared<ReviewArgs>();
    CLI::App* cmd = app.add_subcommand("review", "記録した予想の成績を検証する（印・順位・"
                                                 "パターン・GAP馬・買い目の的中率）");
    cmd->add_option("--home", args->home, "Velmarのホームフォルダ");
    cmd->add_option("--from", args->from, "期間の初日 YYYYMMDD（省略時は記録の最初から）");
    cmd->add_option("--to", args->to, "期間の最終日 YYYYMMDD（省略時は記録の最後まで）");
    cmd->add_flag("--json", args->json, "JSONで出力する");
    addHistoryDbOption(cmd, args->db);
    // Like the other commands, the callback holds the shared arguments that the parser fills.
    cmd->callback([args] { runReview(*args); });
}

} // namespace velmar::cli
