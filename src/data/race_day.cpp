/*
 * Builds a RaceDay from the day's text files and answers questions about it, such as which entry
 * lines belong to a race and whether a race has odds. A RaceDay holds the split lines of the race,
 * entry, horse and odds files, plus one RaceTexts per race line made by addRace. The path-based
 * loaders check which files exist, optionally preferring a staged folder, read them and hand their
 * bytes to loadRaceDay. That function splits and capacity-checks the lines before it builds
 * anything. The race, entry and horse files replace the day only as a set of three, odds replace
 * it on their own, and whatever is not replaced is copied from the current day.
 */
#include "data/race_day.h"
#include "data/utf8_path.h"

#include "data/codes.h"
#include "data/file_io.h"
#include "data/sjis.h"
#include "data/text.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace velmar::data {

bool sameRaceKey(std::string_view a, std::string_view b) {
    // A short line has no key: two empty lines must not make a race "have" odds.
    std::string_view ka = cut(a, 1, kRaceKeyWidth);
    std::string_view kb = cut(b, 1, kRaceKeyWidth);
    // Checking only ka's length is enough, because equality forces kb to have the same length.
    return ka.size() == static_cast<size_t>(kRaceKeyWidth) && ka == kb;
}

namespace {

// Any index outside the vector, negative included, reads as an empty line. The views point into
// the RaceDay's own strings, so they stay valid only while that day is alive and unchanged.
std::string_view lineAt(const std::vector<std::string>& lines, int i) {
    if (i < 0 || static_cast<size_t>(i) >= lines.size())
        return {};
    return lines[static_cast<size_t>(i)];
}

} // namespace

// Races at or beyond raceCount read as empty even if raceLines holds more lines.
std::string_view RaceDay::raceLine(int k) const {
    return k < raceCount ? lineAt(raceLines, k) : std::string_view{};
}
std::string_view RaceDay::entryLine(int i) const {
    return lineAt(entryLines, i);
}
std::string_view RaceDay::horseLine(int i) const {
    return lineAt(horseLines, i);
}
std::string_view RaceDay::oddsLine(int k) const {
    return lineAt(oddsLines, k);
}

const RaceTexts& RaceDay::texts(int k) const {
    // A shared empty RaceTexts is returned when k is out of range or raceTexts is shorter than
    // raceCount, so the caller always gets a reference that stays valid.
    static const RaceTexts kNone;
    if (k < 0 || k >= raceCount || static_cast<size_t>(k) >= raceTexts.size())
        return kNone;
    return raceTexts[static_cast<size_t>(k)];
}

// Entry lines are laid out race after race, so a race's first index is the sum of the runner
// counts of the races before it. For counts 12, 10 and 16, race k = 2 gives first 22 and last 37.
// The range is inclusive, and a count of zero gives last = first - 1, which is an empty range. The
// error message shows the race number as k + 1.
Result<RunnerRange> runnerRange(const RaceDay& day, int k) {
    if (k < 0 || k >= day.raceCount)
        return Error{ErrorKind::NotFound, "レース番号 " + std::to_string(k + 1) +
                                              " はこの開催日にありません（全" +
                                              std::to_string(day.raceCount) + "レース）。"};
    int first = 0;
    // Every race up to and including k must have a runner count that parses and is not negative.
    // The first bad line stops the loop and is named in the error.
    for (int j = 0; j <= k; ++j) {
        RaceLine race{day.raceLine(j)};
        const std::optional<int32_t> count = tryIntOf(race.runnerCount());
        if (!count || *count < 0) {
            return Error{ErrorKind::InvalidData,
                         std::string(kRaceFileName) + " の " + std::to_string(j + 1) + " 行目（" +
                             venueName(race.venueCode()) + sjisToUtf8(race.raceNo()) +
                             "R）の出走頭数「" + sjisToUtf8(race.runnerCount()) +
                             "」を数値に変換できません。"};
        }
        if (j < k)
            first += *count;
        else
            return RunnerRange{first, first + *count - 1};
    }
    return RunnerRange{first, first - 1}; // not reached
}

Result<int> firstRunner(const RaceDay& day, int k) {
    auto r = runnerRange(day, k);
    if (!r)
        return r.error();
    return r->first;
}

Result<int> lastRunner(const RaceDay& day, int k) {
    auto r = runnerRange(day, k);
    if (!r)
        return r.error();
    return r->last;
}

// Odds lines are matched to races by position, so an odds line only counts for race k when its key
// matches race k's key. A shifted odds file, or one from another day, therefore has no odds.
bool hasOdds(const RaceDay& day, int k) {
    if (k < 0 || k >= day.raceCount)
        return false;
    return sameRaceKey(day.raceLine(k), day.oddsLine(k));
}

