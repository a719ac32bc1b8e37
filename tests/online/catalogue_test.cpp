/*
 * Tests for the online catalogue and the purchase log: tax rounding, reading an INI-style
 * catalogue, choosing each file's address and price by provider and membership, filtering what is
 * offered against files already on disk, listing those files, and writing log lines. The shared
 * text kCatalogue feeds the IniFile and readCatalogueSection tests. Its lookups match section and
 * key names in any case, while FILE entries count only in capitals. OneMoreFile lowers the
 * open-file limit only for its own lifetime, so a listing runs out of descriptors exactly when it
 * opens a subfolder.
 */
#include "online/catalogue.h"
#include "online/purchase_log.h"

#include "data/sjis.h"
#include "test_service.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

namespace velmar::online {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Lets the process open exactly one more file while it lives, so that a
// listing fails as soon as it goes into a subfolder (root included).
class OneMoreFile {
  public:
    // Example: with descriptors 0 to 2 open and 3 and 4 free, the scan stops with second = 4, and
    // a soft limit of 4 leaves only descriptor 3 to open.
    OneMoreFile() {
        ok_ = ::getrlimit(RLIMIT_NOFILE, &saved_) == 0;
        // Descriptors below the second free number leave only the first free.
        int free = 0, second = -1;
        // fcntl(F_GETFD) fails only on a descriptor that is not open, so each failure counts one
        // free number; the scan gives up after 4096.
        for (int fd = 0; ok_ && second < 0 && fd < 4096; ++fd)
            if (::fcntl(fd, F_GETFD) < 0 && ++free == 2)
                second = fd;
        struct rlimit small = saved_;
        small.rlim_cur = static_cast<rlim_t>(second);
        // When no second free number was found, second stays -1, setrlimit is never called and
        // ok() reports false.
        ok_ = ok_ && second > 0 && ::setrlimit(RLIMIT_NOFILE, &small) == 0;
    }
    ~OneMoreFile() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // Copying is deleted so that only one object restores the saved limit.
    OneMoreFile(const OneMoreFile&) = delete;
    OneMoreFile& operator=(const OneMoreFile&) = delete;
    bool ok() const { return ok_; }

