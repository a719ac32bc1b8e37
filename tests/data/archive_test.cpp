// LZH listing and extraction: the real-archiver corpus against an independent
// extractor's checksums, and hostile or damaged archives built here with the
// LZH writer.

#include "data/archive.h"
#include "data/sjis.h"
#include "support/folder_snapshot.h"
#include "support/sha256.h"
#include "support/temp_dir.h"
#include "tools/lzh_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using velmar::data::ExtractProgress;
using velmar::testing::readBytes;
using velmar::testing::sha256Hex;
using velmar::testing::snapshot;
using velmar::testing::TempDir;
using velmar::testing::writeBytes;
using velmar::tools::LzhEntry;
using velmar::tools::LzhEntryKind;

// Gives an empty path when the variable is unset; Corpus::SetUp then fails the test rather than
// skipping it.
fs::path corpusDir() {
    const char* dir = std::getenv("VELMAR_CORPUS_DIR");
    return dir ? fs::path(dir) : fs::path();
}

// What one extraction reported.
struct Outcome {
    // Copies Status::ok() of the extraction.
    bool ok = false;
    // The (code, message) pairs from problemsOf; empty on success.
    std::vector<std::pair<int, std::string>> errors;
    // Every value passed to the progress hook, in call order.
    std::vector<int> progress;
    // A count rather than a flag, so a second call to finished shows as 2 and the
    // EXPECT_EQ(o.finished, 1) checks catch it.
    int finished = 0;
    // Set when the progress hook runs after finished has already run once.
    bool progressAfterFinish = false;
};

// The problems of a failed extraction: one line "code : message" each.
std::vector<std::pair<int, std::string>> problemsOf(const velmar::Status& s) {
    // On success the list stays empty. Callers assert it is non-empty before reading
    // errors.front().
    std::vector<std::pair<int, std::string>> problems;
    if (s.ok())
        return problems;
    EXPECT_EQ(s.error().kind, velmar::ErrorKind::Extraction);
    std::istringstream lines(s.error().message);
    for (std::string line; std::getline(lines, line);) {
        // Drops a trailing '\r', so CRLF-joined messages split the same way as LF-joined ones.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The code is everything before the first " : ". For example, "7 : bad name" becomes (7,
        // "bad name").
        const std::size_t sep = line.find(" : ");
        // A line without the separator fails the test and is left out of the list.
        EXPECT_NE(sep, std::string::npos) << line;
        if (sep != std::string::npos)
            problems.emplace_back(std::stoi(line.substr(0, sep)), line.substr(sep + 3));
    }
    return problems;
}

// Gathers the status and every hook call of one extractArchive call, so tests can check the
// progress order and the single finished call as well as the errors.
Outcome extract(const fs::path& archive, const fs::path& target) {
    Outcome o;
    ExtractProgress hooks;
    hooks.progress = [&o](int p) {
        if (o.finished)
            o.progressAfterFinish = true;
        o.progress.push_back(p);
    };
    hooks.finished = [&o] { ++o.finished; };
    const velmar::Status s = velmar::data::extractArchive(archive, target, hooks);
    o.ok = s.ok();
    o.errors = problemsOf(s);
    return o;
}

// Turns the errors back into "code : message" lines for assertion output.
std::string describe(const Outcome& o) {
    std::ostringstream s;
    for (const auto& [code, m] : o.errors)
        s << code << " : " << m << "\n";
    return s.str();
}

// ---------------------------------------------------------------------------
// The corpus

