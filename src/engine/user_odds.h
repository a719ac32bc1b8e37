#pragma once
// User odds mode: popularity ranks the user enters for the runners replace the runners' O ranks
// once every runner has one; they are kept in a per-day INI file UserOdds/YYYYMMDD.ods and the bets
// are re-evaluated.

#include "data/race_day.h"
#include "data/result.h"
#include "engine/prediction.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::engine {

// Section of a race in its user-odds file (data::userOddsFile): venue + race
// number + "R".
std::string userOddsSection(const data::RaceTexts& texts);

// Sets key=value in section of INI text (UTF-8 lines): the key's line is
// replaced, a missing key is added at the end of its section, a missing
// section is appended. Section and key names compare without case.
std::vector<std::string> setIniValue(std::vector<std::string> lines, std::string_view section,
                                     std::string_view key, std::string_view value);

// The lines of a user-odds file as stored (Shift-JIS), in UTF-8.
std::vector<std::string> userOddsLines(std::string_view fileBytes);

// Writes OddsRank of the race (ranks in horse order, joined by ",") into
// home/UserOdds/<date>.ods, creating the folder; the file keeps its other
// sections and is replaced atomically.
Status writeUserOdds(const std::filesystem::path& home, const data::RaceTexts& texts,
                     const std::vector<int32_t>& ranks);

// What an entry in the user-odds column led to.
enum class UserOddsEntry {
    Waiting, // not every row has a typed rank yet: nothing stored
    Stored,  // ranks given to the runners and the sort table, file written, bets re-evaluated
};

// The user entered popularity rank `rank` for horse `horse` (0: emptied the
// entry) in the prediction, which is updated in place. Once every runner has
// an entered rank above 0 the ranks go to the runners and the sort keys, the
// file is written and the bets re-evaluated. An error of the file leaves the
// runners with their new ranks.
Result<UserOddsEntry> changeUserOdds(Prediction& p, const data::RaceDay& day, int32_t horse,
                                     int32_t rank, const std::filesystem::path& home);

} // namespace velmar::engine
