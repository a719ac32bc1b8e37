// Extraction: every entry checked first, the data written to temporaries in
// a private staging folder and checked, and only then everything moved into
// place. See archive.h.

#include "data/archive.h"
#include "data/utf8_path.h"

#include "data/archive_names.h"
#include "data/archive_scan.h"
#include "data/atomic_writer.h"
#include "data/libarchive_loader.h"
#include "data/platform.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <set>

namespace velmar::data {

namespace fs = std::filesystem;

namespace {

// Collects the problems (one line "code : message" each) and hands the
// progress on.
class Reporter {
  public:
    // Keeps a reference to the caller's hooks, not a copy, so the ExtractProgress must outlive the
    // reporter; in extractArchives it is the caller's own parameter, which does.
    explicit Reporter(const ExtractProgress& hooks) : hooks_(hooks) {}
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // Lines are joined by CR LF with none before the first. Any call marks the whole run failed,
    // so one problem in any archive stops every commit.
    void error(int code, const std::string& message) {
        if (!problems_.empty())
            problems_ += "\r\n";
        problems_ += std::to_string(code) + " : " + message;
        failed_ = true;
    }
    void progress(std::size_t done, std::size_t total) {
        // An empty total counts as done. For example, done 3 of total 8 gives 37 by integer
        // division, and a done larger than total is clamped to 100.
        int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
        percent = std::clamp(percent, 0, 100);
        // Only a changed percentage reaches the hook, so the many 64 KiB reads of a large entry
        // cause at most 101 calls per archive; last_ only moves when a hook is set.
        if (percent != last_ && hooks_.progress) {
            last_ = percent;
            hooks_.progress(percent);
        }
    }
    bool failed() const { return failed_; }
    void finished() {
        // Reset so that the next archive's first report, even 0, reaches the hook again.
        last_ = -1;
        if (hooks_.finished)
            hooks_.finished();
    }
    // Holds every collected line; it has content only after error() was called.
    Error failure() const { return Error{ErrorKind::Extraction, problems_}; }

  private:
    const ExtractProgress& hooks_;
    std::string problems_;
    bool failed_ = false;
    int last_ = -1;
};

// Only these five method strings from the header walk are accepted; planEntries refuses any other
// before any data is read.
bool supportedMethod(const std::string& m) {
    return m == "-lh0-" || m == "-lh5-" || m == "-lh6-" || m == "-lh7-" || m == "-lhd-";
}

// libarchive's own text sorted into our codes.
int classify(const std::string& libarchiveText) {
    // Matched on libarchive's English wording, CRC first, so a text naming both a CRC and
    // "unsupported" counts as a CRC error. Anything unmatched, an empty text included, counts as
    // damage.
    if (libarchiveText.find("CRC") != std::string::npos)
        return kArchiveCrcError;
    if (libarchiveText.find("Unsupported") != std::string::npos ||
        libarchiveText.find("unsupported") != std::string::npos)
        return kArchiveUnsupportedMethod;
    return kArchiveDamaged;
}

// Builds the message for a code from classify. Any code other than CRC or unsupported method falls
// to the damaged-archive text, and libarchive's own text is added in brackets when there is one.
std::string libarchiveMessage(int code, const std::string& name, const std::string& detail) {
    std::string text;
    switch (code) {
    case kArchiveCrcError:
        text = "CRC エラーが発生しました: " + name;
        break;
    case kArchiveUnsupportedMethod:
        text = "未対応の圧縮形式です: " + name;
        break;
    default:
        text = "書庫ファイルが壊れています: " + name;
        break;
    }
    if (!detail.empty())
        text += " (" + detail + ")";
    return text;
}

// A private folder for the temporaries, removed whatever happens.
class Staging final {
  public:
    // Takes a folder that already exists. The destructor removes it with everything in it and
    // swallows errors, so it never throws during an early return.
    explicit Staging(fs::path dir) : dir_(std::move(dir)) {}
    ~Staging() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    const fs::path& dir() const { return dir_; }

