#include "data/import.h"
#include "data/utf8_path.h"

#include "data/archive.h"
#include "data/platform.h"
#include "data/vd3.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace velmar::data {

namespace fs = std::filesystem;

namespace {

// Entries that make an archive CNX data (exact, case-sensitive names).
constexpr std::array<std::string_view, 4> kCnxEntries = {"cnx_uma.vd2", "cnx_ods.vd2",
                                                         "cnx_uma.vd3", "cnx_ods.vd3"};

// Characters `from` (1-based) to `from + count - 1` of a name; what exists of them.
std::string mid(const std::string& s, std::size_t from, std::size_t count) {
    if (from - 1 >= s.size())
        return {};
    return s.substr(from - 1, count);
}

bool holdsCnxData(const fs::path& archive) {
    auto listing = listArchive(archive);
    if (!listing)
        return false;
    return std::any_of(listing->entries.begin(), listing->entries.end(), [](const auto& e) {
        return std::find(kCnxEntries.begin(), kCnxEntries.end(), e.rawName) != kCnxEntries.end();
    });
}

std::string fileError(const std::string& what, const fs::path& path, const std::error_code& ec) {
    return what + ": " + utf8Of(path) + " (" + ec.message() + ")";
}

// Removes a file if it is there.
Status removeIfPresent(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        return Error{ErrorKind::Io, fileError("ファイルを削除できません", path, ec)};
    return okStatus();
}

// Moves `from` over `to` when `from` exists. The rename replaces `to` in one
// step, so there is no moment without a race-card file.
Status renameIfPresent(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)))
        return okStatus();
    fs::rename(from, to, ec);
    if (ec)
        return Error{ErrorKind::Io, fileError("ファイル名を変更できません", from, ec)};
    return okStatus();
}

// Brings the extracted files into the ".vd2" layout, each step only when its
// source exists.
Status normaliseDayFiles(const fs::path& home) {
    for (Vd3Kind kind : {Vd3Kind::Den1, Vd3Kind::Den2, Vd3Kind::Uma, Vd3Kind::Ods}) {
        auto converted = convertVd3File(home, kind);
        if (!converted)
            return converted.error();
        // The second odds file of the ".vd3" generation is not read; it goes
        // with the first.
        if (kind == Vd3Kind::Ods && *converted)
            if (auto s = removeIfPresent(homeFile(home, "cnx_ods2.vd3")); !s)
                return s;
    }
    if (auto s = renameIfPresent(homeFile(home, "cnx_tok1.vd2"), homeFile(home, kRaceFileName)); !s)
        return s;
    if (auto s = renameIfPresent(homeFile(home, "cnx_tok2.vd2"), homeFile(home, kEntryFileName));
        !s)
        return s;
    return okStatus();
}

// The import's folders inside the home. One is staged under the first
// prefix; renaming it to the second is the commit point: from then on its
// files belong in the home, and a run that finds such a folder moves them in.
constexpr std::string_view kStagingPrefix = ".velmar-import-";
constexpr std::string_view kCommitPrefix = ".velmar-commit-";

// The import's own folder inside the home, removed with what is left in it.
class ImportStaging final {
  public:
    explicit ImportStaging(fs::path dir) : dir_(std::move(dir)) {}
    ~ImportStaging() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    ImportStaging(const ImportStaging&) = delete;
    ImportStaging& operator=(const ImportStaging&) = delete;
    const fs::path& dir() const { return dir_; }

    // Renames the folder from staged to committed, durably.
    Status commit(const fs::path& home) {
        const std::string name = utf8Of(dir_.filename());
        const fs::path committed =
            home / pathFromUtf8(std::string(kCommitPrefix) + name.substr(kStagingPrefix.size()));
        std::error_code ec;
        fs::rename(dir_, committed, ec);
        if (ec)
            return Error{ErrorKind::Io, fileError("ファイル名を変更できません", dir_, ec)};
        dir_ = committed;
        // The rename is in place; a folder that cannot be flushed (some file
        // systems refuse) does not undo it.
        (void)platform::syncFolder(home);
        return okStatus();
    }

  private:
    fs::path dir_;
};

// The files under `from` with where they go under `to`; folders missing
// under `to` are made. A place taken by something that a file cannot replace
// (a folder) is an error before anything moves.
Status planMoves(const fs::path& from, const fs::path& to,
                 std::vector<std::pair<fs::path, fs::path>>& moves) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        entries.push_back(*it);
    if (ec)
        return Error{ErrorKind::Io, fileError("フォルダを読み取れません", from, ec)};
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
        const fs::path target = to / e.path().filename();
        if (e.is_directory(ec) && !e.is_symlink(ec)) {
            if (!fs::is_directory(target, ec) && !fs::create_directory(target, ec) && ec)
                return Error{ErrorKind::Io, fileError("フォルダを作成できません", target, ec)};
            if (auto s = planMoves(e.path(), target, moves); !s)
                return s;
            continue;
        }
        if (fs::is_directory(fs::symlink_status(target, ec)))
            return Error{ErrorKind::Io, fileError("ファイルを置き換えられません", target,
                                                  std::make_error_code(std::errc::is_a_directory))};
        moves.emplace_back(e.path(), target);
    }
    return okStatus();
}

