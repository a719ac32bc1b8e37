/*
 * Reads the Shift-JIS catalogue into an IniFile and turns its file-kind sections into entries that
 * carry a tax-included price and a download address for one provider and one guest or member
 * status. offeredEntries then filters those entries against the names that listLocalFiles found in
 * the download folder. IniFile keeps each section as its raw lines under a case-folded name, so
 * key lookups and the FILE= listing read the same store.
 */
#include "online/catalogue.h"
#include "data/utf8_path.h"

#include "data/file_io.h"
#include "data/sjis.h"
#include "data/text.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <set>

namespace velmar::online {

namespace fs = std::filesystem;

// Upper-cases ASCII letters only, so " site_auth " and "SITE_AUTH" name the same section.
std::string IniFile::fold(std::string_view name) {
    std::string s = data::trim(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

IniFile IniFile::parse(std::string_view bytes) {
    // The UTF-8 byte order mark is removed before each line is converted from Shift-JIS and
    // trimmed.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    IniFile ini;
    std::vector<std::string>* current = nullptr;
    for (const std::string& raw : data::splitLines(bytes)) {
        std::string line = data::trim(data::sjisToUtf8(raw));
        if (line.empty())
            continue;
        // A '[' line is a header only when it has a ']', and any text after the ']' is ignored.
        // Lines before the first header are dropped. A repeated header reuses the same vector, so
        // its lines are appended.
        if (line.front() == '[') {
            size_t close = line.find(']');
            if (close != std::string::npos) {
                current = &ini.sections_[fold(line.substr(1, close - 1))];
                continue;
            }
        }
        if (current)
            current->push_back(line);
    }
    return ini;
}

bool IniFile::sectionExists(std::string_view section) const {
    return sections_.count(fold(section)) != 0;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto it = sections_.find(fold(section));
    if (it == sections_.end())
        return std::string(fallback);
    std::string wanted = fold(key);
    for (const std::string& line : it->second) {
        // parse stores no empty lines, so front() always exists. Lines starting with ';' and lines
        // without '=' are skipped, and the first matching key wins.
        if (line.front() == ';')
            continue;
        size_t eq = line.find('=');
        if (eq != std::string::npos && fold(line.substr(0, eq)) == wanted)
            return data::trim(line.substr(eq + 1));
    }
    return std::string(fallback);
}

std::vector<std::string> IniFile::sectionLines(std::string_view section) const {
    auto it = sections_.find(fold(section));
    return it == sections_.end() ? std::vector<std::string>{} : it->second;
}

int64_t taxIncludedPrice(int64_t price) {
    static_assert(std::numeric_limits<long double>::digits == 64,
                  "the tax rounding needs x87 extended precision");
    // The rounding mode is set to nearest only for nearbyintl and is then restored, so the
    // caller's mode does not change the result and is left as it was. For example, 100 gives a
    // product just below 105, which rounds to 105.
    const long double factor = 1.05L; // nearest extended value, slightly below 1.05
    long double taxed = static_cast<long double>(price) * factor;
    int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    long double rounded = std::nearbyintl(taxed);
    std::fesetround(saved);
    return static_cast<int64_t>(rounded);
}

std::string authAddress(const IniFile& ini, const std::string& provider) {
    return ini.readString("SITE_AUTH", provider == "BIGLOBE" ? "URLB" : "URLN");
}

std::vector<CatalogueEntry> readCatalogueSection(const IniFile& ini,
                                                 const CatalogueSection& section,
                                                 const std::string& provider, bool member) {
    std::vector<CatalogueEntry> out;
    if (!ini.sectionExists(section.section))
        return out;
    // k is the field index, 0 for guests and 1 for members, used for both the path and PRICE.
    int k = member ? 1 : 0;
    bool biglobe = provider == "BIGLOBE";
    std::string base =
        ini.readString(member ? "SITE_DATA_MEMBER" : "SITE_DATA_GUEST", biglobe ? "URLB" : "URLN");
    std::string path = data::trim(
        data::fieldOf(",", ini.readString(section.section, biglobe ? "PATHB" : "PATHN"), k));
    std::string priceField =
        data::trim(data::fieldOf(",", ini.readString(section.section, "PRICE"), k));
    // An entry without a price it can state is not offered at all.
    const std::optional<int32_t> price = data::tryIntOf(priceField);
    if (!price)
        return out;
    // The price and the address are computed once per section, so the section's entries differ
    // only in file name.
    std::string taxed = std::to_string(taxIncludedPrice(*price));
    for (const std::string& line : ini.sectionLines(section.section)) {
        // Only lines that start exactly with FILE= (upper case, no blank before '=') become
        // entries.
        if (line.rfind("FILE=", 0) != 0)
            continue;
        out.push_back({data::trim(line.substr(5)), section.kind, taxed, "https://" + base + path});
    }
    return out;
}

Result<std::vector<std::string>> listLocalFiles(const fs::path& folder) {
    std::vector<std::string> names;
    auto failed = [](const fs::path& where, const std::error_code& ec) {
        return Error{ErrorKind::Io, "フォルダ " + data::utf8Of(where) +
                                        " の中を読み取れないため、ダウンロード済みのファイルを"
                                        "確かめられません。(" +
                                        ec.message() + ")"};
    };
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        if (ec)
            return failed(folder, ec);
        return names;
    }
    // Errors come through ec, not exceptions. If the constructor fails, ec is set, the loop never
    // runs and the error names the folder itself.
    fs::recursive_directory_iterator it(folder, ec);
    // The folder the iterator goes into next, named when it cannot be read.
    fs::path entering = folder;
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code tec;
        // Folders are not listed, but they are remembered so that an increment error names the
        // folder being entered. Only file names are kept, so the same name in two subfolders
        // appears twice.
        if (it->is_directory(tec))
            entering = it->path();
        else if (tec)
            return failed(it->path().parent_path(), tec);
        else
            names.push_back(data::utf8Of(it->path().filename()));
    }
    if (ec)
        return failed(entering, ec);
    return names;
}

bool alreadyOnDisk(const std::string& fileName, const std::vector<std::string>& localNames) {
    for (const std::string& local : localNames) {
        if (local == fileName)
            return true;
        // The comparison is case-sensitive: a local hz123.zip covers a catalogue hb123.zip, but
        // not the reverse.
        if (local.size() >= 2 && fileName.size() >= 2 && local.compare(0, 2, "hz") == 0 &&
            fileName.compare(0, 2, "hb") == 0 &&
            local.compare(2, std::string::npos, fileName, 2) == 0)
            return true;
    }
    return false;
}

bool isPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

std::vector<CatalogueEntry> offeredEntries(const std::vector<CatalogueEntry>& entries,
                                           const std::vector<std::string>& localNames) {
    std::vector<CatalogueEntry> out;
    std::set<std::string> listed;
    for (const CatalogueEntry& e : entries) {
        // listed holds only names already offered, so the first occurrence decides and a later
        // duplicate is dropped even when its kind or price differs.
        if (!isPlainFileName(e.fileName) || listed.count(e.fileName) ||
            alreadyOnDisk(e.fileName, localNames))
            continue;
        listed.insert(e.fileName);
        out.push_back(e);
    }
    return out;
}

} // namespace velmar::online
