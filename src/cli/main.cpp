// velmar-cli: the same core as the desktop program, for scripts and tests.

#include "cli/commands.h"
#include "data/platform.h"
#include "data/version.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Paths are UTF-8 and the database engine converts file names with the
    // locale's character type: without a UTF-8 one (no LANG, as under cron)
    // a Japanese folder name could not be opened.
    velmar::data::platform::useUserLocaleWithUtf8Ctype();
    // Ctrl+C and kill stop a day-wide run or a download between two races or
    // files; a second request ends the program at once.
    velmar::data::platform::installStopHandlers(velmar::data::platform::SecondStop::EndAtOnce);
    CLI::App app{"Velmar コマンドライン"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("velmar-cli ") + velmar::kVersion,
                         "バージョンを表示して終了します");
    app.footer("終了ステータス: 0 成功、1 エラー、"
               "3 ファイルは作成したが履歴データベースに保存できなかった"
               "（履歴を書くコマンド: gapdata、import）、130 中断");
    velmar::cli::registerDataCommands(app);
    velmar::cli::registerEngineCommands(app);
    velmar::cli::registerExportCommands(app);
    velmar::cli::registerImportCommands(app);
    velmar::cli::registerHistoryCommands(app);
    velmar::cli::registerReviewCommands(app);
    velmar::cli::registerHistoryServerCommands(app);
    velmar::cli::registerDownloadCommands(app);
    // Arguments are UTF-8 (on Windows they come from the UTF-16 command line).
    std::vector<std::string> args = velmar::data::platform::commandLineArguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& a : args)
        utf8Argv.push_back(a.data());
    try {
        app.parse(static_cast<int>(utf8Argv.size()), utf8Argv.data());
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return velmar::cli::exitCode();
}
