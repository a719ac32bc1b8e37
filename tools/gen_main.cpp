// velmar-gen: writes a generated CNX race day (files or archives) and the
// standard data files of its courses; `velmar-gen season` writes a season of
// race days on which the same horses run again, with its results.

#include "data/atomic_writer.h"
#include "data/platform.h"
#include "data/utf8_path.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"
#include "tools/season.h"
#include "tools/season_files.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

using namespace velmar::tools;
using velmar::data::pathFromUtf8;
using velmar::data::utf8Of;

namespace {

// Accepts exactly eight digits with month 1..12 and day 1..31. The day is not checked against the
// month, so 20260230 passes.
bool validDate(const std::string& d) {
    if (d.size() != 8)
        return false;
    for (char c : d)
        if (c < '0' || c > '9')
            return false;
    // stoi cannot throw here, because every character was checked to be a digit.
    const int month = std::stoi(d.substr(4, 2));
    const int day = std::stoi(d.substr(6, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

struct SeasonCommand {
    SeasonOptions options;
    std::string out = ".";
    std::string genText = "vd2";
    std::string standardDir;
    bool archive = false;
    // Filled by --chances and used only when exactly two values are given.
    std::vector<double> truth; // rating weight, market weight
};

int runSeason(const SeasonCommand& cmd) {
    if (!validDate(cmd.options.from)) {
        std::cerr << "日付が不正です: " << cmd.options.from << " (YYYYMMDD)\n";
        return 2;
    }
    // Any text other than "vd3" means .vd2; the CLI check limits the text to the two values.
    const Generation gen = cmd.genText == "vd3" ? Generation::Vd3 : Generation::Vd2;
    SeasonOptions options = cmd.options;
    if (cmd.truth.size() == 2)
        options.truth = ChanceTruth{cmd.truth[0], cmd.truth[1]};
    SeasonGenerator season(options);
    std::string results = seasonResultsHeader();
    // Keyed by file name, and try_emplace keeps the first bytes seen. A file's bytes depend only
    // on its name and the seed, so later days repeat them.
    std::map<std::string, std::string> standard; // the same course gives the same file
    // Each day is written as soon as it is built. A failed day stops the run with exit code 1,
    // leaving earlier days on disk and no results.csv.
    while (!season.done()) {
        const SeasonDay day = season.next();
        auto paths = writeSeasonDay(pathFromUtf8(cmd.out), day, gen, cmd.archive);
        if (!paths) {
            std::cerr << paths.error().message << "\n";
            return 1;
        }
        for (const auto& p : *paths)
            std::cout << utf8Of(p) << "\n";
        // Results build up in memory and are written once, after the last day.
        results += seasonResultsLines(day);
        if (!cmd.standardDir.empty())
            for (auto& f : standardDataFiles(day.card, cmd.options.seed))
                standard.try_emplace(f.name, std::move(f.bytes));
    }
    const std::filesystem::path table = pathFromUtf8(cmd.out) / "results.csv";
    if (auto st = velmar::data::writeFileAtomic(table, results); !st) {
        std::cerr << st.error().message << "\n";
        return 1;
    }
    std::cout << utf8Of(table) << "\n";
    if (!cmd.standardDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(pathFromUtf8(cmd.standardDir), ec);
        for (const auto& [name, bytes] : standard)
            if (auto st =
                    velmar::data::writeFileAtomic(pathFromUtf8(cmd.standardDir) / name, bytes);
                !st) {
                std::cerr << st.error().message << "\n";
                return 1;
            }
        // Printed as given on the command line, not converted from the path.
        std::cout << cmd.standardDir << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    velmar::data::platform::useUserLocaleWithUtf8Ctype();
    CLI::App app{"CNX の開催日データ（サンプル）を生成します"};
    // Options for a single day; when the season subcommand runs, these are parsed but not used.
    std::string out = ".";
    std::string genText = "vd2";
    std::string standardDir;
    bool archive = false;
    GenOptions opt;
    app.add_option("--out", out, "出力フォルダ");
    app.add_option("--date", opt.date, "開催日 YYYYMMDD")->capture_default_str();
    // The CLI rejects out-of-range values before generateRaceDay, which clamps them as well.
    app.add_option("--races", opt.races, "レース数 (1-39、12レースごとに1場)")
        ->check(CLI::Range(1, 39))
        ->capture_default_str();
    app.add_option("--runners", opt.runners, "全レースの頭数 (0 は 8-18 頭で変化)")
        ->check(CLI::Range(0, 18))
        ->capture_default_str();
    app.add_option("--gen", genText, "世代 vd2 または vd3")
        ->check(CLI::IsMember({"vd2", "vd3"}))
        ->capture_default_str();
    app.add_option("--seed", opt.seed, "乱数の種")->capture_default_str();
    app.add_flag("--archive", archive, "LZH 書庫（出馬表と予想オッズ）にまとめる");
    app.add_option("--standard-data", standardDir, "基準データ (*.dat) の出力フォルダ");

    SeasonCommand season;
    CLI::App* seasonApp = app.add_subcommand(
        "season", "同じ馬が繰り返し出走する開催シーズン（土日の開催日の連続）と成績表 "
                  "results.csv を生成します");
    seasonApp->add_option("--out", season.out, "出力フォルダ");
    seasonApp
        ->add_option("--from", season.options.from, "開始日 YYYYMMDD (この日以降の土日が開催日)")
        ->capture_default_str();
    seasonApp->add_option("--days", season.options.days, "開催日数 (1-500)")
        ->check(CLI::Range(1, SeasonGenerator::kMaxDays))
        ->capture_default_str();
    seasonApp
        ->add_option("--races", season.options.races, "1日のレース数 (1-39、12レースごとに1場)")
        ->check(CLI::Range(1, 39))
        ->capture_default_str();
    seasonApp
        ->add_option("--runners", season.options.runners, "全レースの頭数 (0 は 8-18 頭で変化)")
        ->check(CLI::Range(0, 18))
        ->capture_default_str();
    seasonApp->add_option("--gen", season.genText, "世代 vd2 または vd3")
        ->check(CLI::IsMember({"vd2", "vd3"}))
        ->capture_default_str();
    seasonApp->add_option("--seed", season.options.seed, "乱数の種")->capture_default_str();
    seasonApp->add_flag("--archive", season.archive,
                        "開催日ごとに日付入りの LZH 書庫（出馬表と予想オッズ）にまとめる"
                        " (指定しないときは開催日ごとのフォルダ YYYYMMDD にファイルで出力)");
    seasonApp->add_option("--standard-data", season.standardDir,
                          "基準データ (*.dat) の出力フォルダ");
    // Takes two numbers, comma separated or as two arguments, e.g. --chances 1.0,0.5.
    seasonApp
        ->add_option("--chances", season.truth,
                     "着順を既知の勝率から引く: レーティングの係数 a と市場の係数 b "
                     "（強さ exp(a·z + b·ln q)、z はレース内で標準化したレーティング、"
                     "q は予想オッズの逆数の割合）")
        ->expected(2)
        ->delimiter(',');
    // Allows either no subcommand or exactly one.
    app.require_subcommand(0, 1);
    // utf8Argv holds pointers into the strings of args, so args must outlive the parse and must
    // not be resized meanwhile.
    std::vector<std::string> args = velmar::data::platform::commandLineArguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& a : args)
        utf8Argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
    } catch (const CLI::ParseError& e) {
        // Help requests also arrive as a ParseError; app.exit prints them and returns the matching
        // exit code.
        return app.exit(e);
    }
    // Options placed before "season" belong to the top-level app and are ignored by the season
    // run.
    if (*seasonApp)
        return runSeason(season);

    // Exit code 2 marks a bad date and 1 a write failure.
    if (!validDate(opt.date)) {
        std::cerr << "日付が不正です: " << opt.date << " (YYYYMMDD)\n";
        return 2;
    }
    const Generation gen = genText == "vd3" ? Generation::Vd3 : Generation::Vd2;
    const GeneratedDay day = generateRaceDay(opt);

    // Archive mode prints each archive path; loose files print only the folder.
    if (archive) {
        auto paths = writeDayArchives(pathFromUtf8(out), day, gen);
        if (!paths) {
            std::cerr << paths.error().message << "\n";
            return 1;
        }
        for (const auto& p : *paths)
            std::cout << utf8Of(p) << "\n";
    } else {
        if (auto st = writeDayFiles(pathFromUtf8(out), day, gen); !st) {
            std::cerr << st.error().message << "\n";
            return 1;
        }
        std::cout << out << "\n";
    }
    // Standard data is written after the day files, so a failure here still leaves those files in
    // place.
    if (!standardDir.empty()) {
        if (auto st = writeStandardData(pathFromUtf8(standardDir), day, opt.seed); !st) {
            std::cerr << st.error().message << "\n";
            return 1;
        }
        std::cout << standardDir << "\n";
    }
    return 0;
}
