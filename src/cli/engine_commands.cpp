// velmar-cli predict: one race (or every race) of the loaded day, as the main
// window shows it, for the terminal or as JSON.

#include "bets/bet_text.h"
#include "bets/review_record.h"
#include "cli/commands.h"
#include "data/race_day.h"
#include "data/text.h"
#include "engine/grid_sort.h"
#include "engine/prediction.h"
#include "engine/running_style.h"
#include "engine/tenths.h"
#include "history/history_store.h"
#include "present/bet_panel.h"
#include "present/race_grid.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <ctime>
#include <iostream>
#include <memory>

namespace velmar::cli {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Parsed options of predict; sortCode starts as the horse-number order and is turned into an
// engine::SortCode in runPredict.
struct PredictArgs {
    std::string home;
    int race = 0;
    bool json = false;
    bool all = false;
    int sortCode = static_cast<int>(engine::SortCode::Horse);
};

// A missing value becomes JSON null rather than a number.
json optionalJson(const std::optional<double>& v) {
    return v ? json(*v) : json(nullptr);
}

json modelJson(const engine::WinModel& m) {
    // Any kind other than Fitted is labelled "market".
    const bool fitted = m.kind == engine::WinModel::Kind::Fitted;
    return {{"kind", fitted ? "fitted" : "market"},
            {"races", m.races},
            {"text", engine::winModelText(m)},
            {"coefficients", {{"rating", m.ratingWeight}, {"market", m.marketWeight}}},
            {"standardErrors", {{"rating", m.ratingError}, {"market", m.marketError}}},
            {"logLikelihood", m.logLikelihood}};
}

// Builds one JSON object per race from several parts: the runner fields, each runner's grid cell
// texts and background colours, the non-empty gap horses, the tickets without the kNoTicket
// placeholder, and the bet text lines built with the race's texts.
json predictionJson(const engine::Prediction& p, const data::RaceDay& day) {
    json runners = json::array(), cells = json::array(), colors = json::array();
    for (size_t i = 0; i < p.runners.size(); ++i) {
        const engine::RunnerRecord& r = p.runners[i];
        // h is the 1-based horse number; it is used both in the runner object and to ask gridRow
        // for that horse's row, which keeps the cells in horse order.
        const int32_t h = static_cast<int32_t>(i + 1);
        runners.push_back({{"horse", h},
                           {"frame", r.frameNo},
                           {"name", r.horseName},
                           {"weight", engine::tenthsText(r.weight)},
                           {"jockey", r.jockeyText},
                           {"rating", r.rating},
                           {"ratingRank", r.ratingRank},
                           {"oddsRank", r.oddsRank},
                           {"oddsText", r.oddsText},
                           {"rIndex", r.rIndex},
                           {"oIndex", r.oIndex},
                           {"qvIndex", r.qvIndex},
                           {"runningStyle", engine::runningStyleName(r.runningStyle)},
                           {"distanceChange", engine::distanceChangeName(r.distanceChange)},
                           {"winChance", optionalJson(r.winChance)},
                           {"expectedReturn", optionalJson(r.expectedReturn)},
                           {"winPoints", r.winPoints},
                           {"returnPoints", r.returnPoints}});
        // Cells in horse-number order, whatever the grid's sort.
        json rowCells = json::array(), rowColors = json::array();
        for (const present::GridCell& c : present::gridRow(p, h).cells) {
            rowCells.push_back(c.text);
            rowColors.push_back(c.background);
        }
        cells.push_back(rowCells);
        colors.push_back(rowColors);
    }
    json gaps = json::array();
    for (const std::string& g : p.gapHorses)
        if (!g.empty())
            gaps.push_back(g);
    // Drops the kNoTicket placeholder so that each ticket list holds only real tickets.
    auto tickets = [](const std::vector<std::string>& list) {
        json out = json::array();
        for (const std::string& t : list)
            if (t != engine::kNoTicket)
                out.push_back(t);
        return out;
    };
    return {{"race", p.raceIndex},
            {"pattern", static_cast<int>(p.racePattern)},
            {"hasRatings", p.hasRatings},
            {"hasOdds", p.hasOdds},
            {"favouritesRated", p.favouritesRated},
            {"quinellaFlow", p.quinellaFlow},
            {"trifectaFlow", p.trifectaFlow},
            {"trioFlow", p.trioFlow},
            {"marks", p.markedHorses},
            {"gapHorses", gaps},
            {"model", modelJson(p.winModel)},
            {"runners", runners},
            {"tickets",
             {{"quinella", tickets(p.tickets.quinella)},
              {"trio", tickets(p.tickets.trio)},
              {"trifecta", tickets(p.tickets.trifecta)}}},
            {"betText", bets::betText(p, day.texts(p.raceIndex)).lines},
            {"cells", cells},
            {"colors", colors}};
}

// Returns the symbol of the first of the six mark slots holding this horse, where slot u shows as
// markSymbol(u + 1). Horse 0 never matches, so slots holding 0 produce no symbol.
std::string markOf(const engine::Prediction& p, int32_t horse) {
    for (int u = 0; u < 6; ++u)
        if (p.markedHorses[u] == horse && horse != 0)
            return engine::markSymbol(u + 1);
    return "";
}

// The race as the user reads it in a terminal: titles, pattern, one line per
// runner in the grid's order, the bet panel.
void printTable(std::ostream& out, const engine::Prediction& p) {
    using data::padLeft;
    using data::padRight;
    out << p.titleText1 << "\n" << p.titleText2 << "\n";
    // The pattern is shown only when bets are shown and a pattern other than None was found;
    // otherwise a dash.
    out << "パターン: "
        << (p.betsShown && p.racePattern != engine::RacePattern::None
                ? std::string(engine::patternName(p.racePattern))
                : std::string("-"))
        << "\n";
    out << padLeft("馬", 3) << " " << padRight("馬名", 20) << padLeft("Rate", 6)
        << padLeft("R順位", 6) << padLeft("R", 4) << padLeft("オッズ", 8) << padLeft("O順位", 6)
        << padLeft("O", 4) << padLeft("QV", 5) << padLeft("印", 4) << "  脚質  距離\n";
    // Rows follow sortTable, the order chosen by --sort. A horse number outside 1 to the runner
    // count is skipped instead of indexing past the vector.
    for (const engine::SortKeys& row : p.sortTable) {
        if (row.horse < 1 || row.horse > static_cast<int32_t>(p.runners.size()))
            continue;
        const engine::RunnerRecord& r = p.runners[size_t(row.horse - 1)];
        // The R, O and QV columns stay blank unless the race has both ratings and odds.
        const bool shown = p.hasRatings && p.hasOdds;
        // The rating divided by ten goes to format01, and a zero rating prints as a dash.
        const std::string rate = r.rating ? data::format01(r.rating / 10.0) : "-";
        out << padLeft(std::to_string(row.horse), 3) << " " << padRight(r.horseName, 20)
            << padLeft(rate, 6) << padLeft(std::to_string(r.ratingRank), 6)
            << padLeft(shown ? std::to_string(r.rIndex) : "", 4)
            << padLeft(r.oddsText == "/" ? "取消" : r.oddsText, 8)
            << padLeft(std::to_string(r.oddsRank), 6)
            << padLeft(shown ? std::to_string(r.oIndex) : "", 4)
            << padLeft(shown ? std::to_string(r.qvIndex) : "", 5)
            << padLeft(markOf(p, row.horse), 4) << "  "
            << padRight(std::string(engine::runningStyleName(r.runningStyle)), 6)
            << engine::distanceChangeName(r.distanceChange) << "\n";
    }
    const present::BetPanel panel = present::betPanel(p);
    // With the panel hidden only kNoBetsText follows the runners, and the gap horses are not
    // printed.
    if (!panel.shown) {
        out << bets::kNoBetsText << "\n\n";
        return;
    }
    // Only visible groups print, each as its title and first line, with the second line added when
    // it is not empty.
    for (const present::BetPanelGroup* g : {&panel.quinella, &panel.trio, &panel.trifecta}) {
        if (!g->visible)
            continue;
        out << g->title << "  " << g->line1;
        if (!g->line2.empty())
            out << "  " << g->line2;
        out << "\n";
    }
    for (const std::string& gap : p.gapHorses)
        if (!gap.empty())
            out << "GAP馬: " << gap << "\n";
    out << "\n";
}

void runPredict(const PredictArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    auto loaded = loadDay(home);
    if (!loaded) {
        fail(loaded.error().message);
        return;
    }
    const data::RaceDay& day = *loaded;

    engine::PredictOptions options = predictOptionsFor(home);
    // A sort number without a matching SortCode falls back to horse order.
    options.sortCode = engine::sortCodeOfNumber(args.sortCode).value_or(engine::SortCode::Horse);
    // The history only when the home already has one: predicting never creates it.
    auto store = std::make_unique<history::HistoryStore>();
    std::error_code ec;
    // History is used only when the database file already exists. A connection error is printed on
    // stderr, and prediction goes on without history or a win model.
    if (fs::exists(data::historyDatabasePath(home), ec)) {
        if (Status s = store->connectHistory({home, {}}); !s)
            std::cerr << s.error().message << std::endl;
        else {
            options.history = store->supplier();
            options.winModel = bets::winModelForDay(*store, day);
        }
    }

    // --all covers races 0 to raceCount - 1, otherwise only --race. The first failed prediction
    // sets the error status and stops the loop, so later races are not printed.
    const int first = args.all ? 0 : args.race;
    const int last = args.all ? day.raceCount - 1 : args.race;
    for (int k = first; k <= last; ++k) {
        auto p = engine::predictRace(day, k, options);
        if (!p) {
            fail(p.error().message);
            break;
        }
        for (const std::string& m : p->messages)
            std::cerr << m << std::endl;
        // JSON is printed only for a single race; with --all the --json flag has no effect and
        // every race prints as a table.
        if (args.json && !args.all)
            std::cout << predictionJson(*p, day).dump(2) << std::endl;
        else
            printTable(std::cout, *p);
    }
    // The predictions are printed; the lookups' connection closing badly changes none of them.
    if (store->connected())
        (void)store->disconnectHistory();
}

} // namespace

void registerEngineCommands(CLI::App& app) {
    auto args = std::make_shared<PredictArgs>();
    CLI::App* cmd = app.add_subcommand("predict", "レースを予想して表示する");
    cmd->add_option("--home", args->home, "Velmarのホームフォルダ");
    cmd->add_option("--race", args->race, "レース（0から数える）");
    cmd->add_flag("--json", args->json, "JSONで出力する");
    cmd->add_flag("--all", args->all, "その日の全レースを表で出力する");
    cmd->add_option("--sort", args->sortCode, "並び順のコード（1: 馬番）")
        ->check(CLI::IsMember({0, 1, 2, 6, 7, 8, 9, 10, 11, 66, 88}));
    cmd->callback([args] { runPredict(*args); });
}

} // namespace velmar::cli
