// Importing a CNX archive into the Velmar home.

#include "cli/commands.h"
#include "data/import.h"
#include "data/platform.h"
#include "data/race_day.h"
#include "data/shipped_data.h"
#include "data/utf8_path.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace velmar::cli {

namespace {

// "12 レースを取り込みました（予想オッズ: ...）"
void printImported(const session::DayImport& imported) {
    std::cout << imported.imported.day.raceCount << " レースを取り込みました";
    if (imported.imported.companion)
        std::cout << "（予想オッズ: " << data::utf8Of(imported.imported.companion->filename())
                  << "）";
    std::cout << std::endl;
}

// Several archives (a backlog of race days) go in one after another in the
// order given, over one history connection: each day's win model is fitted
// on the results of the days before it, as when they come in day by day. The
// first archive that cannot be imported ends the run; those before it stay.
void importSeveral(const std::filesystem::path& home, const std::vector<std::string>& archives) {
    GapDataHistory history(historyLocation(home, {}));
    for (size_t i = 0; i < archives.size(); ++i) {
        if (data::platform::stopRequested()) {
            history.close();
            failStopped("中断しました。" + std::to_string(i) + " 個の書庫を取り込み、残りの " +
                        std::to_string(archives.size() - i) + " 個は取り込んでいません。");
            return;
        }
        const std::filesystem::path archive =
            std::filesystem::absolute(data::pathFromUtf8(archives[i]));
        const std::string name = data::utf8Of(archive.filename());
        auto imported = importIntoHome(home, archive, history);
        if (!imported) {
            history.close();
            fail(name + ": " + imported.error().message);
            return;
        }
        std::cout << name << ": ";
        printImported(*imported);
    }
    history.close();
}

void runImport(const std::vector<std::string>& archives, const std::string& homeOption) {
    const std::filesystem::path home = data::resolveHome(homeOption);
    if (Status created = data::createHomeFolders(home); !created) {
        fail("ホームフォルダを作成できません: " + data::utf8Of(home) + " (" +
             created.error().message + ")");
        return;
    }
    // A new home starts with the standard data an installed program brings.
    if (const auto shipped = data::shippedDataFolder()) {
        if (auto given = data::giveNewHomeStandardData(home, *shipped); !given) {
            fail("標準データをコピーできません: " + given.error().message);
            return;
        }
    }
    if (archives.size() > 1) {
        importSeveral(home, archives);
        return;
    }
    auto imported =
        importIntoHome(home, std::filesystem::absolute(data::pathFromUtf8(archives.front())));
    if (!imported) {
        fail(imported.error().message);
        return;
    }
    printImported(*imported);
}

} // namespace

void registerImportCommands(CLI::App& app) {
    auto archives = std::make_shared<std::vector<std::string>>();
    auto home = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand(
        "import", "CNX データの書庫ファイル (LZH) をホームフォルダに取り込みます");
    cmd->add_option(
           "ARCHIVE", *archives,
           "書庫ファイル (.lzh)。複数なら指定した順に取り込みます（日付順に並べてください）")
        ->required();
    cmd->add_option("--home", *home, "Velmar のホームフォルダ（開催日データの置き場所）");
    cmd->callback([archives, home] { runImport(*archives, *home); });
}

} // namespace velmar::cli