std::optional<std::string_view> oddsOf(const RaceDay& day, int k, int horseNo) {
    if (!hasOdds(day, k))
        return std::nullopt;
    return OddsLine{day.oddsLine(k)}.winOdds(horseNo);
}

// The whole odds file is judged by its first line against the first race.
bool oddsOfSameDay(const RaceDay& day) {
    return day.raceCount > 0 && sameRaceKey(day.raceLine(0), day.oddsLine(0));
}

namespace {

// A count equal to the limit passes.
Status checkCapacity(size_t count, size_t limit, const char* file, const char* what) {
    if (count <= limit)
        return okStatus();
    return Error{ErrorKind::Capacity, std::string(file) + " は" + what + "が " +
                                          std::to_string(count) + " 行あり、上限の " +
                                          std::to_string(limit) +
                                          " 行を超えています。このデータは読み込めません。"};
}

} // namespace

// All splitting and capacity checks happen before the LoadedDay is built, so a failure returns
// only an error and nothing half-built. The current day is only read here.
Result<LoadedDay> loadRaceDay(const RaceDayFiles& files, const RaceDay& current) {
    // Everything is read and checked first.
    std::optional<std::vector<std::string>> odds;
    if (files.odds) {
        odds = splitLines(*files.odds);
        if (auto s = checkCapacity(odds->size(), kMaxOddsLines, kOddsFileName, "予想オッズ"); !s)
            return s.error();
    }

    // A partial set, such as races without horses, is treated as if none of the three had been
    // given.
    const bool complete = files.races && files.entries && files.horses;
    std::vector<std::string> races, entries, horses;
    std::vector<RaceTexts> texts;
    if (complete) {
        races = splitLines(*files.races);
        if (auto s = checkCapacity(races.size(), kMaxRaces, kRaceFileName, "レース"); !s)
            return s.error();
        entries = splitLines(*files.entries);
        if (auto s = checkCapacity(entries.size(), kMaxRunnerLines, kEntryFileName, "出走馬"); !s)
            return s.error();
        horses = splitLines(*files.horses);
        if (auto s = checkCapacity(horses.size(), kMaxRunnerLines, kHorseFileName, "馬"); !s)
            return s.error();
        texts.reserve(races.size());
        for (const std::string& line : races)
            texts.push_back(addRace(line));
    }

    // Only what the files do not replace is taken from the current day.
    LoadedDay loaded;
    loaded.complete = complete;
    RaceDay& day = loaded.day;
    if (complete) {
        day.raceCount = static_cast<int>(races.size());
        day.raceLines = std::move(races);
        day.entryLines = std::move(entries);
        day.horseLines = std::move(horses);
        day.raceTexts = std::move(texts);
    } else {
        day.raceCount = current.raceCount;
        day.raceLines = current.raceLines;
        day.entryLines = current.entryLines;
        day.horseLines = current.horseLines;
        day.raceTexts = current.raceTexts;
    }
    // Odds given are used even when the other three files are not, so new odds can sit on top of
    // the current races.
    day.oddsLines = odds ? std::move(*odds) : current.oddsLines;
    return loaded;
}

namespace {

// The content of a day file, none when it does not exist.
Result<std::optional<MappedFile>> readDayFile(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while checking the path counts as the file not existing, and no exception is
    // thrown.
    if (!std::filesystem::exists(path, ec))
        return std::optional<MappedFile>{};
    auto content = MappedFile::open(path);
    if (!content)
        return content.error();
    return std::optional<MappedFile>{std::move(*content)};
}

} // namespace

namespace {

// loadRaceDay over the files that `fileOf` names.
template <class FileOf> Result<LoadedDay> loadRaceDayFiles(FileOf fileOf, const RaceDay& current) {
    auto exists = [&](const char* name) {
        std::error_code ec;
        return std::filesystem::exists(fileOf(name), ec);
    };
    // The three race-day files are read only together: one missing leaves them
    // all as they were.
    const bool complete = exists(kRaceFileName) && exists(kEntryFileName) && exists(kHorseFileName);
    // The three files are read in order: races, entries, horses. The first read error is returned.
    std::optional<MappedFile> races, entries, horses;
    if (complete) {
        for (auto [name, target] :
             {std::pair{kRaceFileName, &races}, std::pair{kEntryFileName, &entries},
              std::pair{kHorseFileName, &horses}}) {
            // A file that vanishes after the exists check comes back as none rather than as an
            // error.
            auto content = readDayFile(fileOf(name));
            if (!content)
                return content.error();
            *target = std::move(*content);
        }
    }
    auto odds = readDayFile(fileOf(kOddsFileName));
    if (!odds)
        return odds.error();

    // The MappedFile objects hold the bytes that the views in files point into. They stay alive
    // until loadRaceDay has copied those bytes into strings of its own.
    RaceDayFiles files;
    // If any of the three came back as none, the whole set is passed as absent, so the current
    // race, entry and horse lines are kept.
    if (races && entries && horses) {
        files.races = races->bytes();
        files.entries = entries->bytes();
        files.horses = horses->bytes();
    }
    if (*odds)
        files.odds = (*odds)->bytes();
    return loadRaceDay(files, current);
}

} // namespace

