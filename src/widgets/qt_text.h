#pragma once
// Text and paths between the core and Qt. The core speaks UTF-8 strings and
// std::filesystem paths; Qt speaks QString. Paths cross through UTF-16:
// a path built from 8-bit text is read in the ANSI code page on Windows,
// which garbles Japanese folder and file names.

#include <QString>

#include <filesystem>
#include <string>
#include <string_view>

namespace velmar::widgets {

inline QString qs(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

inline std::string utf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

inline std::filesystem::path pathOf(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

inline QString pathText(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

} // namespace velmar::widgets
