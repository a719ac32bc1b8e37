// velmar-cli export: the files the desktop program's export commands write.

#include "bets/bet_file.h"
#include "bets/bet_text.h"
#include "bets/day_export.h"
#include "cli/commands.h"
#include "data/race_day.h"
#include "data/utf8_path.h"
#include "session/newsletter.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>

namespace velmar::cli {

namespace fs = std::filesystem;

namespace {

// Shared by every export subcommand, each with its own instance; race is read only by kmi.
struct ExportArgs {
    std::string home;
    std::string out;
    int race = 0;
};

// An empty --out gives the default name, which is relative to the current folder.
fs::path outPath(const std::string& out, const std::string& defaultName) {
    return data::pathFromUtf8(out.empty() ? defaultName : out);
}

// Picks the default file name for the kind and collects the day's lines with the stop callbacks.
// The lines are written only when the run was not cancelled, and then the written path is printed
// on stdout.
void runDayExportCommand(bets::DayExportKind kind, const ExportArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    auto day = loadDay(home);
    if (!day) {
        fail(day.error().message);
        return;
    }
    std::string name;
    switch (kind) {
    case bets::DayExportKind::Index:
        name = bets::indexFileName(*day);
        break;
    case bets::DayExportKind::Csv:
        name = bets::csvFileName(*day);
        break;
    case bets::DayExportKind::Bulk:
        name = bets::bulkFileName(*day);
        break;
    }
    const fs::path path = outPath(args.out, name);
    // The desktop program remembers the race it shows; the command line shows
    // none, so race 0 stands in (the file does not depend on it).
    auto collected = bets::collectDayFile(kind, *day, 0, predictOptionsFor(home), stopCallbacks());
    if (!collected) {
        fail(collected.error().message);
        return;
    }
    // A stopped export writes nothing: a file with some races only would pass
    // for the whole day.
    if (collected->run.cancelled) {
        failStopped("中断しました。ファイルは書き出していません。");
        return;
    }
    // Writing happens only after collection has finished, so a failed collection leaves no file
    // behind.
    if (auto written = bets::writeLinesFile(path, collected->lines); !written) {
        fail(written.error().message);
        return;
    }
    std::cout << data::utf8Of(path) << std::endl;
}

void runBetFileCommand(const ExportArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    auto day = loadDay(home);
    if (!day) {
        fail(day.error().message);
        return;
    }
    // The race is checked against the day before predicting, so the error can name the valid
    // range; with 12 races it accepts 0 to 11.
    if (args.race < 0 || args.race >= day->raceCount) {
        fail("レース番号 " + std::to_string(args.race) + " はこの開催日にありません（0〜" +
             std::to_string(day->raceCount - 1) + "）。");
        return;
    }
    auto prediction = engine::predictRace(*day, args.race, predictOptionsFor(home));
    if (!prediction) {
        fail(prediction.error().message);
        return;
    }
    const fs::path path = outPath(args.out, bets::kBetFileName);
    auto written = bets::writeLinesFile(path, bets::betFileLines(*day, args.race, *prediction));
    if (!written) {
        fail(written.error().message);
        return;
    }
    std::cout << data::utf8Of(path) << std::endl;
}

// The newsletter page of the day into the folder --out (the current folder
// when not given), as the desktop program's newsletter command writes it.
void runNewsletterCommand(const ExportArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    auto day = loadDay(home);
    if (!day) {
        fail(day.error().message);
        return;
    }
    // Without --out the page goes to the current folder; the file name itself comes from
    // exportNewsletter, which reports it back.
    const fs::path folder = args.out.empty() ? fs::path(".") : data::pathFromUtf8(args.out);
    auto exported =
        session::exportNewsletter(*day, folder, predictOptionsFor(home), stopCallbacks());
    if (!exported) {
        fail(exported.error().message);
        return;
    }
    // A cancelled run ends with status 130 and the newsletter's own stop message instead of a
    // path.
    if (exported->run.cancelled) {
        failStopped(session::kNewsletterStoppedMessage);
        return;
    }
    std::cout << data::utf8Of(exported->file) << std::endl;
}

} // namespace

void registerExportCommands(CLI::App& app) {
    CLI::App* exp = app.add_subcommand(
        "export", "出力ファイル（外部指数・CSV・買い目・メルマガ用HTML）を書き出す");
    // export needs exactly one subcommand; CLI11 reports an error when none or more are given.
    exp->require_subcommand(1);

    struct Day {
        const char* name;
        const char* description;
        bets::DayExportKind kind;
    };
    // The three day-wide kinds are registered in one loop, each with its own ExportArgs, so their
    // --home and --out values stay separate.
    for (const Day& d : {
             Day{"idx", "CorvaneVantage用外部指数ファイル（全レース）", bets::DayExportKind::Index},
             Day{"csv", "CSVファイル（全レース）", bets::DayExportKind::Csv},
             Day{"bulk", "Brimfast!用買い目一括ファイル（全レース）", bets::DayExportKind::Bulk},
         }) {
        auto args = std::make_shared<ExportArgs>();
        CLI::App* sub = exp->add_subcommand(d.name, d.description);
        sub->add_option("--home", args->home, "Velmarのホームフォルダ");
        sub->add_option("--out", args->out,
                        "出力ファイル（省略時は既定の名前でカレントフォルダへ）");
        // kind is copied out of d because d refers to an element of the loop's initializer list,
        // which is gone by the time the callback runs.
        const bets::DayExportKind kind = d.kind;
        sub->callback([args, kind] { runDayExportCommand(kind, *args); });
    }

    auto html = std::make_shared<ExportArgs>();
    CLI::App* page = exp->add_subcommand("html", "メルマガ用HTML（全レース、YYYYMMDD.html）");
    page->add_option("--home", html->home, "Velmarのホームフォルダ");
    page->add_option("--out", html->out, "出力先フォルダ（省略時はカレントフォルダ）");
    page->callback([html] { runNewsletterCommand(*html); });

    // kmi gets its own ExportArgs, and --race is required here because the kaime file covers a
    // single race.
    auto args = std::make_shared<ExportArgs>();
    CLI::App* kmi = exp->add_subcommand("kmi", "CorvaneVantage用買い目ファイル（1レース）");
    kmi->add_option("--home", args->home, "Velmarのホームフォルダ");
    kmi->add_option("--race", args->race, "レース（0から数える順番）")->required();
    kmi->add_option("--out", args->out, "出力ファイル（省略時は kaime.kmi）");
    kmi->callback([args] { runBetFileCommand(*args); });
}

} // namespace velmar::cli
