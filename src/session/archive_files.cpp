/*
 * Decides which dropped files are imported and where the open dialog starts.
 */
#include "session/archive_files.h"

#include "data/utf8_path.h"

#include <string>
#include <system_error>

namespace velmar::session {

bool importsDroppedFile(const std::filesystem::path& file) {
    const std::string name = data::utf8Of(file.filename());
    // rfind finds the last dot, so "a.tar.lzh" is imported, while "a.LZH", "a.lzh.bak" and a name
    // without a dot are not.
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && name.compare(dot, std::string::npos, ".lzh") == 0;
}

std::optional<std::filesystem::path>
archiveDialogStart(const std::optional<std::filesystem::path>& dataFolder) {
    std::error_code ec;
    // With the error_code form, is_directory reports a missing or unreadable folder as false.
    if (dataFolder && !dataFolder->empty() && std::filesystem::is_directory(*dataFolder, ec)) {
        return dataFolder;
    }
    return std::nullopt;
}

} // namespace velmar::session