// Moves everything in `from` into `to`, each file by one rename over the
// file of the same name.
Status moveInto(const fs::path& from, const fs::path& to) {
    std::vector<std::pair<fs::path, fs::path>> moves;
    if (auto s = planMoves(from, to, moves); !s)
        return s;
    std::error_code ec;
    for (const auto& [source, target] : moves) {
        fs::rename(source, target, ec);
        if (ec)
            return Error{ErrorKind::Io, fileError("ファイル名を変更できません", source, ec)};
    }
    // As above: the moves are done whether or not the folder can be flushed.
    (void)platform::syncFolder(to);
    return okStatus();
}

} // namespace

Status finishInterruptedImports(const fs::path& home) {
    std::error_code ec;
    if (!fs::is_directory(home, ec))
        return okStatus(); // no home, nothing begun in it
    std::vector<fs::path> committed, staged;
    for (auto it = fs::directory_iterator(home, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = utf8Of(it->path().filename());
        if (!it->is_directory(ec))
            continue;
        if (name.starts_with(kCommitPrefix))
            committed.push_back(it->path());
        else if (name.starts_with(kStagingPrefix))
            staged.push_back(it->path());
    }
    if (ec)
        return Error{ErrorKind::Io, fileError("フォルダの一覧を読めません", home, ec)};
    // An import stopped before its commit point never touched the home.
    for (const fs::path& dir : staged)
        fs::remove_all(dir, ec);
    // One stopped after it: its remaining files go in as they would have.
    for (const fs::path& dir : committed) {
        if (auto s = moveInto(dir, home); !s)
            return s;
        fs::remove_all(dir, ec);
    }
    return okStatus();
}

std::optional<fs::path> oddsCompanion(const fs::path& archive) {
    const std::string name = utf8Of(archive.filename());
    const fs::path folder = archive.parent_path();
    for (const fs::path& candidate : {folder / pathFromUtf8("j" + mid(name, 3, 10)),
                                      folder / pathFromUtf8("vd3_jb" + mid(name, 7, 10))}) {
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return std::nullopt;
}

Result<ImportedDay> importArchive(const fs::path& home, const fs::path& archive,
                                  const RaceDay& current,
                                  const std::function<void(int percent)>& progress) {
    // Only an archive holding the odds or horse file is taken for CNX data.
    if (!holdsCnxData(archive))
        return Error{ErrorKind::NotCnxData, kNotCnxDataMessage};

    // The archive and its odds companion are extracted together.
    ImportedDay imported;
    std::vector<fs::path> archives{archive};
    imported.companion = oddsCompanion(archive);
    if (imported.companion)
        archives.push_back(*imported.companion);
    // Every step that can refuse the day works in a folder of its own; the
    // home changes only after all of them passed.
    if (auto s = finishInterruptedImports(home); !s)
        return s.error();
    auto stagingDir = platform::createUniqueFolder(home, std::string(kStagingPrefix));
    if (!stagingDir)
        return Error{ErrorKind::Io, "ファイルを書き込めません: " + utf8Of(home) + " (" +
                                        stagingDir.error().message + ")"};
    ImportStaging staging(*stagingDir);
    ExtractProgress extract;
    extract.progress = progress;
    extract.finished = [&progress] {
        if (progress)
            progress(0);
    };
    if (Status extracted = extractArchives(archives, staging.dir(), extract); !extracted) {
        const std::string& problems = extracted.error().message;
        return Error{ErrorKind::Extraction,
                     std::string(kExtractErrorHead) + "\r\n" +
                         (problems.empty() ? std::to_string(kArchiveDamaged) +
                                                 " : 書庫ファイルを展開できませんでした"
                                           : problems) +
                         kExtractErrorTail};
    }

    if (auto s = normaliseDayFiles(staging.dir()); !s)
        return s.error();

    // The new day is read beside the one shown, from the home as it will be.
    auto loaded = loadRaceDayOver(staging.dir(), home, current);
    if (!loaded)
        return loaded.error();
    // A new race card must give every race its runners.
    std::error_code ec;
    if (fs::exists(homeFile(staging.dir(), kRaceFileName), ec))
        for (int k = 0; k < loaded->day.raceCount; ++k)
            if (auto range = runnerRange(loaded->day, k); !range)
                return range.error();

    if (auto s = staging.commit(home); !s)
        return s.error();
    if (auto s = moveInto(staging.dir(), home); !s)
        return s.error();
    imported.day = std::move(loaded->day);
    return imported;
}

} // namespace velmar::data