  private:
    struct rlimit saved_ {};
    bool ok_ = false;
};

// The 5 % tax in x87 extended precision, rounded half to even; the factor is
// the extended value nearest 1.05, which lies just below it. Some rows tell
// the factor apart from its neighbours.
TEST(TaxIncludedPrice, RoundsLikeExtendedPrecision) {
    struct Row {
        int64_t price, taxed;
        // Used only in the failure message, to show which neighbouring factor a wrong result
        // points to.
        const char* otherFactor; // what another factor would give
    };
    // Rows with a text pin the factor down: for price 10 the expected 10 differs from the 11 that
    // the factor one step above 1.05 would give.
    const Row rows[] = {
        {100, 105, ""},
        {150, 158, "the extended value one step further below 1.05: 157"},
        {250, 262, ""},
        {300, 315, ""},
        {30, 31, "exactly 1.05 or a double: 31.5, rounded to 32"},
        {200, 210, ""},
        {0, 0, ""},
        {10, 10, "the extended value one step above 1.05: 11"},
        {50, 52, ""},
        {1, 1, ""},
        {500, 525, ""},
        {1050, 1102, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(taxIncludedPrice(r.price), r.taxed) << r.price << " " << r.otherFactor;
}

// Mixed case, CRLF endings, a comment line, a blank line, a repeated FILE, blanks around a comma
// and an empty field between commas all appear on purpose.
const char* kCatalogue = "[SITE_AUTH]\r\n"
                         "URLB=auth.example/biglobe\r\n"
                         "URLN=auth.example/nifty\r\n"
                         "[SITE_DATA_GUEST]\r\n"
                         "URLB=g.example/b/\r\n"
                         "URLN=g.example/n/\r\n"
                         "[site_data_member]\r\n"
                         "urlb=m.example/b/\r\n"
                         "URLN=m.example/n/\r\n"
                         "[SYUTSUBA+KYOUSOUBA_ALL]\r\n"
                         "PATHB=gb/ , mb/\r\n"
                         "PATHN=gn/,,mn/\r\n"
                         "PRICE=300,200\r\n"
                         "FILE=hb101010.lzh\r\n"
                         "; FILE=commented.lzh\r\n"
                         "\r\n"
                         "FILE=hb101011.lzh\r\n"
                         "FILE=hb101010.lzh\r\n"
                         "[OZZ]\r\n"
                         "PATHB=odds/\r\n"
                         "PATHN=odds/\r\n"
                         "PRICE=100\r\n"
                         "file=lower.lzh\r\n"
                         "FILE=j101010.lzh\r\n";

// sectionLines keeps the comment and the repeated FILE line but not the blank line, and it strips
// the CRLF endings.
TEST(IniFile, KeepsRawLinesInOrderWithDuplicates) {
    IniFile ini = IniFile::parse(kCatalogue);
    EXPECT_TRUE(ini.sectionExists("site_auth"));
    EXPECT_FALSE(ini.sectionExists("SUNDBL_SYUTSUBA+KYOUSOUBA"));
    EXPECT_EQ(ini.readString("SITE_DATA_MEMBER", "URLB"), "m.example/b/");
    // A missing key gives back the default passed as the third argument.
    EXPECT_EQ(ini.readString("SITE_AUTH", "missing", "x"), "x");
    std::vector<std::string> lines = ini.sectionLines("SYUTSUBA+KYOUSOUBA_ALL");
    std::vector<std::string> want = {
        "PATHB=gb/ , mb/",      "PATHN=gn/,,mn/",    "PRICE=300,200",    "FILE=hb101010.lzh",
        "; FILE=commented.lzh", "FILE=hb101011.lzh", "FILE=hb101010.lzh"};
    EXPECT_EQ(lines, want);
}

TEST(IniFile, DecodesShiftJis) {
    // The text goes in as Shift-JIS bytes with bare LF endings and comes out as UTF-8.
    IniFile ini = IniFile::parse(data::utf8ToSjis("[A]\nK=競走馬\n"));
    EXPECT_EQ(ini.readString("A", "K"), "競走馬");
}

TEST(ReadCatalogueSection, PicksAddressAndPriceByProviderAndStatus) {
    IniFile ini = IniFile::parse(kCatalogue);
    struct Row {
        const char* provider;
        bool member;
        const char* address;
        const char* price;
    };
    const Row rows[] = {
        {"BIGLOBE", false, "https://g.example/b/gb/", "315"},
        {"BIGLOBE", true, "https://m.example/b/mb/", "210"},
        {"@nifty", false, "https://g.example/n/gn/", "315"},
        {"@nifty", true, "https://m.example/n/mn/", "210"}, // ",," collapses
    };
    for (const Row& r : rows) {
        auto e = readCatalogueSection(ini, kCatalogueSections[0], r.provider, r.member);
        // The repeated hb101010.lzh is still an entry here, and the commented line is not.
        ASSERT_EQ(e.size(), 3u);
        EXPECT_EQ(e[0].fileName, "hb101010.lzh");
        EXPECT_EQ(e[1].fileName, "hb101011.lzh");
        EXPECT_EQ(e[0].kind, "出馬表+競走馬");
        EXPECT_EQ(e[0].address, r.address) << r.provider << r.member;
        EXPECT_EQ(e[0].price, r.price) << r.provider << r.member;
    }
    // A one-field list serves both; "file=" in other case is not an entry.
    auto odds = readCatalogueSection(ini, kCatalogueSections[2], "BIGLOBE", true);
    ASSERT_EQ(odds.size(), 1u);
    EXPECT_EQ(odds[0].fileName, "j101010.lzh");
    EXPECT_EQ(odds[0].price, "105");
    EXPECT_EQ(odds[0].address, "https://m.example/b/odds/");
    EXPECT_TRUE(readCatalogueSection(ini, kCatalogueSections[1], "BIGLOBE", true).empty());
    EXPECT_EQ(authAddress(ini, "BIGLOBE"), "auth.example/biglobe");
    EXPECT_EQ(authAddress(ini, "@nifty"), "auth.example/nifty");
}

TEST(ReadCatalogueSection, PriceThatIsNoNumberOffersNothing) {
    IniFile ini = IniFile::parse("[SITE_DATA_GUEST]\nURLB=x/\n[OZZ]\nPATHB=p/\nPRICE=abc\n"
                                 "FILE=j1.lzh\n");
    // An unparsable price drops the section's files.
    EXPECT_TRUE(readCatalogueSection(ini, kCatalogueSections[2], "BIGLOBE", false).empty());
}

TEST(OfferedEntries, SkipsDuplicatesFilesOnDiskAndUnsafeNames) {
    auto entry = [](const char* name, const char* kind) {
        return CatalogueEntry{name, kind, "105", "https://x/"};
    };
    std::vector<CatalogueEntry> entries = {
        entry("hb101010.lzh", "A"), entry("hz101011.lzh", "A"), entry("hb101012.lzh", "A"),
        entry("j101010.lzh", "B"),  entry("hb101010.lzh", "B"), entry("../evil.lzh", "A"),
        entry("a/b.lzh", "A"),      entry("..", "A"),           entry("", "A"),
        entry("HB101013.lzh", "A"), entry("hb101013.lzh", "A")};
    // "hz101010" on disk hides "hb101010"; "hb101011" on disk does not hide
    // "hz101011"; names compare case-sensitively.
    std::vector<std::string> local = {"hz101010.lzh", "hb101011.lzh", "hb101013.LZH",
                                      "j101010.lzh"};
    // hb101010 is hidden by hz101010 on disk and j101010 by its own copy; the path-like and empty
    // names are dropped; HB101013 and hb101013 stay because the disk holds only hb101013.LZH.
    auto offered = offeredEntries(entries, local);
    std::vector<std::string> names;
    for (auto& e : offered)
        names.push_back(e.fileName);
    EXPECT_EQ(names, (std::vector<std::string>{"hz101011.lzh", "hb101012.lzh", "HB101013.lzh",
                                               "hb101013.lzh"}));

    // For a repeated name the first entry survives.
    auto dup = offeredEntries({entry("x.lzh", "first"), entry("x.lzh", "second")}, {});
    ASSERT_EQ(dup.size(), 1u);
    EXPECT_EQ(dup[0].kind, "first");
}

TEST(ListLocalFiles, ListsFileNamesRecursively) {
    TempDir tmp;
    fs::create_directories(tmp.path() / "sub" / "deeper");
    tmp.write("a.lzh", "x");
    tmp.write("sub/deeper/b.lzh", "x");
    // Names come back bare, without their subfolders, and in no fixed order, hence the sort.
    auto names = listLocalFiles(tmp.path());
    ASSERT_TRUE(names.ok()) << names.error().message;
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"a.lzh", "b.lzh"}));
    // A missing root is not an error, only an empty list.
    auto missing = listLocalFiles(tmp.path() / "missing");
    ASSERT_TRUE(missing.ok());
    EXPECT_TRUE(missing->empty());
}

