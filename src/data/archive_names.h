#pragma once
// Entry names of an archive: how they are shown in messages, and where an
// entry may go below the target folder (never above it).

#include "data/result.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::data {

// A name as it may appear in a message: control characters (a hostile name can
// carry terminal escapes) shown as "?".
std::string printable(std::string_view utf8);
// A stored (CP932) name decoded for a message.
std::string displayName(std::string_view raw);

// Where an entry goes below the target: folder components decoded one by one.
struct EntryDestination {
    std::vector<std::string> parts; // file-system names (UTF-8), at least one for a file
};

// Checks a stored name: an absolute name, a ".." component, a control
// character, or a component Windows cannot hold as it is (a device name such
// as CON or LPT1 with or without extension, ":", <>|"?*, a trailing dot or
// blank) is refused (kind Extraction) on every platform, and nothing of such
// an archive is written. Folders are separated by "/" or by a backslash that is not the
// second byte of a CP932 character. No parts means "the target folder itself".
Result<EntryDestination> destinationOf(const std::string& raw);

// The target joined with the first `count` parts.
std::filesystem::path joinedPath(const std::filesystem::path& base,
                                 const std::vector<std::string>& parts, std::size_t count);
// The first `count` parts joined by "/": one key per place below the target.
std::string relativeKey(const std::vector<std::string>& parts, std::size_t count);

} // namespace velmar::data