Result<LoadedDay> loadRaceDay(const std::filesystem::path& home, const RaceDay& current) {
    return loadRaceDayFiles([&](std::string_view name) { return homeFile(home, name); }, current);
}

// Each file is chosen on its own: the staged copy if it exists, otherwise the home copy. A staged
// odds file can therefore be loaded over home race files.
Result<LoadedDay> loadRaceDayOver(const std::filesystem::path& staged,
                                  const std::filesystem::path& home, const RaceDay& current) {
    return loadRaceDayFiles(
        [&](std::string_view name) {
            std::error_code ec;
            const std::filesystem::path file = homeFile(staged, name);
            return std::filesystem::exists(file, ec) ? file : homeFile(home, name);
        },
        current);
}

// Counts lines in 32 KiB chunks without keeping the content. CR, LF and CR LF each end one line,
// and a last line without a break also counts. For "a\r\nb\nc" the CR gives 1, its LF is skipped,
// the next LF gives 2 and the open "c" makes 3. An empty file gives 0. afterCr survives across
// reads, so a CR LF split between chunks still counts once.
Result<size_t> countFileLines(const std::filesystem::path& path) {
    const Error failed{ErrorKind::Io, "ファイルを読み込めません: " + utf8Of(path)};
    auto file = platform::openForReading(path);
    if (!file)
        return failed;
    char buf[1 << 15];
    size_t lines = 0;
    bool open = false;    // bytes since the last line break
    bool afterCr = false; // an LF right after a CR ends no further line
    for (;;) {
        auto n = file->read(buf, sizeof buf);
        // Any read failure gives the same message naming the path.
        if (!n)
            return failed;
        if (*n == 0)
            break;
        for (size_t i = 0; i < *n; ++i) {
            const char c = buf[i];
            if (c == '\n' && afterCr) {
                afterCr = false;
                continue;
            }
            afterCr = c == '\r';
            if (c == '\n' || c == '\r') {
                ++lines;
                open = false;
            } else {
                open = true;
            }
        }
    }
    return lines + (open ? 1 : 0);
}

// Reads only the race file in full, and only counts the lines of the entry and horse files against
// the capacity. The returned day therefore has no entry or horse lines, and its odds are copied
// from the current day. If any of the three files is missing, the current day comes back unchanged
// with complete set to false.
Result<LoadedDay> loadRaceList(const std::filesystem::path& home, const RaceDay& current) {
    auto exists = [&](const char* name) {
        std::error_code ec;
        return std::filesystem::exists(homeFile(home, name), ec);
    };
    if (!(exists(kRaceFileName) && exists(kEntryFileName) && exists(kHorseFileName)))
        return LoadedDay{current, false};
    auto races = readFile(homeFile(home, kRaceFileName));
    if (!races)
        return races.error();
    std::vector<std::string> lines = splitLines(*races);
    if (auto s = checkCapacity(lines.size(), kMaxRaces, kRaceFileName, "レース"); !s)
        return s.error();
    for (auto [name, what] :
         {std::pair{kEntryFileName, "出走馬"}, std::pair{kHorseFileName, "馬"}}) {
        auto count = countFileLines(homeFile(home, name));
        if (!count)
            return count.error();
        if (auto s = checkCapacity(*count, kMaxRunnerLines, name, what); !s)
            return s.error();
    }
    std::vector<RaceTexts> texts;
    texts.reserve(lines.size());
    for (const std::string& line : lines)
        texts.push_back(addRace(line));
    LoadedDay loaded;
    loaded.complete = true;
    RaceDay& day = loaded.day;
    day.raceCount = static_cast<int>(lines.size());
    day.raceLines = std::move(lines);
    day.raceTexts = std::move(texts);
    day.oddsLines = current.oddsLines;
    return loaded;
}

} // namespace velmar::data
