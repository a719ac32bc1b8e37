#pragma once
// Reading an archive's entries without extracting them: the bytes of the
// archive (within the size limit) and every header as libarchive reads it.
// Shared by the listing and the extraction.

#include "data/archive.h"
#include "data/lzh_headers.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmar::data {

struct ScannedEntry {
    ArchiveEntry entry;
    std::string linkTarget;
    bool nameReadable = true;
};

struct ArchiveScan {
    std::vector<ScannedEntry> entries;
    bool complete = true;
    std::string stopReason; // libarchive's text when reading stopped
};

// The whole archive file; an error when it cannot be read or is larger than
// kMaxArchiveBytes.
Result<std::string> loadArchiveBytes(const std::filesystem::path& path);

// Reads every header (skipping the data), stopping before a header our own
// walk found oversized. An error when libarchive does not take the bytes for
// an LZH archive at all.
Result<ArchiveScan> scanArchive(const std::string& bytes, const std::filesystem::path& path,
                                const LzhHeaderWalk& walk);

} // namespace velmar::data
