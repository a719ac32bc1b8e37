#pragma once
// Paths and UTF-8 text. Text inside the program is UTF-8; a path made from it
// goes through std::u8string, so that a Japanese name stays itself where the
// system's narrow encoding is not UTF-8 (Windows), and a path shown in a
// message comes back through u8string() the same way.

#include <filesystem>
#include <string>
#include <string_view>

namespace velmar::data {

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace velmar::data
