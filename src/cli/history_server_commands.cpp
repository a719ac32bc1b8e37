// velmar-cli history-server init, history --dedupe, and what a command that
// writes history says when some of it could not be stored.

#include "cli/commands.h"
#include "data/file_io.h"
#include "data/utf8_path.h"
#include "history/history_store.h"
#include "history/server_setup.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>

namespace velmar::cli {

namespace {

struct InitArgs {
    std::string db;
    // Defaults to the shared user name. --user replaces it.
    std::string user = history::kSharedHistoryUser;
    std::string adminPasswordFile; // empty or "-": standard input
    std::string passwordFile;      // the user's; empty: a new random one
};

// The first line of a file (or of standard input), without its line end.
Result<std::string> firstLine(const std::string& file) {
    std::string text;
    if (file.empty() || file == "-") {
        // getline stops at the first '\n'. If standard input ends at once, text stays empty, and
        // runInit rejects an empty admin password.
        std::getline(std::cin, text);
    } else {
        auto bytes = data::readFile(data::pathFromUtf8(file));
        if (!bytes)
            return bytes.error();
        // With no '\n', find gives npos and the whole file is kept.
        text = bytes->substr(0, bytes->find('\n'));
    }
    // Trailing CR or LF characters are removed, so "secret\r\n" and "secret" give the same value.
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The admin password is required and must not be empty. The user's password file is optional.
// setUpSharedHistory returns the password actually used, and that is printed for entry on each PC.
void runInit(const InitArgs& args) {
    history::SharedHistorySetup setup;
    setup.server = args.db;
    setup.user = args.user;
    auto admin = firstLine(args.adminPasswordFile);
    if (!admin) {
        fail(admin.error().message);
        return;
    }
    if (admin->empty()) {
        fail("SYSDBA のパスワードを --sysdba-password-file のファイルか標準入力で渡してください");
        return;
    }
    setup.adminPassword = *admin;
    // When a file is given, its first line is passed on as read, even if it is empty.
    if (!args.passwordFile.empty()) {
        auto password = firstLine(args.passwordFile);
        if (!password) {
            fail(password.error().message);
            return;
        }
        setup.password = *password;
    }
    auto password = history::setUpSharedHistory(setup);
    if (!password) {
        fail(password.error().message);
        return;
    }
    // The user's password is written to standard output in plain text.
    std::cout << "履歴データベースを用意しました。各PCで次のとおり入力してください。\n"
              << "  オプション画面\n"
              << "    履歴データベースのサーバー: " << setup.server << "\n"
              << "    ユーザー: " << setup.user << "\n"
              << "    パスワード: " << *password << "\n"
              << "  velmar-cli\n"
              << "    --db " << setup.server << " --db-user " << setup.user << "\n"
              << "    （または VELMAR_HISTORY_DB と VELMAR_HISTORY_USER）、"
              << "パスワードは環境変数 VELMAR_HISTORY_PASSWORD\n";
    std::cout.flush();
}

} // namespace

// A failed connection takes precedence over races that were not stored. When neither happened,
// nothing is printed and the exit status is left alone.
void reportHistoryNotStored(const history::HistoryStore& store, const bool connectFailed) {
    const char* rerun = "ファイルは作成しました。履歴データベースが使えるようになってから "
                        "velmar-cli gapdata --force で保存し直してください。";
    if (connectFailed) {
        std::cerr << "履歴データベースに接続できなかったため、履歴は保存していません。" << rerun
                  << std::endl;
    } else if (store.racesNotStored() > 0) {
        std::cerr << "履歴に保存できなかったものがあります（" << store.racesNotStored() << " 件）。"
                  << store.notStoredReason() << "\n"
                  << rerun << std::endl;
    } else {
        return;
    }
    // A stop request or an error of the run itself says more.
    if (exitCode() == 0)
        setExitCode(kHistoryNotStoredExitCode);
}

// Uses the same missing-file check as runHistory, so dedupe never creates a local history.
void runHistoryDedupe(const history::HistoryLocation& location) {
    if (auto missing = missingHistoryMessage(location)) {
        fail(*missing);
        return;
    }
    history::HistoryStore store;
    if (Status s = store.connectHistory(location); !s) {
        fail(s.error().message);
        return;
    }
    // The disconnect result is ignored. The removal result decides the message and the exit
    // status.
    auto removed = store.removeDuplicates();
    (void)store.disconnectHistory();
    if (!removed) {
        fail("重複した行を除けませんでした: " + removed.error().message);
        return;
    }
    std::cout << "重複した行 " << *removed << " 行を除きました" << std::endl;
}

void registerHistoryServerCommands(CLI::App& app) {
    CLI::App* group = app.add_subcommand("history-server",
                                         "複数のPCで共有する履歴データベース（Firebirdサーバー）");
    group->require_subcommand(1);
    auto args = std::make_shared<InitArgs>();
    CLI::App* cmd = group->add_subcommand(
        "init", "サーバー上に履歴データベースと専用ユーザーを作り、各PCで入力する内容を表示する");
    // --db has no default or environment fallback here.
    cmd->add_option("--db", args->db, "サーバー上の場所（例 server:/srv/velmar/QV.FDB）")
        ->required();
    cmd->add_option("--user", args->user, "作るユーザー（省略時は VELMAR）");
    cmd->add_option("--sysdba-password-file", args->adminPasswordFile,
                    "SYSDBA のパスワードを1行目に書いたファイル（省略時または - は標準入力）");
    cmd->add_option("--password-file", args->passwordFile,
                    "ユーザーのパスワードを1行目に書いたファイル（省略時は新しく作る）");
    cmd->callback([args] { runInit(*args); });
}

} // namespace velmar::cli