// tests/fixtures/lzh_corpus.sha256 was written once by
// tests/fixtures/make_lzh_corpus_sha256.sh, which extracts the corpus with
// jlha (a Java LHA implementation sharing no code with libarchive) and records
// the SHA-256 of every file: "<sha256>  <archive>:<entry>".
std::map<std::string, std::map<std::string, std::string>> loadManifest() {
    // Each line is split at the first double blank and at the first ':' after it. So an entry name
    // may hold ':' but an archive path may not. "ab  x/y.lzh:d/f.txt" sets m["x/y.lzh"]["d/f.txt"]
    // = "ab".
    std::map<std::string, std::map<std::string, std::string>> m;
    // Without VELMAR_SOURCE_DIR the manifest is looked up relative to the current directory.
    const char* src = std::getenv("VELMAR_SOURCE_DIR");
    std::istringstream in(
        readBytes(fs::path(src ? src : ".") / "tests/fixtures/lzh_corpus.sha256"));
    std::string line;
    while (std::getline(in, line)) {
        auto sep = line.find("  ");
        auto colon = line.find(':', sep);
        // Lines missing either separator, such as blank lines, are skipped silently.
        if (sep == std::string::npos || colon == std::string::npos)
            continue;
        m[line.substr(sep + 2, colon - sep - 2)][line.substr(colon + 1)] = line.substr(0, sep);
    }
    return m;
}

// Archives the import refuses whole, with the first error code reported.
const std::map<std::string, int> kRefused = {
    // Methods libarchive does not decode.
    {"lengths/lh1-0.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lh1-1m.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lh1-2m.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lh1-64k.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lz5-0.lzs", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lz5-1.lzs", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lz5-1m.lzs", velmar::data::kArchiveUnsupportedMethod},
    {"lengths/lz5-64k.lzs", velmar::data::kArchiveUnsupportedMethod},
    {"lha_os2_208/lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lharc113/lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lharc113/long.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lhmelt_16536/h0_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lhmelt_16536/h1_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"lhmelt_16536/h2_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"maclha_224/l0_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"maclha_224/l1_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"maclha_224/l2_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"morphos_lha_2717/h0_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"morphos_lha_2717/h1_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    {"morphos_lha_2717/h2_lh1.lzh", velmar::data::kArchiveUnsupportedMethod},
    // A file entry "subdir" next to "subdir/subdir2/hello.txt".
    {"lh2_222/easubdir.lzh", velmar::data::kArchiveUnsafeName},
    // Absolute names ("/subdir/...", "/Untitled/...", "/tmp/...").
    {"lhmelt_16536/h0_subdir.lzh", velmar::data::kArchiveUnsafeName},
    {"lhmelt_16536/h1_subdir.lzh", velmar::data::kArchiveUnsafeName},
    {"lhmelt_16536/h2_subdir.lzh", velmar::data::kArchiveUnsafeName},
    {"maclha_224/l1_full_subdir.lzh", velmar::data::kArchiveUnsafeName},
    {"maclha_224/l2_full_subdir.lzh", velmar::data::kArchiveUnsafeName},
    {"regression/abspath.lzh", velmar::data::kArchiveUnsafeName},
    {"regression/badterm.lzh", velmar::data::kArchiveUnsafeName},
    {"regression/dotdot.lzh", velmar::data::kArchiveUnsafeName},
    // Links.
    {"lha_unix114i/h0_symlink.lzh", velmar::data::kArchiveLinkEntry},
    {"lha_unix114i/h1_symlink.lzh", velmar::data::kArchiveLinkEntry},
    {"lha_unix114i/h1_symlink2.lzh", velmar::data::kArchiveLinkEntry},
    {"lha_unix114i/h1_symlink3.lzh", velmar::data::kArchiveLinkEntry},
    {"lha_unix114i/h2_symlink.lzh", velmar::data::kArchiveLinkEntry},
    {"lha_unix114i/h2_symlink2.lzh", velmar::data::kArchiveLinkEntry},
    {"lha_unix114i/h2_symlink3.lzh", velmar::data::kArchiveLinkEntry},
    {"regression/symlink1.lzh", velmar::data::kArchiveLinkEntry},
    {"regression/symlink2.lzh", velmar::data::kArchiveLinkEntry},
    {"regression/symlink3.lzh", velmar::data::kArchiveLinkEntry},
    // 4.7 GB of zeros (-lh5-, 64-bit size header).
    {"morphos_lha_2717/h2_huge.lzh", velmar::data::kArchiveTooLarge},
    {"regression/truncated.lzh", velmar::data::kArchiveDamaged},
};

// Archives whose files jlha cannot write, checked against the same file in a
// sibling archive (the level-1 name field carries a NUL and an Amiga comment).
const std::map<std::string, std::string> kSameAs = {
    {"morphos_lha_2717/h1_metadata.lzh", "morphos_lha_2717/h0_metadata.lzh"},
};

// Archives holding folders only.
const std::map<std::string, std::set<std::string>> kFoldersOnly = {
    {"regression/dir.lzh", {"dir"}},
};

// Walks the corpus recursively and keeps regular .lzh and .lzs files. It stores each path relative
// to the corpus with forward slashes, so it matches the manifest keys and the table keys on every
// platform. The list is sorted so the order does not depend on the directory iterator.
std::vector<std::string> corpusArchives() {
    std::vector<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(corpusDir())) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".lzh" || ext == ".lzs"))
            all.push_back(fs::relative(e.path(), corpusDir()).generic_string());
    }
    std::sort(all.begin(), all.end());
    return all;
}

