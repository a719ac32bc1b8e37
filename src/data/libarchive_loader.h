#pragma once
// libarchive, opened on first use, reading LZH archives held in memory. Only
// the archive modules of data/ include this (and libarchive's headers).

#include "data/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <optional>
#include <string>

namespace velmar::data {

// libarchive is opened on first use (see SharedLibrary), so commands that
// never open an archive do not pay for loading it and its compression and
// XML libraries.
struct ArchiveApi {
    decltype(&::archive_read_new) read_new = nullptr;
    decltype(&::archive_read_support_format_lha) read_support_format_lha = nullptr;
    decltype(&::archive_read_set_format_option) read_set_format_option = nullptr;
    decltype(&::archive_read_free) read_free = nullptr;
    decltype(&::archive_read_open) read_open = nullptr;
    decltype(&::archive_error_string) error_string = nullptr;
    decltype(&::archive_entry_pathname_w) entry_pathname_w = nullptr;
    decltype(&::archive_entry_symlink_w) entry_symlink_w = nullptr;
    decltype(&::archive_entry_hardlink) entry_hardlink = nullptr;
    decltype(&::archive_entry_filetype) entry_filetype = nullptr;
    decltype(&::archive_read_next_header) read_next_header = nullptr;
    decltype(&::archive_entry_size_is_set) entry_size_is_set = nullptr;
    decltype(&::archive_entry_size) entry_size = nullptr;
    decltype(&::archive_entry_symlink) entry_symlink = nullptr;
    decltype(&::archive_read_data_skip) read_data_skip = nullptr;
    decltype(&::archive_read_data) read_data = nullptr;
    bool ready = false;
    std::string error;
};

// The entry points, looked up once; `ready` is false (and `error` says why)
// when the library or one of them is missing.
const ArchiveApi& libarchiveApi();

// libarchive over an archive held in memory, handed out in small blocks so
// that the consumed share of the archive gives the progress.
class ArchiveReader final {
  public:
    explicit ArchiveReader(const std::string& bytes);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // False when libarchive is missing or does not take the bytes for an
    // LZH archive.
    bool open();
    archive* get() const { return a_; }
    // libarchive's text of the last problem.
    std::string errorText() const;
    // How many bytes of the archive libarchive has been given so far.
    std::size_t handedOut() const { return offset_; }

  private:
    static la_ssize_t readBlock(archive*, void* self, const void** buffer);

    const std::string& bytes_;
    archive* a_;
    std::size_t offset_ = 0;
};

// The stored bytes of an entry's name (none when libarchive gives a character
// above one byte), its link target, and its kind.
std::optional<std::string> rawPathname(archive_entry* entry);
std::string rawSymlink(archive_entry* entry);
ArchiveEntryKind kindOf(archive_entry* entry);

} // namespace velmar::data
