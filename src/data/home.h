#pragma once
// The Velmar home: the one folder that holds a user's race day, its gap data,
// user odds, standard data, history database and downloads. Every path into
// it is built here.
//
//   <home>/cnx_den1.vd2 ...    the race-day files (and the archives' other files)
//   <home>/Gap/YYMMDD.gap      the gap data of a race date
//   <home>/UserOdds/YYYYMMDD.ods
//   <home>/Data/*.dat          standard data
//   <home>/Data/QV.FDB         the history database
//   <home>/CNX/                downloaded archives (by default)
//   <home>/settei.txt          the data service's catalogue while downloading
//   <home>/kakin.log           the purchase log

#include "data/result.h"

#include <filesystem>
#include <string_view>

namespace velmar::data {

struct RaceDay;
struct RaceTexts;

// The race-day files.
inline constexpr const char* kRaceFileName = "cnx_den1.vd2";
inline constexpr const char* kEntryFileName = "cnx_den2.vd2";
inline constexpr const char* kHorseFileName = "cnx_uma.vd2";
inline constexpr const char* kOddsFileName = "cnx_ods.vd2";

inline constexpr const char* kCatalogueFileName = "settei.txt";
inline constexpr const char* kPurchaseLogName = "kakin.log";

// The home: `homeOption` (--home) when given, else VELMAR_HOME, else "velmar"
// in the user's data folder ($XDG_DATA_HOME, else ~/.local/share). The first
// two are made absolute. Texts are UTF-8.
std::filesystem::path resolveHome(std::string_view homeOption);

// Creates the home and its Gap folder when missing. The error (kind Io)
// carries the system's reason only; the caller names the folder.
Status createHomeFolders(const std::filesystem::path& home);

// A file directly in the home: the race-day files, the other files an
// archive brings, the newsletter pass's work file.
std::filesystem::path homeFile(const std::filesystem::path& home, std::string_view name);

std::filesystem::path gapFolder(const std::filesystem::path& home);
// Gap/YYMMDD.gap of the day's first race date. A day without races (kind
// NotFound) or whose date is not eight digits (kind InvalidData, naming the
// date) has no gap file: an error, never a strange file name.
Result<std::filesystem::path> gapFile(const std::filesystem::path& home, const RaceDay& day);

std::filesystem::path userOddsFolder(const std::filesystem::path& home);
// UserOdds/YYYYMMDD.ods of the race's date.
std::filesystem::path userOddsFile(const std::filesystem::path& home, const RaceTexts& texts);

std::filesystem::path dataFolder(const std::filesystem::path& home);
// Data/<name>: a standard-data file.
std::filesystem::path standardDataFile(const std::filesystem::path& home, std::string_view name);
// Data/QV.FDB.
std::filesystem::path historyDatabasePath(const std::filesystem::path& home);

// CNX/: where downloaded archives go unless the user names another folder.
std::filesystem::path downloadFolder(const std::filesystem::path& home);
// The catalogue copy and the purchase log.
std::filesystem::path catalogueFile(const std::filesystem::path& home);
std::filesystem::path purchaseLogFile(const std::filesystem::path& home);

} // namespace velmar::data
