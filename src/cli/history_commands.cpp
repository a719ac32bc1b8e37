// velmar-cli gapdata, export gapkmi, history: the day's gap data with its
// history rows (and the results the day's horse lines carry), the bulk
// win/place bet file of the gap horses, and the stored history of one horse.

#include "bets/day_export.h"
#include "bets/gap_data.h"
#include "bets/gap_map.h"
#include "bets/review_record.h"
#include "cli/commands.h"
#include "data/race_day.h"
#include "data/utf8_path.h"
#include "history/history_store.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <sstream>

namespace velmar::cli {

namespace fs = std::filesystem;

namespace {

// Options of the gapdata, history and export gapkmi commands. Each registration makes its own
// instance, so a field that a command does not bind keeps its default here.
struct HistoryArgs {
    std::string home;
    std::string db; // server location "host:path"; empty: Data/QV.FDB of the home
    std::string out;
    // A value of 0 means no --horse was given, and runHistory refuses it.
    int horse = 0;
    bool force = false;
    bool dedupe = false;
};

// Runs in this order: load the day, find its gap file path, check that the odds belong to the same
// day, open the history and record the day's results, then show the existing file or create it.
// Every return after the history is opened goes through history.close().
void runGapData(const HistoryArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    auto day = loadDay(home);
    if (!day) {
        fail(day.error().message);
        return;
    }
    auto gapFile = data::gapFile(home, *day);
    if (!gapFile) {
        fail(gapFile.error().message);
        return;
    }
    if (!data::oddsOfSameDay(*day)) {
        fail(bets::kOddsNotSameDayMessage);
        return;
    }
    // The history is opened and the day's results are recorded before the existence check. A run
    // without --force that finds the file still stores those results.
    GapDataHistory history(historyLocation(home, args.db));
    history::HistoryStore* store = history.openWithResults(*day);
    // The desktop command shows an existing file without computing it again.
    std::error_code ec;
    // When exists() fails it reports false through ec, so the file counts as absent and gets
    // created.
    if (!args.force && fs::exists(*gapFile, ec)) {
        history.close();
        std::cout << gapFile->string() << "\n"
                  << "GAPデータは作成済みです（作り直すには --force）" << std::endl;
        return;
    }
    // The command line shows no race afterwards, so none is predicted again.
    engine::PredictOptions options = predictOptionsFor(home);
    // The win model comes from the history only when the store is connected. Otherwise the options
    // keep what predictOptionsFor gave.
    if (store->connected())
        options.winModel = bets::winModelForDay(*store, *day);
    // The store pointer is passed whether or not it is connected.
    auto r = bets::createGapData(*day, *gapFile, std::nullopt, options, store, stopCallbacks());
    // Closing before r is checked means the connection ends, and any unstored history is reported,
    // on the failure and stop paths too.
    history.close();
    if (!r) {
        fail(r.error().message);
        return;
    }
    // A stopped run writes no gap file. racesStored tells how many races' history had already been
    // saved.
    if (r->cancelled) {
        failStopped("中断しました。GAPデータファイルは作成していません（履歴は終えたレース " +
                    std::to_string(r->racesStored) + " 件分を保存しました）。");
        return;
    }
    printCreatedGapData(*gapFile, *r);
}

// Writes the bet file from an existing gap file only. This command never opens the history.
void runGapKmi(const HistoryArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    auto day = loadDay(home);
    if (!day) {
        fail(day.error().message);
        return;
    }
    auto gapFile = data::gapFile(home, *day);
    if (!gapFile) {
        fail(gapFile.error().message);
        return;
    }
    std::error_code ec;
    if (!fs::exists(*gapFile, ec)) {
        // The first line of the desktop program's question, without the question.
        std::string q = bets::gapDataQuestion(*day);
        // When the question has no CRLF, find gives npos and substr keeps the whole text.
        fail(q.substr(0, q.find("\r\n")) + "（velmar-cli gapdata で作成できます）");
        return;
    }
    auto map = bets::loadGapMap(*gapFile, *day);
    if (!map) {
        fail(map.error().message);
        return;
    }
    // Besides the bet lines, the result counts the rows that produced no bet and lists the venues
    // behind them.
    const bets::GapBetLines bets = bets::gapBetLines(*map);
    const fs::path out =
        data::pathFromUtf8(args.out.empty() ? bets::gapBetFileName(*map) : args.out);
    if (Status s = bets::writeLinesFile(out, bets.lines); !s) {
        fail(s.error().message);
        return;
    }
    // The skipped-row notice goes to stderr after the file is written. It does not call fail, so
    // the exit status is unchanged.
    if (bets.skippedRows > 0) {
        std::ostringstream why;
        why << "買い目にしなかった行が " << bets.skippedRows << " 行あります";
        if (!bets.skippedVenues.empty()) {
            why << "（中央競馬以外の開催場: ";
            for (size_t i = 0; i < bets.skippedVenues.size(); ++i)
                why << (i ? "、" : "") << bets.skippedVenues[i];
            why << "）";
        }
        std::cerr << why.str() << std::endl;
    }
    std::cout << data::utf8Of(out) << std::endl;
}

// --dedupe takes precedence and ignores --horse. Without it, a horse code is required.
void runHistory(const HistoryArgs& args) {
    const fs::path home = data::resolveHome(args.home);
    history::HistoryStore store;
    const auto location = historyLocation(home, args.db);
    if (args.dedupe) {
        runHistoryDedupe(location);
        return;
    }
    if (args.horse == 0) {
        fail("--horse で馬コードを指定してください");
        return;
    }
    // Looking at the history never creates it.
    if (auto missing = missingHistoryMessage(location)) {
        fail(*missing);
        return;
    }
    if (Status s = store.connectHistory(location); !s) {
        fail(s.error().message);
        return;
    }
    auto rows = store.fetchHorseHistory(args.horse);
    if (!rows) {
        fail(rows.error().message);
        // The read's error is the one reported; the command ends either way.
        (void)store.disconnectHistory();
        return;
    }
    // The output is tab-separated: one header line, then one line per stored row in the order
    // fetchHorseHistory returns them.
    std::cout << "YMD\tODDS\tO_RANK\tRATING\tR_RANK\n";
    for (const auto& r : *rows)
        std::cout << r.ymd << '\t' << r.odds << '\t' << r.oddsRank << '\t' << r.rating << '\t'
                  << r.ratingRank << '\n';
    std::cout.flush();
    // A disconnect failure is reported after the rows are already printed, and it still makes the
    // command fail.
    if (Status s = store.disconnectHistory(); !s)
        fail(s.error().message);
}

// The one --db-user of the command line (one command runs per process).
std::string& dbUserOption() {
    // A function-local static, so every call returns the same string. addHistoryDbOption binds
    // --db-user to it, and historyLocation reads it back.
    static std::string user;
    return user;
}

} // namespace

// Precedence: the server comes from --db, else VELMAR_HISTORY_DB. The user comes from --db-user,
// else VELMAR_HISTORY_USER. The password and the retry limit come only from the environment. An
// environment variable that is set but empty counts as unset.
history::HistoryLocation historyLocation(const fs::path& home, const std::string& dbOption) {
    history::HistoryLocation l;
    l.home = home;
    l.server = dbOption;
    if (l.server.empty())
        if (const char* env = std::getenv("VELMAR_HISTORY_DB"); env && *env)
            l.server = env;
    if (const char* pw = std::getenv("VELMAR_HISTORY_PASSWORD"); pw && *pw)
        l.password = pw;
    l.user = dbUserOption();
    if (l.user.empty())
        if (const char* user = std::getenv("VELMAR_HISTORY_USER"); user && *user)
            l.user = user;
    if (const char* wait = std::getenv("VELMAR_HISTORY_RETRY_SECONDS"); wait && *wait)
        l.retryLimit = std::chrono::seconds(std::atoi(wait));
    return l;
}

// Returns a message only when no server is set and the local database file is absent. A server
// location is never checked here.
std::optional<std::string> missingHistoryMessage(const history::HistoryLocation& location) {
    std::error_code ec;
    const fs::path file = data::historyDatabasePath(location.home);
    // If exists() fails, the file counts as missing and the message is returned.
    if (!location.server.empty() || fs::exists(file, ec))
        return std::nullopt;
    return std::string(history::kConnectFailedMessage) + "\n" +
           "履歴データベースがありません: " + data::utf8Of(file);
}

// --db binds to the command's own string. --db-user binds to the one shared string from
// dbUserOption().
void addHistoryDbOption(CLI::App* cmd, std::string& db) {
    cmd->add_option("--db", db,
                    "履歴データベースのサーバー上の場所（例 server:/srv/velmar/QV.FDB）。"
                    "省略時は VELMAR_HISTORY_DB、それもなければホームの Data/QV.FDB");
    cmd->add_option("--db-user", dbUserOption(),
                    "サーバーのユーザー（省略時は VELMAR_HISTORY_USER）。"
                    "パスワードは VELMAR_HISTORY_PASSWORD");
}

GapDataHistory::GapDataHistory(history::HistoryLocation location)
    : location_(std::move(location)) {}

// Connects at most once. Later calls return the same store without retrying. A failure is printed
// and remembered for close(), and the unconnected store is still returned, so callers test
// connected().
history::HistoryStore* GapDataHistory::open() {
    if (opened_)
        return &store_;
    opened_ = true;
    if (Status s = store_.connectHistory(location_); !s) {
        std::cerr << s.error().message << std::endl;
        connectFailed_ = true;
    }
    return &store_;
}

history::HistoryStore* GapDataHistory::openWithResults(const data::RaceDay& day) {
    history::HistoryStore* store = open();
    // The counts are only a report; nothing is recorded without a connection.
    (void)bets::recordDayResults(*store, day);
    return store;
}

// Disconnects only a connected store, then reports any history that was not stored. That report
// may set the exit status.
void GapDataHistory::close() {
    if (store_.connected())
        if (Status s = store_.disconnectHistory(); !s)
            std::cerr << s.error().message << std::endl;
    reportHistoryNotStored(store_, connectFailed_);
}

namespace {

Result<session::DayImport> importWith(const fs::path& home, const fs::path& archive,
                                      GapDataHistory& history) {
    session::DayImportHost host;
    // Both callbacks open history lazily, only if importDay asks for it, and share one connection.
    // They capture by reference, so they are only valid during this call.
    host.history = [&] { return history.open(); };
    host.gapData.begin = [&] {
        return bets::GapDataRun{predictOptionsFor(home), history.open(), {}, {}};
    };
    return session::importDay(home, archive, data::RaceDay{}, host);
}

void printGapDataOf(const Result<session::DayImport>& imported) {
    // Prints only when the import succeeded and gap data was created.
    if (imported && imported->gapData.created)
        printCreatedGapData(imported->gapData.file, *imported->gapData.created);
}

} // namespace

Result<session::DayImport> importIntoHome(const fs::path& home, const fs::path& archive) {
    // This overload owns its history and closes it before printing. The other overload leaves
    // closing to the caller, as importSeveral does once after the last archive.
    GapDataHistory history(historyLocation(home, {}));
    auto imported = importWith(home, archive, history);
    history.close();
    printGapDataOf(imported);
    return imported;
}

Result<session::DayImport> importIntoHome(const fs::path& home, const fs::path& archive,
                                          GapDataHistory& history) {
    auto imported = importWith(home, archive, history);
    printGapDataOf(imported);
    return imported;
}

void printCreatedGapData(const fs::path& gapFile, const bets::GapDataResult& r) {
    std::cout << data::utf8Of(gapFile) << "\n"
              << "GAP馬 " << r.gapLines << " 頭、履歴 " << r.rowsStored << " 行を保存しました";
    // For example, this prints "GAP馬 5 頭、履歴 80 行を保存しました（保存できなかった行 2）". The bracketed part appears
    // only when some rows failed.
    if (r.rowsFailed > 0)
        std::cout << "（保存できなかった行 " << r.rowsFailed << "）";
    std::cout << std::endl;
}

void registerHistoryCommands(CLI::App& app) {
    {
        // The shared_ptr is kept alive by the callback lambda after this function returns. The
        // parser writes into that same object.
        auto args = std::make_shared<HistoryArgs>();
        CLI::App* cmd = app.add_subcommand(
            "gapdata", "開催日の単勝GAPデータを作成し、各レースの出走馬を履歴に保存する");
        cmd->add_option("--home", args->home, "Velmarのホームフォルダ");
        cmd->add_flag("--force", args->force, "GAPデータが作成済みでも作り直す");
        addHistoryDbOption(cmd, args->db);
        cmd->callback([args] { runGapData(*args); });
    }
    {
        auto args = std::make_shared<HistoryArgs>();
        CLI::App* cmd =
            app.add_subcommand("history", "1頭の履歴（予想時のオッズと評価）を表示する");
        cmd->add_option("--home", args->home, "Velmarのホームフォルダ");
        cmd->add_option("--horse", args->horse, "馬コード");
        cmd->add_flag("--dedupe", args->dedupe,
                      "同じ馬と日付の重複した行を除き、重複を防ぐキーを加える");
        addHistoryDbOption(cmd, args->db);
        cmd->callback([args] { runHistory(*args); });
    }
    // "export gapkmi" joins the export group when it is there.
    CLI::App* exp = nullptr;
    // main registers the export commands before these. CLI11's get_subcommand throws
    // OptionNotFound when no such subcommand exists.
    try {
        exp = app.get_subcommand("export");
    } catch (const CLI::OptionNotFound&) {
        exp = app.add_subcommand("export", "出力ファイルを書き出す");
        // A group created here needs exactly one subcommand, so "export" on its own fails to
        // parse.
        exp->require_subcommand(1);
    }
    auto args = std::make_shared<HistoryArgs>();
    CLI::App* cmd =
        exp->add_subcommand("gapkmi", "単勝GAPホースの買い目ファイル（単勝・複勝）を一括出力");
    cmd->add_option("--home", args->home, "Velmarのホームフォルダ");
    cmd->add_option("--out", args->out, "出力ファイル（省略時は gapYYMMDD.kmi）");
    cmd->callback([args] { runGapKmi(*args); });
}

} // namespace velmar::cli
