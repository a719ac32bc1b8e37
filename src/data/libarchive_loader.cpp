/*
 * Loads libarchive's entry points once into a shared table, wraps a reader over archive bytes held
 * in memory, and turns entry names and kinds into this module's own form. libarchiveApi() builds
 * the table on its first call, and every later call returns that same table. ArchiveReader uses
 * the table in its constructor, open(), errorText() and destructor, so a missing library shows up
 * as a null handle plus the table's error text. libarchive pulls the archive through readBlock,
 * which hands out 16 KiB slices and advances offset_, so handedOut() tracks how far reading got.
 * rawPathname, rawSymlink and kindOf read one entry once read_next_header has produced it.
 */
#include "data/libarchive_loader.h"

#include "data/shared_library.h"
#include "data/sjis.h"

#include <algorithm>

namespace velmar::data {

const ArchiveApi& libarchiveApi() {
    // The lambda runs only on the first call and the static keeps its result, so a failed load is
    // remembered and never retried.
    static const ArchiveApi api = [] {
        // The library object is static so it stays loaded while the table's function pointers are
        // in use.
        static SharedLibrary lib{"libarchive.so.13", "libarchive.so", "archive.dll",
                                 "libarchive.13.dylib"};
        ArchiveApi a;
        if (Status loaded = lib.load(); !loaded) {
            a.error = loaded.error().message;
            return a;
        }
        // The && chain stops at the first missing symbol, so ready is true only when all sixteen
        // are found; the pointers after a missing one stay nullptr.
        a.ready = lib.symbol("archive_read_new", a.read_new) &&
                  lib.symbol("archive_read_support_format_lha", a.read_support_format_lha) &&
                  lib.symbol("archive_read_set_format_option", a.read_set_format_option) &&
                  lib.symbol("archive_read_free", a.read_free) &&
                  lib.symbol("archive_read_open", a.read_open) &&
                  lib.symbol("archive_error_string", a.error_string) &&
                  lib.symbol("archive_entry_pathname_w", a.entry_pathname_w) &&
                  lib.symbol("archive_entry_symlink_w", a.entry_symlink_w) &&
                  lib.symbol("archive_entry_hardlink", a.entry_hardlink) &&
                  lib.symbol("archive_entry_filetype", a.entry_filetype) &&
                  lib.symbol("archive_read_next_header", a.read_next_header) &&
                  lib.symbol("archive_entry_size_is_set", a.entry_size_is_set) &&
                  lib.symbol("archive_entry_size", a.entry_size) &&
                  lib.symbol("archive_entry_symlink", a.entry_symlink) &&
                  lib.symbol("archive_read_data_skip", a.read_data_skip) &&
                  lib.symbol("archive_read_data", a.read_data);
        if (!a.ready)
            a.error = "libarchive に必要な関数がありません";
        return a;
    }();
    return api;
}

// bytes_ is a reference, so the string passed in must outlive the reader. a_ is null when the
// table is not ready or read_new fails; every member checks it before calling in.
ArchiveReader::ArchiveReader(const std::string& bytes)
    : bytes_(bytes), a_(libarchiveApi().ready ? libarchiveApi().read_new() : nullptr) {
    if (!a_)
        return;
    // Only the LHA format is enabled, so open() fails for bytes in any other format.
    libarchiveApi().read_support_format_lha(a_);
    // Names come back one character per stored byte; we decode CP932
    // ourselves, so a name libarchive cannot convert never stops reading.
    libarchiveApi().read_set_format_option(a_, "lha", "hdrcharset", "ISO-8859-1");
}

ArchiveReader::~ArchiveReader() {
    if (a_)
        libarchiveApi().read_free(a_);
}

bool ArchiveReader::open() {
    // this is passed as the client data so that the static readBlock can reach bytes_ and offset_.
    // Any result other than ARCHIVE_OK counts as failure.
    return a_ && libarchiveApi().read_open(a_, this, nullptr, &ArchiveReader::readBlock, nullptr) ==
                     ARCHIVE_OK;
}

std::string ArchiveReader::errorText() const {
    if (!a_)
        return libarchiveApi().error;
    // A null text from libarchive becomes an empty string.
    const char* s = libarchiveApi().error_string(a_);
    return s ? s : "";
}

la_ssize_t ArchiveReader::readBlock(archive*, void* self, const void** buffer) {
    auto* r = static_cast<ArchiveReader*>(self);
    constexpr std::size_t kBlock = 16 * 1024;
    // Example: a 40000-byte archive is handed out as 16384, 16384 and 7232 bytes, then 0, which
    // libarchive takes as the end of the data.
    std::size_t n = std::min(kBlock, r->bytes_.size() - r->offset_);
    *buffer = r->bytes_.data() + r->offset_;
    r->offset_ += n;
    return static_cast<la_ssize_t>(n);
}

// The stored bytes of the entry's name. libarchive turned every "\" into "/"
// after decoding, which also hits the second byte of a double-byte CP932
// character (表 is 0x95 0x5C); such a byte is put back.
std::optional<std::string> rawPathname(archive_entry* entry) {
    // With the ISO-8859-1 header charset, each character stands for one stored byte; a character
    // above 0xFF means the name cannot be taken back, and nullopt is returned.
    const wchar_t* w = libarchiveApi().entry_pathname_w(entry);
    if (!w)
        return std::nullopt;
    std::string raw;
    for (; *w; ++w) {
        if (static_cast<unsigned long>(*w) > 0xFF)
            return std::nullopt;
        raw.push_back(static_cast<char>(*w));
    }
    // The scan steps over lead and trail bytes in pairs, so a trail byte is never taken for a
    // lead. A '/' that stands alone stays a separator, and a lead byte in the last position is
    // left as it is.
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (isSjisLeadByte(static_cast<unsigned char>(raw[i])) && i + 1 < raw.size()) {
            if (raw[i + 1] == '/')
                raw[i + 1] = '\\';
            ++i;
        }
    }
    return raw;
}

std::string rawSymlink(archive_entry* entry) {
    const wchar_t* w = libarchiveApi().entry_symlink_w(entry);
    std::string raw;
    // A null link target gives an empty string; each character keeps only its low byte.
    for (; w && *w; ++w)
        raw.push_back(static_cast<char>(*w & 0xFF));
    return raw;
}

ArchiveEntryKind kindOf(archive_entry* e) {
    // The hard-link target is checked first, so an entry that has one is Link whatever its file
    // type.
    if (libarchiveApi().entry_hardlink(e) != nullptr)
        return ArchiveEntryKind::Link;
    switch (libarchiveApi().entry_filetype(e)) {
    case AE_IFREG:
        return ArchiveEntryKind::File;
    case AE_IFDIR:
        return ArchiveEntryKind::Directory;
    case AE_IFLNK:
        return ArchiveEntryKind::Link;
    default:
        return ArchiveEntryKind::Other;
    }
}

} // namespace velmar::data