// A subfolder that cannot be listed fails the whole list, naming the folder:
// files in it could be offered and bought again otherwise.
TEST(ListLocalFiles, AFolderThatCannotBeListedIsAnError) {
    struct Case {
        const char* what;
        bool closedFolder; // else: no file can be opened for the subfolder
    };
    for (const Case& c :
         {Case{"no read permission", true}, Case{"no file descriptor left", false}}) {
        SCOPED_TRACE(c.what);
        // The permission case is skipped for root, since root is not stopped by the folder's
        // permission bits.
        if (c.closedFolder && ::geteuid() == 0) {
            std::cout << "not run (" << c.what << "): root reads every folder" << std::endl;
            continue;
        }
        TempDir tmp;
        std::ofstream(tmp.path() / "j261213.lzh") << "x";
        fs::create_directories(tmp.path() / "bought");
        std::ofstream(tmp.path() / "bought" / "hz261213.lzh") << "x";
        Result<std::vector<std::string>> names = std::vector<std::string>{};
        if (c.closedFolder) {
            fs::permissions(tmp.path() / "bought", fs::perms::none);
            names = listLocalFiles(tmp.path());
        } else {
            // The limit holds only inside this block, so it is restored before the assertions run.
            OneMoreFile limit;
            ASSERT_TRUE(limit.ok());
            names = listLocalFiles(tmp.path());
        }
        ASSERT_FALSE(names.ok());
        EXPECT_EQ(names.error().kind, ErrorKind::Io);
        // The message must begin with the Japanese text naming the bought subfolder, followed by
        // an opening parenthesis.
        const std::string head = "フォルダ " + (tmp.path() / "bought").string() +
                                 " の中を読み取れないため、ダウンロード済みのファイルを確かめられ"
                                 "ません。(";
        EXPECT_TRUE(names.error().message.starts_with(head)) << names.error().message;
    }
}

TEST(PurchaseLog, LineLayout) {
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 5 January 2026; the expected line
    // pads each field with zeros, separates fields by four blanks, adds 円 to the price and joins
    // account and provider with a single @.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 5;
    when.tm_hour = 7;
    when.tm_min = 3;
    when.tm_sec = 9;
    EXPECT_EQ(purchaseLogLine(when, "hb260105.lzh", "315", purchaseAccount("abc", "BIGLOBE")),
              "2026/01/05 07:03:09    hb260105.lzh    315円    abc@BIGLOBE");
    EXPECT_EQ(purchaseAccount("abc", "@nifty"), "abc@nifty");
}

TEST(PurchaseLog, AppendsShiftJisAndLeavesReadOnlyLogAlone) {
    TempDir tmp;
    fs::path log = tmp.path() / "kakin.log";
    ASSERT_TRUE(appendPurchaseLog(log, "one    1円").ok());
    ASSERT_TRUE(appendPurchaseLog(log, "two    2円").ok());
    const std::string bytes = testing::readBytes(log);
    // Each appended line ends in CRLF and the whole file is Shift-JIS.
    EXPECT_EQ(bytes, data::utf8ToSjis("one    1円\r\ntwo    2円\r\n"));

    fs::permissions(log, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // On a read-only log the append still reports success, and the file keeps its former size.
    EXPECT_TRUE(appendPurchaseLog(log, "three").ok());
    EXPECT_EQ(fs::file_size(log), bytes.size());
}

} // namespace
} // namespace velmar::online
