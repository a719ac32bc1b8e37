#include "data/archive_names.h"

#include "data/sjis.h"
#include "data/utf8_path.h"

#include <cctype>
#include <optional>

namespace velmar::data {

namespace fs = std::filesystem;

namespace {

bool validCp932(std::string_view raw) {
    return sjisToUtf8(raw).find("\xEF\xBF\xBD") == std::string::npos;
}

// Names Windows takes for devices, whatever extension follows ("nul.txt"):
// an archive made elsewhere must not write to a device or fail halfway there.
bool windowsDeviceName(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    for (char& c : base)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" ||
        base == "CONOUT$")
        return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

// A component Windows would store under another name or not at all: ":"
// names an alternate data stream, trailing dots and blanks are dropped, and
// <>|"?* are wildcards or redirections. `name` is decoded, so the second
// byte of a CP932 character ("ポ" ends in "|") is not taken for one.
std::optional<std::string> windowsUnsafeReason(std::string_view name, const std::string& shown) {
    if (windowsDeviceName(name))
        return "Windows の予約名の項目は展開できません: " + shown;
    if (name.back() == '.' || name.back() == ' ')
        return "末尾が点か空白の項目は展開できません: " + shown;
    if (name.find_first_of(":<>|\"?*") != std::string_view::npos)
        return "ファイル名に使えない文字を含む項目は展開できません: " + shown;
    return std::nullopt;
}

} // namespace

std::string printable(std::string_view utf8) {
    std::string out;
    for (char c : utf8) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    return out;
}

std::string displayName(std::string_view raw) {
    return printable(sjisToUtf8(raw));
}

Result<EntryDestination> destinationOf(const std::string& raw) {
    const std::string shown = displayName(raw);
    if (!raw.empty() && (raw[0] == '/' || raw[0] == '\\'))
        return Error{ErrorKind::Extraction, "絶対パスの項目は展開できません: " + shown};
    if (raw.size() >= 2 && raw[1] == ':' && std::isalpha(static_cast<unsigned char>(raw[0])))
        return Error{ErrorKind::Extraction, "絶対パスの項目は展開できません: " + shown};
    EntryDestination d;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= raw.size(); ++i) {
        bool end = i == raw.size();
        if (!end && isSjisLeadByte(static_cast<unsigned char>(raw[i])) && i + 1 < raw.size()) {
            ++i;
            continue;
        }
        // A backslash at a character boundary is the MS-DOS folder separator.
        if (!end && raw[i] != '/' && raw[i] != '\\')
            continue;
        std::string part = raw.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
            return Error{ErrorKind::Extraction,
                         "上位のフォルダーを指す項目は展開できません: " + shown};
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7F)
                return Error{ErrorKind::Extraction,
                             "ファイル名に使えない文字を含む項目は展開できません: " + shown};
        std::string name = validCp932(part) ? sjisToUtf8(part) : part;
        if (auto unsafe = windowsUnsafeReason(name, shown))
            return Error{ErrorKind::Extraction, *unsafe};
        d.parts.push_back(std::move(name));
    }
    return d;
}

fs::path joinedPath(const fs::path& base, const std::vector<std::string>& parts,
                    std::size_t count) {
    fs::path p = base;
    for (std::size_t i = 0; i < count; ++i)
        p /= pathFromUtf8(parts[i]);
    return p;
}

std::string relativeKey(const std::vector<std::string>& parts, std::size_t count) {
    std::string k;
    for (std::size_t i = 0; i < count; ++i) {
        if (i)
            k += '/';
        k += parts[i];
    }
    return k;
}

} // namespace velmar::data