class Corpus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (corpusDir().empty() || !fs::is_directory(corpusDir()))
            GTEST_FAIL() << "VELMAR_CORPUS_DIR does not name the LZH corpus";
        manifest = loadManifest();
        // A manifest of 50 archives or fewer means the file is missing or cut short, and checking
        // against it would silently test little.
        ASSERT_GT(manifest.size(), 50u) << "lzh_corpus.sha256 missing or cut";
    }
    // A copy, so the read-only corpus is never touched.
    fs::path copyOf(const std::string& archive) {
        // Keeps the archive's subfolders under tmp/src. copy_file without options throws if the
        // destination exists, so a test can copy each archive only once.
        fs::path to = tmp.path() / "src" / archive;
        fs::create_directories(to.parent_path());
        fs::copy_file(corpusDir() / archive, to);
        return to;
    }

    TempDir tmp;
    std::map<std::string, std::map<std::string, std::string>> manifest;
};

// Every corpus archive must be classified exactly once across the manifest and the three tables. A
// sum of 0 flags an archive no test covers, and 2 flags one that is listed twice. The size check
// guards against a partial corpus passing with few archives.
TEST_F(Corpus, EveryArchiveHasAnExpectedOutcome) {
    auto all = corpusArchives();
    ASSERT_GT(all.size(), 100u);
    for (const auto& a : all) {
        int places =
            manifest.count(a) + kRefused.count(a) + kSameAs.count(a) + kFoldersOnly.count(a);
        EXPECT_EQ(places, 1) << a;
    }
}

TEST_F(Corpus, ExtractsEveryLh0Lh5Lh6Lh7ArchiveByteExactly) {
    // kSameAs archives are not in the manifest, so they borrow their sibling's hashes; at() throws
    // if the sibling is absent.
    std::map<std::string, std::map<std::string, std::string>> expected = manifest;
    for (const auto& [a, sibling] : kSameAs)
        expected[a] = manifest.at(sibling);
    int n = 0;
    for (const auto& [archive, files] : expected) {
        SCOPED_TRACE(archive);
        // A fresh numbered folder per archive, so files from one extraction cannot satisfy the
        // next one's expectations.
        fs::path out = tmp.path() / ("out" + std::to_string(n++));
        fs::create_directories(out);
        Outcome o = extract(copyOf(archive), out);
        ASSERT_TRUE(o.ok) << describe(o);
        EXPECT_EQ(o.finished, 1);
        std::map<std::string, std::string> got;
        // Folders appear in the snapshot as "<dir>" and are skipped; only file hashes are compared
        // with the manifest.
        for (const auto& [rel, content] : snapshot(out))
            if (content != "<dir>")
                got[rel] = sha256Hex(content);
        EXPECT_EQ(got, files);

        // Lists the original read-only corpus file, not the copy, and requires the listing to be
        // complete.
        auto listing = velmar::data::listArchive(corpusDir() / archive);
        ASSERT_TRUE(listing.ok());
        EXPECT_TRUE(listing->complete);
    }
}

