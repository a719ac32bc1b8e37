/*
 * Builds every path inside the home from the home folder the caller passes, and picks that folder
 * in resolveHome; only createHomeFolders creates anything on disk.
 */
#include "data/home.h"

#include "data/platform.h"
#include "data/race_day.h"
#include "data/race_day_date.h"
#include "data/utf8_path.h"

#include <algorithm>
#include <string>

namespace velmar::data {

namespace fs = std::filesystem;

fs::path resolveHome(std::string_view homeOption) {
    // The option wins over VELMAR_HOME, and an empty variable counts as unset; both are made
    // absolute against the current folder.
    if (!homeOption.empty())
        return fs::absolute(pathFromUtf8(homeOption));
    if (auto env = platform::environmentVariable("VELMAR_HOME"); env && !env->empty())
        return fs::absolute(pathFromUtf8(*env));
    return platform::userDataFolder() / "velmar";
}

Status createHomeFolders(const fs::path& home) {
    std::error_code ec;
    // Creating Gap creates the home above it as well; folders that already exist are not an error.
    fs::create_directories(gapFolder(home), ec);
    if (ec)
        return Error{ErrorKind::Io, ec.message()};
    return okStatus();
}

fs::path homeFile(const fs::path& home, std::string_view name) {
    return home / pathFromUtf8(name);
}

fs::path gapFolder(const fs::path& home) {
    return home / "Gap";
}

Result<fs::path> gapFile(const fs::path& home, const RaceDay& day) {
    // raceCount is checked first so that texts(0) is only read when a race exists.
    if (day.raceCount <= 0)
        return Error{ErrorKind::NotFound, "開催日のレースデータがありません。"};
    // The first race's date key names the file for the whole day.
    const std::string& raceDate = day.texts(0).raceDateKey;
    if (raceDate.size() != 8 ||
        !std::all_of(raceDate.begin(), raceDate.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Error{ErrorKind::InvalidData,
                     "開催日の日付が正しくありません（" + raceDate + "）。"};
    // The first two digits are dropped, so the key 12345678 gives 345678.gap.
    return gapFolder(home) / (std::string(raceDate.substr(2, 6)) + ".gap");
}

fs::path userOddsFolder(const fs::path& home) {
    return home / "UserOdds";
}

fs::path userOddsFile(const fs::path& home, const RaceTexts& texts) {
    return userOddsFolder(home) /
           pathFromUtf8(RaceDayDate::of(texts.raceDateText).compact() + ".ods");
}

fs::path dataFolder(const fs::path& home) {
    return home / "Data";
}

fs::path standardDataFile(const fs::path& home, std::string_view name) {
    return dataFolder(home) / pathFromUtf8(name);
}

fs::path historyDatabasePath(const fs::path& home) {
    return dataFolder(home) / "QV.FDB";
}

fs::path downloadFolder(const fs::path& home) {
    return home / "CNX";
}

fs::path catalogueFile(const fs::path& home) {
    return home / kCatalogueFileName;
}

fs::path purchaseLogFile(const fs::path& home) {
    return home / kPurchaseLogName;
}

} // namespace velmar::data
