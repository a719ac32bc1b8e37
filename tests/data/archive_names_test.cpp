// Where an archive entry may go: the checks of the stored name, the same on
// every platform (an archive made on Linux is imported on Windows too).

#include "data/archive_names.h"
#include "data/sjis.h"

#include <gtest/gtest.h>

namespace {

using velmar::data::destinationOf;
using velmar::data::utf8ToSjis;

struct NameCase {
    const char* name; // UTF-8, stored as CP932
    const char* refusal;
};

std::vector<std::string> partsOf(const char* utf8) {
    auto d = destinationOf(utf8ToSjis(utf8));
    EXPECT_TRUE(d.ok()) << utf8 << ": " << (d ? "" : d.error().message);
    return d ? d->parts : std::vector<std::string>{};
}

TEST(ArchiveNames, WindowsUnsafeNamesAreRefusedEverywhere) {
    const char* reserved = "Windows の予約名の項目は展開できません: ";
    const char* trailing = "末尾が点か空白の項目は展開できません: ";
    const char* characters = "ファイル名に使えない文字を含む項目は展開できません: ";
    const NameCase cases[] = {
        {"CON", reserved},          {"con.txt", reserved},       {"Nul", reserved},
        {"PRN.lzh", reserved},      {"aux.tar.gz", reserved},    {"COM1", reserved},
        {"com9.log", reserved},     {"LPT1.txt", reserved},      {"lpt9", reserved},
        {"CON .txt", reserved},     {"conout$", reserved},       {"sub/NUL", reserved},
        {"nul/file.txt", reserved}, {"ab:c", characters},        {"cnx_den1.vd2:x", characters},
        {"a<b", characters},        {"a>b", characters},         {"a|b", characters},
        {"a\"b", characters},       {"a?b", characters},         {"a*b", characters},
        {"name.", trailing},        {"name ", trailing},         {"...", trailing},
        {"dir./file", trailing},    {"日本語 /x.txt", trailing}, {"競馬.", trailing},
    };
    for (const NameCase& c : cases) {
        auto d = destinationOf(utf8ToSjis(c.name));
        ASSERT_FALSE(d.ok()) << c.name;
        EXPECT_EQ(d.error().kind, velmar::ErrorKind::Extraction);
        EXPECT_EQ(d.error().message, std::string(c.refusal) + c.name);
    }
}

TEST(ArchiveNames, NamesLikeTheReservedOnesPass) {
    // Only the whole base name is a device; the second byte of "ポ" (0x837C)
    // is "|" and that of "表" (0x955C) the backslash, neither of them a
    // character of the name.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"CONSOLE.txt", {"CONSOLE.txt"}},
        {"con-fig", {"con-fig"}},
        {"COM10", {"COM10"}},
        {"COM0", {"COM0"}},
        {"LPT", {"LPT"}},
        {"xnul.txt", {"xnul.txt"}},
        {".hidden", {".hidden"}},
        {"a.b.c", {"a.b.c"}},
        {"ポスター.txt", {"ポスター.txt"}},
        {"表/能.txt", {"表", "能.txt"}},
        {"競馬 データ/cnx_den1.vd2", {"競馬 データ", "cnx_den1.vd2"}},
    };
    for (const auto& [name, parts] : cases)
        EXPECT_EQ(partsOf(name), parts) << name;
}

} // namespace