TEST_F(Corpus, FolderOnlyArchiveMakesItsFolders) {
    for (const auto& [archive, folders] : kFoldersOnly) {
        fs::path out = tmp.path() / "out";
        fs::create_directories(out);
        Outcome o = extract(copyOf(archive), out);
        ASSERT_TRUE(o.ok) << describe(o);
        std::set<std::string> got;
        // Files get a " (file)" suffix, so a file standing where a folder is expected does not
        // match.
        for (const auto& [rel, content] : snapshot(out))
            got.insert(rel + (content == "<dir>" ? "" : " (file)"));
        EXPECT_EQ(got, folders);
    }
}

// Unsupported methods, damaged and hostile archives: refused whole, with the
// reason; nothing is written into the target or next to it, and an earlier
// file of the target stays as it was.
TEST_F(Corpus, RefusedArchivesWriteNothingAnywhere) {
    // Records beforehand whether the file exists, so the final check only catches a file this loop
    // created.
    const bool absoluteExisted = fs::exists("/tmp/absolute_path.txt");
    for (const auto& [archive, code] : kRefused) {
        SCOPED_TRACE(archive);
        fs::path src = copyOf(archive);
        // work is rebuilt each time, so every before-snapshot starts from the same tree. The
        // target is home/deeper with an earlier file one level up in home. A name escaping the
        // target by one level would land in home, and the snapshot of all of tmp would show it.
        fs::path work = tmp.path() / "work";
        fs::remove_all(work);
        fs::create_directories(work / "home" / "deeper");
        writeBytes(work / "home" / "cnx_uma.vd2", "earlier day");
        // Taken after copyOf, so the source copy is part of both snapshots.
        auto before = snapshot(tmp.path());
        Outcome o = extract(src, work / "home" / "deeper");
        EXPECT_FALSE(o.ok);
        ASSERT_FALSE(o.errors.empty());
        EXPECT_EQ(o.errors.front().first, code) << describe(o);
        EXPECT_EQ(o.finished, 1);
        EXPECT_EQ(snapshot(tmp.path()), before);
    }
    EXPECT_EQ(fs::exists("/tmp/absolute_path.txt"), absoluteExisted);
}

