#pragma once
// Importing a CNX archive into the Velmar home: check that it holds CNX data,
// extract it and its odds companion, bring ".vd3" files into the ".vd2"
// layout and read the race day again. (Creating the day's gap data
// afterwards is bets::ensureGapData.)

#include "data/race_day.h"
#include "data/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmar::data {

// Messages of the import (shown as they stand, "\r\n" line breaks).
inline constexpr const char* kNotCnxDataMessage =
    "指定した書庫ファイルにデータは含まれておりません。\r\n\r\n正しいCNXデータをご利用ください。";
inline constexpr const char* kExtractErrorHead = "データの展開でエラーが発生しました。\r\n";
inline constexpr const char* kExtractErrorTail = "\r\n\r\n開発元にお問い合わせください。";

// What an import brought into the home.
struct ImportedDay {
    // The day now in the home: the day passed in with what the archive
    // replaced (an odds archive on its own keeps the races).
    RaceDay day;
    // The odds companion that was extracted with the archive, if any.
    std::optional<std::filesystem::path> companion;
};

// The odds companion of an archive: "j" + characters 3-12 of its name, else
// "vd3_jb" + characters 7-16, in the archive's folder; the first that exists.
std::optional<std::filesystem::path> oddsCompanion(const std::filesystem::path& archive);

// Imports `archive` into `home` (which must exist): checks that it holds CNX
// data (else kNotCnxDataMessage, kind NotCnxData), extracts it with its odds
// companion (else kExtractErrorHead, the problems and kExtractErrorTail, kind
// Extraction), brings ".vd3" files into the ".vd2" layout and reads the day
// again on top of `current`. `progress` is the status-bar gauge: the
// extraction progress of the current archive (0-100), set back to 0 at the
// end of every extraction.
//
// All or nothing: the archives are extracted, converted and read (with the
// capacity checks and every race's runner count) in a staging folder inside
// the home, and their files are moved into the home only when every step
// passed. So whatever step fails, the home's files are exactly as before and
// no staging folder is left; what the caller shows stays as it is until it
// takes the returned day. The moves are one rename per file, after the
// staging folder was renamed as committed: a process killed amid them leaves
// that folder, and finishInterruptedImports() (run by every import and every
// loading of the home's day) moves the rest in, so the day read afterwards is
// wholly the new one; killed before the commit point, the home is the old day.
// Completes an import that was stopped after its commit point and removes the
// folders of imports stopped before it. Nothing to do in a home without them.
Status finishInterruptedImports(const std::filesystem::path& home);

Result<ImportedDay> importArchive(const std::filesystem::path& home,
                                  const std::filesystem::path& archive, const RaceDay& current,
                                  const std::function<void(int percent)>& progress = {});

} // namespace velmar::data
