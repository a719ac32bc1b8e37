// Importing a CNX archive into the Velmar home.

#include "cli/commands.h"
#include "data/import.h"
#include "data/race_day.h"
#include "data/shipped_data.h"
#include "data/utf8_path.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace velmar::cli {

namespace {

void runImport(const std::string& archiveOption, const std::string& homeOption) {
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
    auto imported =
        importIntoHome(home, std::filesystem::absolute(data::pathFromUtf8(archiveOption)));
    if (!imported) {
        fail(imported.error().message);
        return;
    }
    std::cout << imported->imported.day.raceCount << " レースを取り込みました";
    if (imported->imported.companion)
        std::cout << "（予想オッズ: " << data::utf8Of(imported->imported.companion->filename())
                  << "）";
    std::cout << std::endl;
}

} // namespace

void registerImportCommands(CLI::App& app) {
    auto archive = std::make_shared<std::string>();
    auto home = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand(
        "import", "CNX データの書庫ファイル (LZH) をホームフォルダに取り込みます");
    cmd->add_option("ARCHIVE", *archive, "書庫ファイル (.lzh)")->required();
    cmd->add_option("--home", *home, "Velmar のホームフォルダ（開催日データの置き場所）");
    cmd->callback([archive, home] { runImport(*archive, *home); });
}

} // namespace velmar::cli