// badterm.lzh is in kRefused as an unsafe name. Every reported message must be free of bytes below
// 0x20, so a name is never echoed raw.
TEST_F(Corpus, MessagesNeverCarryControlCharacters) {
    fs::path out = tmp.path() / "out";
    fs::create_directories(out);
    Outcome o = extract(copyOf("regression/badterm.lzh"), out);
    ASSERT_FALSE(o.errors.empty());
    for (const auto& [code, m] : o.errors)
        EXPECT_EQ(std::count_if(m.begin(), m.end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                  0)
            << m;
}

// ---------------------------------------------------------------------------
// Archives written here

TEST(LzhWriter, Crc16IsLhasCrc) {
    // 0xBB3D is the standard check value of CRC-16/ARC (polynomial 0x8005, reflected) over
    // "123456789". Empty input leaves the zero start value.
    EXPECT_EQ(velmar::tools::lzhCrc16("123456789"), 0xBB3D);
    EXPECT_EQ(velmar::tools::lzhCrc16(""), 0);
}

// Every name length, including those whose header size has a zero low byte
// (the writer pads them so the header does not read as the end marker).
TEST(LzhWriter, EveryNameLengthReadsBack) {
    TempDir tmp;
    // Lengths 1 to 300 push the header size past 256, so some lengths give a header size with a
    // zero low byte. The second entry "after" must still be read, which proves the reader found
    // the next header.
    for (std::size_t len = 1; len <= 300; ++len) {
        std::string name(len, 'n');
        std::string bytes =
            velmar::tools::lzhArchive({LzhEntry::file(name, "x"), LzhEntry::file("after", "y")});
        writeBytes(tmp.path() / "a.lzh", bytes);
        auto listing = velmar::data::listArchive(tmp.path() / "a.lzh");
        ASSERT_TRUE(listing.ok()) << len;
        ASSERT_EQ(listing->entries.size(), 2u) << len;
        EXPECT_EQ(listing->entries[0].rawName, name);
        EXPECT_EQ(listing->entries[1].rawName, "after");
    }
}

class Extraction : public ::testing::Test {
  protected:
    // Every test starts with an earlier cnx_uma.vd2 in home, to check that it is either replaced
    // or left as it was.
    void SetUp() override {
        fs::create_directories(home());
        writeBytes(home() / "cnx_uma.vd2", "earlier day");
    }
    fs::path home() const { return tmp.path() / "home"; }
    fs::path write(const std::vector<LzhEntry>& entries, const std::string& name = "t.lzh") {
        // The archive goes in tmp's root, outside home, so snapshots of home never see it; tests
        // that snapshot all of tmp take it after writing.
        fs::path p = tmp.path() / name;
        EXPECT_TRUE(velmar::tools::writeLzhArchive(p, entries).ok());
        return p;
    }
    TempDir tmp;
};

TEST_F(Extraction, Cp932NamesBecomeUtf8FileNames) {
    using velmar::data::utf8ToSjis;
    // 表 and 能 end in 0x5C, the byte of "\": it must stay part of the name.
    // The second byte of "ポ" is "|", a character Windows refuses in names.
    const std::vector<std::string> names = {"日本語.txt", "表/能.txt", "ﾃｽﾄ.txt", "ポスター.txt"};
    std::vector<LzhEntry> entries;
    for (const auto& n : names)
        entries.push_back(LzhEntry::file(utf8ToSjis(n), "content of " + n));
    fs::path a = write(entries);

    auto listing = velmar::data::listArchive(a);
    ASSERT_TRUE(listing.ok());
    ASSERT_EQ(listing->entries.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // rawName keeps the stored CP932 bytes, while name is the UTF-8 form used for the file on
        // disk.
        EXPECT_EQ(listing->entries[i].rawName, utf8ToSjis(names[i]));
        EXPECT_EQ(listing->entries[i].name, names[i]);
    }
    Outcome o = extract(a, home());
    ASSERT_TRUE(o.ok) << describe(o);
    for (const auto& n : names)
        EXPECT_EQ(readBytes(home() / fs::path(n)), "content of " + n) << n;
}

// Entries are applied in archive order: the second cnx_uma.vd2 overwrites both the first and the
// file from SetUp, and sub is created for sub/inner.txt.
TEST_F(Extraction, ReplacesFilesAndLaterEntryOfTheSameNameWins) {
    Outcome o = extract(
        write({LzhEntry::file("cnx_uma.vd2", "first"), LzhEntry::file("cnx_uma.vd2", "second"),
               LzhEntry::file("sub/inner.txt", "inner")}),
        home());
    ASSERT_TRUE(o.ok) << describe(o);
    EXPECT_EQ(snapshot(home()), (std::map<std::string, std::string>{
                                    {"cnx_uma.vd2", "second"},
                                    {"sub", "<dir>"},
                                    {"sub/inner.txt", "inner"},
                                }));
}

TEST_F(Extraction, ProgressRisesToHundredThenFinishes) {
    // Three files of 100 KiB of cycling letters, so the extraction reports several progress steps.
    std::string big(100 * 1024, 'a');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>('a' + i % 26);
    Outcome o = extract(
        write({LzhEntry::file("a", big), LzhEntry::file("b", big), LzhEntry::file("c", big)}),
        home());
    ASSERT_TRUE(o.ok) << describe(o);
    // Progress must start at 0, end at 100 and never fall. finished must run once with no progress
    // after it.
    ASSERT_GE(o.progress.size(), 3u);
    EXPECT_EQ(o.progress.front(), 0);
    EXPECT_EQ(o.progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(o.progress.begin(), o.progress.end()));
    EXPECT_EQ(o.finished, 1);
    EXPECT_FALSE(o.progressAfterFinish);
}

struct HostileCase {
    const char* what;
    // The archive's entries in order; code is the error code expected first.
    std::vector<LzhEntry> entries;
    int code;
};

LzhEntry whole(std::string name) {
    LzhEntry e = LzhEntry::file(std::move(name), "pwned");
    // Tests the separators and prefixes as they arrive inside the file-name field, as well as
    // through the folder header that LzhEntry::file uses otherwise.
    e.splitDirectory = false; // the whole path in the file-name header
    return e;
}

LzhEntry link(std::string name, std::string target) {
    // A symlink entry carries only its target; there is no file content.
    LzhEntry e;
    e.name = std::move(name);
    e.kind = LzhEntryKind::Symlink;
    e.linkTarget = std::move(target);
    return e;
}

std::vector<HostileCase> hostileCases() {
    using namespace velmar::data;
    LzhEntry badCrc = LzhEntry::file("cnx_ods.vd2", "odds");
    // The stored CRC is overridden so it no longer matches the data; the case expects
    // kArchiveCrcError.
    badCrc.dataCrc = 0x1234;
    LzhEntry lh1 = LzhEntry::file("cnx_uma.vd2", "not really compressed");
    lh1.method = "-lh1-";
    LzhEntry huge = LzhEntry::file("cnx_uma.vd2", "x");
    // Declares 0x40000000 bytes (1 GiB) while storing one, so the size check is reached from the
    // header alone.
    huge.originalSize = 0x40000000;
    LzhEntry dirEntry;
    // A folder entry "a" that a later file entry "a" collides with.
    dirEntry.name = "a";
    dirEntry.kind = LzhEntryKind::Directory;
    // The cases named "good entry before" put a valid file first. Since nothing may be written,
    // they show that an earlier good entry is held back too.
    return {
        {"dotdot in the file-name header", {whole("../pwned.txt")}, kArchiveUnsafeName},
        {"dotdot in the folder header", {LzhEntry::file("../pwned.txt", "x")}, kArchiveUnsafeName},
        {"dotdot further down",
         {LzhEntry::file("a/b/../../../pwned.txt", "x")},
         kArchiveUnsafeName},
        {"dotdot with MS-DOS separators", {whole("..\\pwned.txt")}, kArchiveUnsafeName},
        {"absolute in the folder header",
         {LzhEntry::file("/tmp/velmar-pwned.txt", "x")},
         kArchiveUnsafeName},
        {"absolute in the file-name header", {whole("/tmp/velmar-pwned.txt")}, kArchiveUnsafeName},
        {"absolute with MS-DOS separators", {whole("\\velmar-pwned.txt")}, kArchiveUnsafeName},
        {"drive letter", {whole("C:/velmar-pwned.txt")}, kArchiveUnsafeName},
        {"terminal escape in a name",
         {LzhEntry::file("\x1b]2;pwned\x07.txt", "x")},
         kArchiveUnsafeName},
        {"link out, then a file through it",
         {link("evil", ".."), LzhEntry::file("evil/pwned.txt", "x")},
         kArchiveLinkEntry},
        {"link to an absolute path", {link("cnx_den1.vd2", "/etc/passwd")}, kArchiveLinkEntry},
        {"file and folder of the same name",
         {LzhEntry::file("a", "file"), LzhEntry::file("a/b", "under")},
         kArchiveUnsafeName},
        {"folder entry, then a file of its name",
         {dirEntry, LzhEntry::file("a", "file")},
         kArchiveUnsafeName},
        {"unsupported method", {lh1}, kArchiveUnsupportedMethod},
        {"data CRC mismatch", {badCrc}, kArchiveCrcError},
        {"good entry before a damaged one",
         {LzhEntry::file("cnx_den1.vd2", "race"), badCrc},
         kArchiveCrcError},
        {"good entry before an unsupported one",
         {LzhEntry::file("cnx_den1.vd2", "race"), lh1},
         kArchiveUnsupportedMethod},
        {"declared size beyond any race day", {huge}, kArchiveTooLarge},
        // Names Windows cannot hold as they are, refused on every platform.
        {"device name", {LzhEntry::file("CON", "x")}, kArchiveUnsafeName},
        {"device name with an extension", {LzhEntry::file("sub/nul.txt", "x")}, kArchiveUnsafeName},
        {"serial port", {LzhEntry::file("com1.vd2", "x")}, kArchiveUnsafeName},
        {"printer port", {whole("LPT9.txt")}, kArchiveUnsafeName},
        {"alternate data stream", {LzhEntry::file("cnx_den1.vd2:hidden", "x")}, kArchiveUnsafeName},
        {"trailing dot", {LzhEntry::file("cnx_uma.vd2.", "x")}, kArchiveUnsafeName},
        {"trailing blank in a folder", {LzhEntry::file("dir /x.txt", "x")}, kArchiveUnsafeName},
        {"Japanese name with a trailing dot",
         {LzhEntry::file(utf8ToSjis("競馬."), "x")},
         kArchiveUnsafeName},
        {"wildcards", {LzhEntry::file("a*.txt", "x")}, kArchiveUnsafeName},
        {"question mark", {LzhEntry::file("a?.txt", "x")}, kArchiveUnsafeName},
        {"redirection", {LzhEntry::file("a>b", "x")}, kArchiveUnsafeName},
        {"pipe", {LzhEntry::file("a|b", "x")}, kArchiveUnsafeName},
        {"quote", {LzhEntry::file("a\"b", "x")}, kArchiveUnsafeName},
        {"good entry before a device name",
         {LzhEntry::file("cnx_den1.vd2", "race"), LzhEntry::file("aux", "x")},
         kArchiveUnsafeName},
    };
}

TEST_F(Extraction, HostileAndDamagedArchivesWriteNothing) {
    for (const auto& c : hostileCases()) {
        SCOPED_TRACE(c.what);
        fs::path a = write(c.entries);
        fs::create_directories(home());
        // Taken after the archive is written into tmp, so the only change allowed is none at all.
        auto before = snapshot(tmp.path());
        Outcome o = extract(a, home());
        EXPECT_FALSE(o.ok);
        ASSERT_FALSE(o.errors.empty());
        EXPECT_EQ(o.errors.front().first, c.code) << describe(o);
        EXPECT_EQ(o.finished, 1);
        EXPECT_EQ(snapshot(tmp.path()), before);
        // The path the absolute-name cases aim at.
        EXPECT_FALSE(fs::exists("/tmp/velmar-pwned.txt"));
    }
}

// Cut inside a header or inside data: an error, and the target unchanged.
TEST_F(Extraction, TruncatedArchivesWriteNothing) {
    std::string one(3000, 'r'), two(3000, 'u');
    std::string whole = velmar::tools::lzhArchive(
        {LzhEntry::file("cnx_den1.vd2", one), LzhEntry::file("cnx_uma.vd2", two)});
    // The first entry's header length is the size of a one-entry archive with no end marker, minus
    // the 3000 bytes of data.
    std::size_t firstHeader =
        velmar::tools::lzhArchive({LzhEntry::file("cnx_den1.vd2", one)}, {.terminator = false})
            .size() -
        one.size();
    std::size_t secondStart = firstHeader + one.size();
    std::size_t end = whole.size() - 1; // before the end marker
    // The cuts fall at 10, inside the first header; at firstHeader-5, near its end; at
    // firstHeader+100, in the first data; at secondStart+7, in the second header; at end-1500, in
    // the middle of the second data; and at end-1, just before the end marker.
    for (std::size_t cut : {std::size_t{10}, firstHeader - 5, firstHeader + 100, secondStart + 7,
                            end - (two.size() / 2), end - 1}) {
        SCOPED_TRACE(cut);
        writeBytes(tmp.path() / "cut.lzh", whole.substr(0, cut));
        auto before = snapshot(home());
        Outcome o = extract(tmp.path() / "cut.lzh", home());
        EXPECT_FALSE(o.ok);
        EXPECT_FALSE(o.errors.empty());
        EXPECT_EQ(o.finished, 1);
        EXPECT_EQ(snapshot(home()), before);
    }
}

// A link already standing in the target is not followed out of it.
TEST_F(Extraction, ExistingLinkInTheTargetIsNotFollowed) {
    fs::create_directories(tmp.path() / "outside");
    // home/sub is a folder link to tmp/outside. The archive's sub/pwned.txt would pass through it,
    // and cnx_den1.vd2 comes earlier in the archive to show that it is held back as well.
    fs::create_directory_symlink(tmp.path() / "outside", home() / "sub");
    fs::path a =
        write({LzhEntry::file("cnx_den1.vd2", "race"), LzhEntry::file("sub/pwned.txt", "x")});
    auto before = snapshot(tmp.path());
    Outcome o = extract(a, home());
    EXPECT_FALSE(o.ok);
    ASSERT_FALSE(o.errors.empty());
    // The refusal shows up as a write error, and the snapshot of all of tmp, including outside,
    // must not change.
    EXPECT_EQ(o.errors.front().first, velmar::data::kArchiveWriteError) << describe(o);
    EXPECT_EQ(snapshot(tmp.path()), before);
}

TEST_F(Extraction, NotAnArchiveIsAnError) {
    for (const std::string& bytes :
         {std::string(), std::string("PK\x03\x04 not lzh"), std::string(5000, '\x7f')}) {
        writeBytes(tmp.path() / "x.lzh", bytes);
        EXPECT_FALSE(velmar::data::listArchive(tmp.path() / "x.lzh").ok());
        Outcome o = extract(tmp.path() / "x.lzh", home());
        EXPECT_FALSE(o.ok);
        ASSERT_FALSE(o.errors.empty());
        EXPECT_EQ(o.errors.front().first, velmar::data::kArchiveOpenError);
    }
    // A missing file fails too.
    EXPECT_FALSE(velmar::data::listArchive(tmp.path() / "missing.lzh").ok());
}

// Several archives as one: a failure in the second keeps the first out too.
TEST_F(Extraction, ArchivesExtractedTogetherFailTogether) {
    LzhEntry badCrc = LzhEntry::file("cnx_ods.vd2", "odds");
    badCrc.dataCrc = 1;
    fs::path good = write({LzhEntry::file("cnx_uma.vd2", "new day")}, "good.lzh");
    fs::path bad = write({badCrc}, "bad.lzh");
    auto before = snapshot(home());
    int finished = 0;
    ExtractProgress hooks;
    hooks.finished = [&] { ++finished; };
    // extractArchives reports finished once per archive, even though the second one fails. Only
    // the second archive's CRC problem is reported, and good's new cnx_uma.vd2 must not reach
    // home.
    const velmar::Status s = velmar::data::extractArchives({good, bad}, home(), hooks);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(finished, 2);
    const auto problems = problemsOf(s);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().first, velmar::data::kArchiveCrcError);
    EXPECT_EQ(snapshot(home()), before);

    // Both good: the second archive's file of the same name wins.
    fs::path odds =
        write({LzhEntry::file("cnx_ods.vd2", "odds"), LzhEntry::file("cnx_uma.vd2", "from odds")},
              "o.lzh");
    // Archives are applied in the given order, so o.lzh's cnx_uma.vd2 replaces good.lzh's; empty
    // hooks are accepted.
    EXPECT_TRUE(velmar::data::extractArchives({good, odds}, home(), {}).ok());
    EXPECT_EQ(readBytes(home() / "cnx_uma.vd2"), "from odds");
    EXPECT_EQ(readBytes(home() / "cnx_ods.vd2"), "odds");
}

} // namespace
