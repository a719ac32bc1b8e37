#pragma once
// Everything below a folder, to prove that an operation changed nothing there.

#include "support/files.h"

#include <filesystem>
#include <map>
#include <string>

namespace velmar::testing {

// Every item below `root` (links not followed), by relative path: the content
// of a file, "<dir>" for a folder, "-> " and the target for a link. A missing
// root has no items.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> items;
    if (!fs::exists(fs::symlink_status(root)))
        return items;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const auto rel = it->path().lexically_relative(root).generic_string();
        const auto st = it->symlink_status();
        if (fs::is_symlink(st))
            items[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(st))
            items[rel] = "<dir>";
        else
            items[rel] = readBytes(it->path());
    }
    return items;
}

} // namespace velmar::testing