  private:
    fs::path dir_;
};

// One accepted entry. Folder entries are planned too, so that commit creates them even when they
// are empty; `file` stays empty until the second pass writes the data.
struct Planned {
    std::size_t index; // entry index in the archive
    EntryDestination dest;
    bool isFile;
    std::optional<AtomicWriter> file; // the extracted data, waiting for the commit
};

// One archive checked and extracted into its temporaries, ready to be moved.
struct Prepared {
    std::unique_ptr<Staging> staging; // before `plan`: the writers go before their folder
    std::vector<Planned> plan;
};

// Writes one entry's data to its temporary; false after reporting a problem.
bool extractData(ArchiveReader& r, std::size_t archiveSize, const ScannedEntry& s,
                 AtomicWriter& file, std::optional<std::uint16_t> expectedCrc, std::int64_t& total,
                 Reporter& report) {
    const std::string shown = displayName(s.entry.rawName);
    auto cannotWrite = [&](const Error& why) {
        report.error(kArchiveWriteError,
                     "ファイルを書き込めません: " + shown + " (" + why.message + ")");
        return false;
    };
    // Data goes through in 64 KiB chunks. `total` is shared by all entries of one archive, so the
    // extracted-size limit applies to their sum.
    std::array<char, 64 * 1024> buf{};
    std::uint16_t crc = 0;
    std::int64_t written = 0;
    for (;;) {
        la_ssize_t n = libarchiveApi().read_data(r.get(), buf.data(), buf.size());
        if (n == 0)
            break;
        if (n < 0) {
            std::string detail = r.errorText();
            report.error(classify(detail), libarchiveMessage(classify(detail), shown, detail));
            return false;
        }
        total += n;
        written += n;
        // Checked after counting and before writing, so a chunk that crosses the limit is never
        // written. This catches real data beyond the limit even when the sizes in the headers were
        // small or unknown.
        if (total > kMaxExtractedBytes) {
            report.error(kArchiveTooLarge, "展開後のデータが大きすぎます: " + shown);
            return false;
        }
        const std::string_view piece(buf.data(), static_cast<std::size_t>(n));
        // Each call continues from the previous chunk's CRC, so at the end `crc` covers the whole
        // entry.
        crc = lzhCrc16(piece, crc);
        if (Status w = file.write(piece); !w)
            return cannotWrite(w.error());
        // Progress follows the archive bytes libarchive has consumed, measured against the
        // archive's size rather than the entry's own size.
        report.progress(r.handedOut(), archiveSize);
    }
    // A stream that ends early or runs long compared with the size in the header counts as damage;
    // entries with no known size skip this check.
    if (s.entry.size && written != *s.entry.size) {
        report.error(kArchiveDamaged, "書庫ファイルが壊れています: " + shown);
        return false;
    }
    // `expectedCrc` is only set when the header walk matched libarchive's entries; otherwise only
    // libarchive's own checks apply.
    if (expectedCrc && crc != *expectedCrc) {
        report.error(kArchiveCrcError, "CRC エラーが発生しました: " + shown);
        return false;
    }
    // Finished only after the size and CRC checks have passed.
    if (Status f = file.finish(); !f)
        return cannotWrite(f.error());
    return true;
}

// First pass: every name and kind checked before anything is written.
// Nothing planned when any entry is refused.
std::optional<std::vector<Planned>> planEntries(const fs::path& archive, const ArchiveScan& scan,
                                                const LzhHeaderWalk& walk, bool walkMatches,
                                                Reporter& report) {
    std::vector<Planned> plan;
    // Keys of every place below the target, with files and folders kept apart, across all entries.
    // A key in both sets is a clash. The same file key twice is allowed, and the later entry wins
    // at commit.
    std::set<std::string> fileKeys;
    std::set<std::string> folderKeys;
    std::int64_t declared = 0;
    bool refused = false;
    auto refuse = [&](int code, const std::string& message) {
        refused = true;
        report.error(code, message);
    };
    // Checking goes on after a refusal, so the error lists every problem and not just the first.
    for (std::size_t i = 0; i < scan.entries.size(); ++i) {
        const ScannedEntry& s = scan.entries[i];
        const std::string shown = displayName(s.entry.rawName);
        if (s.entry.kind == ArchiveEntryKind::Link) {
            refuse(kArchiveLinkEntry,
                   "リンクの項目は展開できません: " + shown +
                       (s.linkTarget.empty() ? std::string() : " -> " + displayName(s.linkTarget)));
            continue;
        }
        if (s.entry.kind == ArchiveEntryKind::Other) {
            refuse(kArchiveLinkEntry, "特殊なファイルの項目は展開できません: " + shown);
            continue;
        }
        if (!s.nameReadable) {
            refuse(kArchiveUnsafeName, "読めない名前の項目があります");
            continue;
        }
        auto dest = destinationOf(s.entry.rawName);
        if (!dest) {
            refuse(kArchiveUnsafeName, dest.error().message);
            continue;
        }
        // `walk.headers[i]` is indexed in libarchive's entry order, which holds only when
        // walkMatches; otherwise the method is not checked here and can only show up through
        // libarchive's read errors in the second pass.
        if (walkMatches && !supportedMethod(walk.headers[i].method)) {
            refuse(kArchiveUnsupportedMethod, "未対応の圧縮形式です: " + shown + " (" +
                                                  printable(walk.headers[i].method) + ")");
            continue;
        }
        const bool isFile = s.entry.kind == ArchiveEntryKind::File;
        // A file whose name has no parts left once empty and "." components are dropped, for
        // example "./", has nowhere to go.
        if (isFile && dest->parts.empty()) {
            refuse(kArchiveUnsafeName, "名前のないファイルの項目は展開できません");
            continue;
        }
        if (dest->parts.empty())
            continue; // a folder entry for the target itself
        // A file's last part is its own name, while every part of a folder entry is a folder. For
        // example, the file "a/b/c.txt" adds the folder keys "a" and "a/b" and the file key
        // "a/b/c.txt".
        const std::size_t folders = isFile ? dest->parts.size() - 1 : dest->parts.size();
        for (std::size_t k = 1; k <= folders; ++k)
            folderKeys.insert(relativeKey(dest->parts, k));
        if (isFile) {
            fileKeys.insert(relativeKey(dest->parts, dest->parts.size()));
            // Sums declared sizes only. An entry with no known size counts 0 here and is limited
            // by extractData's running total instead.
            declared += s.entry.size.value_or(0);
        }
        plan.push_back({i, std::move(*dest), isFile, std::nullopt});
    }
    // For example, a file "a" together with a file "a/b" clashes, since "a" is then both a file
    // key and a folder key.
    for (const auto& k : fileKeys)
        if (folderKeys.count(k))
            refuse(kArchiveUnsafeName,
                   "ファイルとフォルダーに同じ名前が使われています: " + printable(k));
    if (declared > kMaxExtractedBytes)
        refuse(kArchiveTooLarge, "展開後のデータが大きすぎます: " + utf8Of(archive.filename()));
    // A header that stopped the scan is refused after the entries before it were checked, so their
    // problems are listed as well.
    if (!scan.complete)
        refuse(classify(scan.stopReason),
               libarchiveMessage(classify(scan.stopReason), utf8Of(archive.filename()),
                                 scan.stopReason));
    if (refused)
        return std::nullopt;
    return plan;
}

std::optional<Prepared> prepareArchive(const fs::path& archive, const fs::path& target,
                                       Reporter& report) {
    auto bytes = loadArchiveBytes(archive);
    if (!bytes) {
        report.error(kArchiveOpenError, bytes.error().message);
        return std::nullopt;
    }
    const LzhHeaderWalk walk = walkLzhHeaders(*bytes);
    auto scan = scanArchive(*bytes, archive, walk);
    if (!scan) {
        report.error(kArchiveOpenError, scan.error().message);
        return std::nullopt;
    }
    // Our header walk and libarchive agree on the entries: the methods and
    // CRCs it recorded belong to them.
    const bool walkMatches = walk.complete && walk.headers.size() == scan->entries.size();
    auto plan = planEntries(archive, *scan, walk, walkMatches, report);
    if (!plan)
        return std::nullopt;

    // Second pass: data into temporaries, each checked.
    Prepared prepared;
    prepared.plan = std::move(*plan);
    // Created inside the target, so the temporaries sit under the folder the commit moves them
    // into.
    auto staging = platform::createUniqueFolder(target, ".velmar-extract-");
    if (!staging) {
        report.error(kArchiveWriteError, "展開先に書き込めません: " + utf8Of(target) + " (" +
                                             staging.error().message + ")");
        return std::nullopt;
    }
    // From here on, any early return drops `prepared`, and its Staging removes the folder.
    prepared.staging = std::make_unique<Staging>(*staging);
    // A second libarchive pass over the same bytes. Entries are matched to the scan by position,
    // so the loop reads exactly as many headers as the scan found.
    ArchiveReader r(*bytes);
    if (!r.open()) {
        report.error(kArchiveOpenError, "LZH 書庫ファイルではありません: " + utf8Of(archive));
        return std::nullopt;
    }
    report.progress(0, 1);
    std::int64_t total = 0;
    archive_entry* e = nullptr;
    std::size_t next = 0;
    for (std::size_t i = 0; i < scan->entries.size(); ++i) {
        int rc = libarchiveApi().read_next_header(r.get(), &e);
        // Fewer headers than in the scan, or a fatal read, counts as damage; warnings are
        // accepted.
        if (rc < ARCHIVE_WARN || rc == ARCHIVE_EOF) {
            std::string detail = r.errorText();
            report.error(kArchiveDamaged,
                         libarchiveMessage(kArchiveDamaged, utf8Of(archive.filename()), detail));
            return std::nullopt;
        }
        // The plan is in ascending entry index and leaves out entries naming the target folder
        // itself. `next` walks along with `i`, so an entry without a slot, such as a folder "./",
        // only has its data skipped.
        Planned* planned = next < prepared.plan.size() && prepared.plan[next].index == i
                               ? &prepared.plan[next]
                               : nullptr;
        if (planned && planned->isFile) {
            const fs::path to = joinedPath(target, planned->dest.parts, planned->dest.parts.size());
            // The writer is given the final path but writes inside the staging folder; its
            // temporary replaces `to` only on commit.
            auto file = AtomicWriter::begin(to, prepared.staging->dir());
            if (!file) {
                report.error(kArchiveWriteError,
                             "ファイルを書き込めません: " + utf8Of(prepared.staging->dir()) + " (" +
                                 file.error().message + ")");
                return std::nullopt;
            }
            planned->file = std::move(file.value());
            std::optional<std::uint16_t> crc;
            if (walkMatches)
                crc = walk.headers[i].crc;
            if (!extractData(r, bytes->size(), scan->entries[i], *planned->file, crc, total,
                             report))
                return std::nullopt;
        } else if (libarchiveApi().read_data_skip(r.get()) < ARCHIVE_WARN) {
            std::string detail = r.errorText();
            report.error(classify(detail),
                         libarchiveMessage(classify(detail), utf8Of(archive.filename()), detail));
            return std::nullopt;
        }
        if (planned)
            ++next;
        report.progress(r.handedOut(), bytes->size());
    }
    // Forced to 100 at the end, whatever the last read reported.
    report.progress(1, 1);
    return prepared;
}

// Every place checked before anything moves: a file where a folder is needed,
// a link standing in for a folder, a folder where a file goes.
bool placesAreFree(const std::vector<Prepared>& all, const fs::path& target, Reporter& report) {
    // Looks at the disk as it is before anything moves. symlink_status does not follow links, so a
    // link where a folder is needed counts as a non-folder. Folders this run will create do not
    // exist yet and pass. The check stops at the first problem.
    for (const auto& prepared : all) {
        for (const auto& p : prepared.plan) {
            const std::size_t folders = p.isFile ? p.dest.parts.size() - 1 : p.dest.parts.size();
            for (std::size_t k = 1; k <= folders; ++k) {
                std::error_code ec;
                auto st = fs::symlink_status(joinedPath(target, p.dest.parts, k), ec);
                if (fs::exists(st) && !fs::is_directory(st)) {
                    report.error(kArchiveWriteError,
                                 "フォルダーを作成できません (同じ名前のファイルがあります): " +
                                     printable(relativeKey(p.dest.parts, k)));
                    return false;
                }
            }
            if (p.isFile) {
                std::error_code ec;
                auto st =
                    fs::symlink_status(joinedPath(target, p.dest.parts, p.dest.parts.size()), ec);
                // Only a real folder blocks a file; an ordinary file or a link in its place is
                // replaced on commit.
                if (fs::is_directory(st)) {
                    report.error(kArchiveWriteError,
                                 "ファイルを書き込めません (同じ名前のフォルダーがあります): " +
                                     printable(relativeKey(p.dest.parts, p.dest.parts.size())));
                    return false;
                }
            }
        }
    }
    return true;
}

// Moves prepared archives into the target, in order (of two files of the
// same name the later one stays).
bool commitPrepared(std::vector<Prepared>& all, const fs::path& target, Reporter& report) {
    if (!placesAreFree(all, target, report))
        return false;
    for (auto& prepared : all) {
        for (auto& p : prepared.plan) {
            const std::size_t folders = p.isFile ? p.dest.parts.size() - 1 : p.dest.parts.size();
            // Folders are created parent first for every entry. create_directory leaves `ec` clear
            // when the folder already exists, so folders shared by many entries cause no error.
            for (std::size_t k = 1; k <= folders; ++k) {
                std::error_code ec;
                fs::create_directory(joinedPath(target, p.dest.parts, k), ec);
                if (ec) {
                    report.error(kArchiveWriteError, "フォルダーを作成できません: " +
                                                         printable(relativeKey(p.dest.parts, k)) +
                                                         " (" + ec.message() + ")");
                    return false;
                }
            }
            if (p.isFile) {
                // Moves the staged temporary to its final name. This runs in archive order, and in
                // the given order of archives, so a later file of the same name overwrites an
                // earlier one.
                if (Status s = p.file->commit(); !s) {
                    report.error(kArchiveWriteError, "ファイルを書き込めません: " +
                                                         printable(utf8Of(p.file->target())) +
                                                         " (" + s.error().message + ")");
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace

Status extractArchives(const std::vector<fs::path>& archives, const fs::path& target,
                       const ExtractProgress& progress) {
    // One reporter for all archives, so the problems of every archive end up in a single error.
    Reporter report(progress);
    platform::Utf8CtypeScope ctype;
    std::vector<Prepared> all;
    // Every archive is prepared even after an earlier one failed, so all their problems are
    // listed, and `finished` fires once per archive either way.
    for (const auto& archive : archives) {
        auto prepared = prepareArchive(archive, target, report);
        if (prepared)
            all.push_back(std::move(*prepared));
        report.finished();
    }
    if (report.failed())
        return report.failure(); // the temporaries go with `all`
    if (!commitPrepared(all, target, report))
        return report.failure();
    return okStatus();
}

Status extractArchive(const fs::path& archive, const fs::path& target,
                      const ExtractProgress& progress) {
    // The single-archive form is the list form with one element.
    return extractArchives({archive}, target, progress);
}

} // namespace velmar::data
