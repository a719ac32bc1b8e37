/*
 * Reads a whole archive file into memory, within the size limit, and goes through its headers with
 * libarchive without extracting any data, giving the entry list that both listArchive and the
 * extraction's planning use. scanArchive takes the result of walkLzhHeaders over the same bytes
 * and stops just before the entry that the walk marked oversized. A libarchive failure on a
 * header, or while skipping data, also ends the scan; the scan is then marked incomplete with
 * libarchive's text, and the entries read so far are kept. listArchive runs load, walk and scan in
 * turn, then hands out only the public part of each entry.
 */
#include "data/archive_scan.h"
#include "data/utf8_path.h"

#include "data/libarchive_loader.h"
#include "data/platform.h"
#include "data/sjis.h"

#include <fstream>

namespace velmar::data {

namespace fs = std::filesystem;

Result<std::string> loadArchiveBytes(const fs::path& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec)
        return Error{ErrorKind::Io,
                     "書庫ファイルを読み込めません: " + utf8Of(path) + " (" + ec.message() + ")"};
    // Checked before reading, so a file over the limit is never loaded. This limit is on the
    // archive file itself, apart from kMaxExtractedBytes.
    if (size > static_cast<std::uintmax_t>(kMaxArchiveBytes))
        return Error{ErrorKind::Capacity, "書庫ファイルが大きすぎます: " + utf8Of(path)};
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return Error{ErrorKind::Io, "書庫ファイルを読み込めません: " + utf8Of(path)};
    return bytes;
}

Result<ArchiveScan> scanArchive(const std::string& bytes, const fs::path& path,
                                const LzhHeaderWalk& walk) {
    ArchiveReader r(bytes);
    if (!r.open())
        return Error{ErrorKind::InvalidData, "LZH 書庫ファイルではありません: " + utf8Of(path)};
    ArchiveScan scan;
    archive_entry* e = nullptr;
    while (true) {
        // Stops before libarchive parses the header at the walk's oversized index; entries before
        // it are kept.
        if (walk.oversized && scan.entries.size() == *walk.oversized) {
            scan.complete = false;
            scan.stopReason = "ヘッダーの大きさが正しくありません";
            break;
        }
        int rc = libarchiveApi().read_next_header(r.get(), &e);
        if (rc == ARCHIVE_EOF)
            break;
        if (rc < ARCHIVE_WARN) {
            scan.complete = false;
            scan.stopReason = r.errorText();
            break;
        }
        ScannedEntry s;
        auto raw = rawPathname(e);
        // A name libarchive cannot hand out as bytes is stored empty and flagged, so planning
        // refuses it instead of using the empty name.
        s.nameReadable = raw.has_value();
        s.entry.rawName = raw.value_or("");
        s.entry.name = sjisToUtf8(s.entry.rawName);
        s.entry.kind = kindOf(e);
        if (s.entry.kind == ArchiveEntryKind::File && libarchiveApi().entry_size_is_set(e))
            s.entry.size = libarchiveApi().entry_size(e);
        if (libarchiveApi().entry_symlink(e) != nullptr ||
            libarchiveApi().entry_symlink_w(e) != nullptr)
            s.linkTarget = rawSymlink(e);
        scan.entries.push_back(std::move(s));
        // The entry is recorded before its data is skipped, so an entry with damaged data still
        // appears, with complete set false.
        if (libarchiveApi().read_data_skip(r.get()) < ARCHIVE_WARN) {
            scan.complete = false;
            scan.stopReason = r.errorText();
            break;
        }
    }
    return scan;
}

Result<ArchiveListing> listArchive(const fs::path& archive) {
    auto bytes = loadArchiveBytes(archive);
    if (!bytes)
        return bytes.error();
    const LzhHeaderWalk walk = walkLzhHeaders(*bytes);
    platform::Utf8CtypeScope ctype;
    auto scan = scanArchive(*bytes, archive, walk);
    if (!scan)
        return scan.error();
    ArchiveListing listing;
    listing.complete = scan->complete;
    for (auto& s : scan->entries)
        listing.entries.push_back(std::move(s.entry));
    return listing;
}

} // namespace velmar::data
