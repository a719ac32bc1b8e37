/*
 * Stores the popularity ranks a user types in for a race. changeUserOdds collects one rank per
 * runner on the prediction; once every runner has a rank above 0 it copies them into oddsRank and
 * the sort keys, and writes them as a comma list under OddsRank in the race's section of an
 * INI-style Shift-JIS file. It then reruns the bet gate. setIniValue does the line edit, matching
 * section and key names without regard to case.
 */
#include "engine/user_odds.h"
#include "data/utf8_path.h"

#include "data/atomic_writer.h"
#include "data/file_io.h"
#include "data/home.h"
#include "data/sjis.h"
#include "data/text.h"
#include "engine/update_bets.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

namespace velmar::engine {

namespace {

// The cast to unsigned char matters: tolower on a negative char, as Shift-JIS or UTF-8 bytes give,
// is undefined.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string userOddsSection(const data::RaceTexts& texts) {
    return texts.venueLabel + texts.raceNoText + "R";
}

std::vector<std::string> setIniValue(std::vector<std::string> lines, std::string_view section,
                                     std::string_view key, std::string_view value) {
    const std::string wantSection = lower(section);
    const std::string wantKey = lower(key);
    const std::string entry = std::string(key) + "=" + std::string(value);
    // A header is a trimmed line starting with '[' that has a ']'; the name between them is
    // trimmed and lowered, and anything after ']' is ignored.
    auto sectionName = [](std::string_view line) -> std::optional<std::string> {
        std::string_view t = data::trimmed(line);
        if (t.size() >= 2 && t.front() == '[') {
            const size_t close = t.find(']');
            if (close != std::string_view::npos)
                return lower(data::trimmed(t.substr(1, close - 1)));
        }
        return std::nullopt;
    };
    size_t i = 0;
    for (; i < lines.size(); ++i)
        if (sectionName(lines[i]) == wantSection)
            break;
    // No matching section: the header and the entry are appended at the end.
    if (i == lines.size()) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(entry);
        return lines;
    }
    size_t lastEntry = i;
    // The scan stops at the next header; blank lines do not move lastEntry, so a new key goes
    // after the last non-blank line, before any trailing blanks.
    for (size_t j = i + 1; j < lines.size() && !sectionName(lines[j]); ++j) {
        const std::string_view t = data::trimmed(lines[j]);
        if (t.empty())
            continue;
        lastEntry = j;
        const size_t eq = t.find('=');
        // The first line with the key is replaced whole, spelled with the key as passed.
        if (eq != std::string_view::npos && lower(data::trimmed(t.substr(0, eq))) == wantKey) {
            lines[j] = entry;
            return lines;
        }
    }
    // Example: "[A1R]", "x=1", "", "[B]" gets the entry after "x=1".
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
    return lines;
}

std::vector<std::string> userOddsLines(std::string_view fileBytes) {
    std::vector<std::string> lines;
    for (const std::string& l : data::splitLines(fileBytes))
        lines.push_back(data::sjisToUtf8(l));
    return lines;
}

Status writeUserOdds(const std::filesystem::path& home, const data::RaceTexts& texts,
                     const std::vector<int32_t>& ranks) {
    const std::filesystem::path folder = data::userOddsFolder(home);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return Error{ErrorKind::Io,
                     "フォルダ " + data::utf8Of(folder) + " を作成できません: " + ec.message()};
    const std::filesystem::path file = data::userOddsFile(home, texts);

    std::vector<std::string> lines;
    // With no file, or an error from exists, the file starts empty.
    if (std::filesystem::exists(file, ec)) {
        auto bytes = data::readFile(file);
        if (!bytes)
            return bytes.error();
        lines = userOddsLines(*bytes);
    }
    std::string value;
    for (size_t i = 0; i < ranks.size(); ++i)
        value += (i ? "," : "") + std::to_string(ranks[i]);
    lines = setIniValue(std::move(lines), userOddsSection(texts), "OddsRank", value);
    return data::writeFileAtomic(file, data::sjisLines(lines));
}

Result<UserOddsEntry> changeUserOdds(Prediction& p, const data::RaceDay& day, int32_t horse,
                                     int32_t rank, const std::filesystem::path& home) {
    // A horse number outside the field changes nothing.
    if (horse < 1 || horse > static_cast<int32_t>(p.runners.size()))
        return UserOddsEntry::Waiting;
    p.runners[size_t(horse - 1)].enteredOddsRank = rank;
    // Only entered ranks count, so the store waits for the last runner's rank.
    const bool complete =
        std::all_of(p.runners.begin(), p.runners.end(),
                    [](const RunnerRecord& r) { return r.enteredOddsRank.value_or(0) > 0; });
    // all_of is true for an empty field, hence the explicit check; a rank of 0 (entry emptied)
    // keeps the store waiting.
    if (!complete || p.runners.empty())
        return UserOddsEntry::Waiting;
    for (size_t i = 0; i < p.runners.size(); ++i) {
        RunnerRecord& r = p.runners[i];
        r.oddsRank = *r.enteredOddsRank;
        for (SortKeys& k : p.sortTable)
            if (k.horse == static_cast<int32_t>(i + 1))
                k.oddsRank = r.oddsRank;
    }
    std::vector<int32_t> ranks;
    for (const RunnerRecord& r : p.runners)
        ranks.push_back(r.oddsRank);
    // The ranks are already on p and in the sort keys; a failed write returns its error without
    // undoing them, and the bet gate is then not run.
    const Status written = writeUserOdds(home, day.texts(p.raceIndex), ranks);
    if (!written)
        return written.error();
    updateBetSuggestions(p, day);
    return UserOddsEntry::Stored;
}

} // namespace velmar::engine
