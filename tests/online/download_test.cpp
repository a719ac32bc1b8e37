/*
 * Exercises the CNX download workflow from sign-in to saved archives against the loopback test
 * service, whose catalogue lists file kinds with per-provider data addresses, paths and prices.
 * Each test builds a Session holding the service, a temporary home folder and a Recorder, serves a
 * catalogue, then calls prepareDownload to fetch the catalogue and sign in, setChecked to pick
 * items, and downloadChecked to ask, fetch, log and import. The Recorder stands in for the user
 * and records every callback, so tests can check prompts, waits, busy flags and imports. The
 * service's wire record shows which requests reached it.
 */
#include "online/download.h"

#include "data/sjis.h"
#include "test_service.h"

#include <gtest/gtest.h>

#include <deque>

namespace velmar::online {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TestService;
using testing::namesIn;
using testing::readBytes;
using testing::writeBytes;

// The service's catalogue; the paths of two file-kind sections vary per test
// ("failN" in a path makes each file under it fail N times).
std::string catalogue(const std::string& sundayPath = "s/", const std::string& oddsPath = "o/") {
    // Guest and member addresses come from separate data sections; a two-part PATHB or PRICE gives
    // the guest value first and the member value second, as the expected guest /g/ and member /m/
    // addresses show.
    return "[SITE_AUTH]\r\nURLB=@HOST@/auth/biglobe\r\nURLN=@HOST@/auth/nifty\r\n"
           "[SITE_DATA_GUEST]\r\nURLB=@HOST@/data/guest/\r\nURLN=@HOST@/nifty/guest/\r\n"
           "[SITE_DATA_MEMBER]\r\nURLB=@HOST@/data/member/\r\nURLN=@HOST@/nifty/member/\r\n"
           "[SYUTSUBA+KYOUSOUBA_ALL]\r\nPATHB=g/,m/\r\nPATHN=ng/,nm/\r\nPRICE=300,200\r\n"
           "FILE=hb101010.lzh\r\nFILE=hb101011.lzh\r\n"
           "[SUNDBL_SYUTSUBA+KYOUSOUBA]\r\nPATHB=" +
           sundayPath + "\r\nPATHN=" + sundayPath +
           "\r\nPRICE=150\r\nFILE=od101010.lzh\r\nFILE=hb101010.lzh\r\n"
           "[OZZ]\r\nPATHB=" +
           oddsPath + "\r\nPATHN=" + oddsPath +
           "\r\nPRICE=100,30\r\nFILE=j101010.lzh\r\nFILE=j101011.lzh\r\n";
}

// Records everything the download says and answers its questions from a queue.
struct Recorder {
    // Answers for successive ask calls; once it is empty every question is answered no.
    std::deque<bool> answers;
    std::vector<std::string> questions, messages, started;
    std::vector<std::chrono::milliseconds> waits;
    std::vector<fs::path> imports;
    // Each busy(true/false) call in order, so tests can check the flag is raised once and lowered
    // once.
    std::vector<bool> busy;

    // Each callback appends to the matching member vector; none of them touches the network, so
    // ordering assertions reflect only the download's own calls.
    DownloadCallbacks callbacks() {
        DownloadCallbacks cb;
        cb.ask = [this](const std::string& q) {
            questions.push_back(q);
            // Read the front before popping so an empty queue yields false without touching the
            // deque.
            bool a = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.pop_front();
            return a;
        };
        cb.message = [this](const std::string& m) { messages.push_back(m); };
        cb.wait = [this](std::chrono::milliseconds ms) { waits.push_back(ms); };
        cb.fileStarted = [this](const std::string& t) { started.push_back(t); };
        cb.busy = [this](bool b) { busy.push_back(b); };
        cb.importArchive = [this](const fs::path& p) { imports.push_back(p); };
        // A fixed clock makes the timestamps in purchase log lines predictable; tm_mon is
        // zero-based and tm_year counts from 1900.
        cb.now = [] {
            std::tm t{};
            t.tm_year = 2026 - 1900;
            t.tm_mon = 11;
            t.tm_mday = 11;
            t.tm_hour = 9;
            t.tm_min = 5;
            t.tm_sec = 7;
            return t;
        };
        return cb;
    }
};

struct Session {
    TestService service;
    TempDir home;
    Recorder rec;

    // Short connect and stall timeouts keep failing cases quick; the CA file makes the test
    // service's certificate acceptable.
    std::unique_ptr<CnxDownload> make(const std::string& catalogueName = "settei.txt") {
        OnlineSettings settings;
        settings.catalogueUrl = service.http("/cat/" + catalogueName);
        settings.http.caFile = service.caFile();
        settings.http.connectTimeoutSeconds = 5;
        settings.http.stallTimeoutSeconds = 5;
        return std::make_unique<CnxDownload>(home.path(), settings, rec.callbacks());
    }
    fs::path folder() const { return home.path() / "CNX"; }
};

// A trailing "*" marks a checked item, so one vector comparison checks both order and selection.
std::vector<std::string> itemNames(const CnxDownload& d) {
    std::vector<std::string> n;
    for (auto& i : d.items())
        n.push_back(i.entry.fileName + (i.checked ? "*" : ""));
    return n;
}

// Prices follow the user's role: hb101010 costs 200 for members and 300 for guests in the
// catalogue and is expected as 210 and 315; od101010's single 150 becomes 158 for both.
TEST(PrepareDownload, OffersTheCatalogueForMembersAndGuests) {
    struct Row {
        const char* user;
        const char* status;
        const char* hbPrice;
        const char* odPrice;
        const char* jPrice;
        const char* hbAddress;
    };
    const Row rows[] = {
        {"member", "memberはBIGLOBEメンバーとして認証されています", "210", "158", "31",
         "/data/member/m/"},
        {"guest", "guestはBIGLOBEゲストとして認証されています", "315", "158", "105",
         "/data/guest/g/"},
    };
    for (const Row& r : rows) {
        Session s;
        s.service.putCatalogue("settei.txt", catalogue());
        // "hz101011" in a subfolder of the data folder stands for "hb101011".
        writeBytes(s.folder() / "old" / "hz101011.lzh", "x");
        auto d = s.make();
        const Status prepared = d->prepareDownload("BIGLOBE", r.user, "secret");
        ASSERT_TRUE(prepared.ok()) << prepared.error().message;
        EXPECT_EQ(d->statusLine(), r.status);
        EXPECT_EQ(d->listCaption(), kListHasFiles);
        // hb101011 is missing because hz101011.lzh already sits in a subfolder of the data folder,
        // and hb101010 appears only once despite being listed under two sections.
        EXPECT_EQ(itemNames(*d), (std::vector<std::string>{"hb101010.lzh", "od101010.lzh",
                                                           "j101010.lzh", "j101011.lzh"}));
        const auto& items = d->items();
        EXPECT_EQ(items[0].entry.kind, "出馬表+競走馬"); // first occurrence wins
        EXPECT_EQ(items[1].entry.kind, "出馬表+競走馬(日曜重賞付)");
        EXPECT_EQ(items[2].entry.kind, "予想オッズ");
        EXPECT_EQ(items[0].entry.price, r.hbPrice);
        EXPECT_EQ(items[1].entry.price, r.odPrice);
        EXPECT_EQ(items[2].entry.price, r.jPrice);
        EXPECT_EQ(items[0].entry.address, s.service.https(r.hbAddress));
        EXPECT_TRUE(s.rec.messages.empty());

        // The catalogue is public: fetched with empty Basic credentials.
        auto cat = s.service.wireFor("/cat/settei.txt");
        ASSERT_EQ(cat.size(), 1u);
        // ":" is Basic auth with an empty user and password.
        EXPECT_EQ(cat[0]["auth"], ":");
        EXPECT_EQ(cat[0]["method"], "GET");
        EXPECT_TRUE(fs::exists(d->cataloguePath()));
        // close removes the downloaded catalogue copy, which exists only between prepare and
        // close.
        d->close();
        EXPECT_FALSE(fs::exists(d->cataloguePath()));
    }
}

TEST(PrepareDownload, RetriesTheCatalogueThreeTimes) {
    struct Row {
        const char* name;
        bool ok;
        size_t requests;
        size_t waits;
    };
    // fail2 succeeds on the third try, fail3 never does; both make three requests with a
    // one-second wait between each pair, so two waits.
    const Row rows[] = {{"fail2.txt", true, 3, 2}, {"fail3.txt", false, 3, 2}};
    for (const Row& r : rows) {
        Session s;
        s.service.putCatalogue(r.name, catalogue());
        auto d = s.make(r.name);
        const Status prepared = d->prepareDownload("BIGLOBE", "member", "secret");
        EXPECT_EQ(prepared.ok(), r.ok) << r.name;
        EXPECT_EQ(s.service.wireFor("/cat/").size(), r.requests);
        EXPECT_EQ(s.rec.waits,
                  std::vector<std::chrono::milliseconds>(r.waits, std::chrono::milliseconds(1000)));
        EXPECT_TRUE(s.rec.messages.empty());
        if (!r.ok) {
            EXPECT_EQ(prepared.error().kind, ErrorKind::Network);
            EXPECT_EQ(prepared.error().message,
                      "CorvaneOnLineの設定ファイルが取得できませんでした。"
                      "\r\n\r\nもう一度認証をやり直してください。");
            // A catalogue that cannot be fetched stops the run before any sign-in request is sent.
            EXPECT_TRUE(s.service.wireFor("/auth/").empty());
        }
    }
}

// Sign-in failures come back as an Authentication error on the Status, never through the message
// callback.
TEST(PrepareDownload, SignInOutcomes) {
    struct Row {
        const char* provider;
        const char* user;
        const char* password;
        bool ok;
        const char* text; // status line, or the message of a failure
    };
    const Row rows[] = {
        {"@nifty", "member", "secret", true, "memberは@niftyメンバーとして認証されています"},
        {"@nifty", "guest", "secret", true, "guestは@niftyゲストとして認証されています"},
        {"@nifty", "member", "wrong", false, kSignInFailed},
        {"BIGLOBE", "member", "wrong", false, kSignInFailed},
    };
    for (const Row& r : rows) {
        Session s;
        s.service.putCatalogue("settei.txt", catalogue());
        auto d = s.make();
        const Status prepared = d->prepareDownload(r.provider, r.user, r.password);
        EXPECT_EQ(prepared.ok(), r.ok) << r.user;
        EXPECT_TRUE(s.rec.messages.empty());
        if (r.ok) {
            EXPECT_EQ(d->statusLine(), r.text);
        } else {
            EXPECT_EQ(prepared.error().kind, ErrorKind::Authentication);
            EXPECT_EQ(prepared.error().message, r.text);
        }
        auto auth = s.service.wireFor("/auth/");
        ASSERT_EQ(auth.size(), 1u);
        // The @nifty sign-in goes out as HTTP/1.0 and BIGLOBE's as HTTP/1.1, both as a single GET.
        EXPECT_EQ(auth[0]["version"],
                  std::string(r.provider) == "@nifty" ? "HTTP/1.0" : "HTTP/1.1");
        EXPECT_EQ(auth[0]["method"], "GET");
    }
}

TEST(PrepareDownload, CatalogueWithoutFilesOffersNothing) {
    Session s;
    s.service.putCatalogue("settei.txt",
                           "[SITE_AUTH]\r\nURLB=@HOST@/auth/biglobe\r\n[OZZ]\r\nPRICE=100\r\n");
    auto d = s.make();
    ASSERT_TRUE(d->prepareDownload("BIGLOBE", "member", "secret"));
    EXPECT_TRUE(d->items().empty());
    EXPECT_EQ(d->listCaption(), "現在ダウンロードできるファイルはありません");
    // With nothing listed OK stays disabled even when a folder is given.
    EXPECT_FALSE(d->okEnabled("somewhere"));
}

// With the odds path failing once, j101010 needs two requests and one one-second wait, and the
// total asked is 210 + 31 = 241.
TEST(DownloadChecked, FetchesBottomUpLogsAndImportsTheTopMost) {
    Session s;
    s.service.putCatalogue("settei.txt", catalogue("s/", "o/fail1/"));
    auto d = s.make();
    ASSERT_TRUE(d->prepareDownload("BIGLOBE", "member", "secret"));
    EXPECT_FALSE(d->okEnabled(s.folder().string()));
    // The list is hb101010, hb101011, od101010, j101010, j101011 here, because no older archive
    // hides hb101011.
    d->setChecked(0, true); // hb101010, 210
    d->setChecked(3, true); // j101010, 31, fails once
    EXPECT_TRUE(d->okEnabled(s.folder().string()));
    EXPECT_FALSE(d->okEnabled(""));
    s.rec.answers = {true};
    const auto outcome = d->downloadChecked(s.folder());
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_EQ(*outcome, DownloadOutcome::Completed);

    EXPECT_EQ(s.rec.questions,
              std::vector<std::string>{"チェックされたファイルの合計金額は241円(税込)になります。"
                                       "\r\n\r\nダウンロードしてもよろしいですか？"});
    // Fetching runs from the bottom of the list upwards, so index 3 starts before index 0.
    EXPECT_EQ(s.rec.started, (std::vector<std::string>{"j101010.lzhをダウンロード中...",
                                                       "hb101010.lzhをダウンロード中..."}));
    EXPECT_EQ(s.rec.waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    // Busy is raised once for the whole batch and lowered once at the end, not per file.
    EXPECT_EQ(s.rec.busy, (std::vector<bool>{true, false}));
    // Only the top-most checked archive is imported, even though two were fetched.
    EXPECT_EQ(s.rec.imports, std::vector<fs::path>{s.folder() / "hb101010.lzh"});
    EXPECT_TRUE(s.rec.messages.empty());
    // Downloaded items leave the list; od101010 stays though it carries the same hb101010 race
    // card.
    EXPECT_EQ(itemNames(*d),
              (std::vector<std::string>{"hb101011.lzh", "od101010.lzh", "j101011.lzh"}));

    auto data = s.service.wireFor("/data/member/");
    ASSERT_EQ(data.size(), 3u);
    EXPECT_EQ(data[0]["path"], "/data/member/o/fail1/j101010.lzh");
    EXPECT_EQ(data[1]["path"], "/data/member/o/fail1/j101010.lzh");
    EXPECT_EQ(data[2]["path"], "/data/member/m/hb101010.lzh");
    EXPECT_EQ(data[2]["auth"], "member:secret");
    EXPECT_EQ(data[2]["method"], "GET");
    // The service's archive body starts with "ARCHIVE " and its path, proving the member file went
    // to the member path.
    EXPECT_EQ(
        readBytes(s.folder() / "hb101010.lzh").rfind("ARCHIVE /data/member/m/hb101010.lzh", 0), 0u);
    // Log lines follow fetch order, bottom-up, each with its taxed price and user@provider,
    // written as Shift-JIS with CRLF.
    EXPECT_EQ(
        readBytes(d->purchaseLogPath()),
        data::utf8ToSjis("2026/12/11 09:05:07    j101010.lzh    31円    member@BIGLOBE\r\n"
                         "2026/12/11 09:05:07    hb101010.lzh    210円    member@BIGLOBE\r\n"));
}

// Answers: yes to the total, then no to retrying od101010 after its three automatic failures.
TEST(DownloadChecked, StopsWhenTheUserGivesUpAFailedFile) {
    Session s;
    s.service.putCatalogue("settei.txt", catalogue("s/fail9/"));
    auto d = s.make();
    ASSERT_TRUE(d->prepareDownload("BIGLOBE", "member", "secret"));
    d->setChecked(0, true); // hb101010
    d->setChecked(2, true); // od101010, always fails
    d->setChecked(4, true); // j101011
    s.rec.answers = {true, false};
    const auto outcome = d->downloadChecked(s.folder());
    ASSERT_FALSE(outcome.ok());
    // The user's own answer: nothing to tell.
    EXPECT_EQ(outcome.error().kind, ErrorKind::Cancelled);
    EXPECT_EQ(outcome.error().message, "");
    EXPECT_TRUE(s.rec.messages.empty());

    ASSERT_EQ(s.rec.questions.size(), 2u);
    EXPECT_EQ(s.rec.questions[1],
              "od101010.lzhがダウンロードできませんでした。\r\n\r\n再度ダウンロードを試みますか？");
    EXPECT_EQ(s.rec.busy, (std::vector<bool>{true, false}));
    EXPECT_TRUE(s.rec.imports.empty());
    // j101011 was fetched before od101010 failed and left the list; the other checked items remain
    // checked.
    EXPECT_EQ(itemNames(*d), (std::vector<std::string>{"hb101010.lzh*", "hb101011.lzh",
                                                       "od101010.lzh*", "j101010.lzh"}));
    // Three automatic attempts, then the declined retry ends the batch before hb101010 is
    // requested.
    EXPECT_EQ(s.service.wireFor("od101010").size(), 3u);
    EXPECT_TRUE(s.service.wireFor("hb101010").empty());
    // Only the good file is on disk: no partial file of the failed one.
    EXPECT_EQ(namesIn(s.folder()), std::vector<std::string>{"j101011.lzh"});
    // The completed file is still logged even though the batch ends as Cancelled.
    EXPECT_EQ(readBytes(d->purchaseLogPath()),
              data::utf8ToSjis("2026/12/11 09:05:07    j101011.lzh    31円    member@BIGLOBE\r\n"));
}

TEST(DownloadChecked, FourthAttemptAfterTheUserAsks) {
    struct Row {
        const char* path;
        bool completed;
        size_t requests;
    };
    // fail3 fails the three automatic tries and succeeds on the fourth after the user says yes;
    // fail4 also fails that fourth one.
    const Row rows[] = {{"s/fail3/", true, 4}, {"s/fail4/", false, 4}};
    for (const Row& r : rows) {
        Session s;
        s.service.putCatalogue("settei.txt", catalogue(r.path));
        auto d = s.make();
        ASSERT_TRUE(d->prepareDownload("BIGLOBE", "guest", "secret"));
        d->setChecked(2, true); // od101010
        // First answer accepts the total, the second accepts one more try after the automatic ones
        // fail.
        s.rec.answers = {true, true};
        const auto outcome = d->downloadChecked(s.folder());
        ASSERT_EQ(outcome.ok(), r.completed) << r.path;
        EXPECT_EQ(s.service.wireFor("od101010").size(), r.requests);
        EXPECT_EQ(s.rec.waits.size(), 2u); // between the three automatic attempts
        EXPECT_TRUE(s.rec.messages.empty());
        if (r.completed) {
            EXPECT_EQ(*outcome, DownloadOutcome::Completed);
            EXPECT_EQ(s.rec.imports, std::vector<fs::path>{s.folder() / "od101010.lzh"});
            // od101010 leaves a list of five, leaving four.
            EXPECT_EQ(d->items().size(), 4u);
        } else {
            EXPECT_EQ(outcome.error().kind, ErrorKind::Network);
            EXPECT_EQ(outcome.error().message,
                      "od101010.lzhがダウンロードできませんでした。\r\n\r\n"
                      "間をあけて再度ダウンロードを試みてください。");
            EXPECT_TRUE(s.rec.imports.empty());
            // A batch where nothing arrived writes no log and leaves the created folder empty.
            EXPECT_FALSE(fs::exists(d->purchaseLogPath()));
            EXPECT_TRUE(fs::is_empty(s.folder()));
        }
    }
}

TEST(DownloadChecked, DeclinedTotalFetchesNothing) {
    Session s;
    s.service.putCatalogue("settei.txt", catalogue());
    auto d = s.make();
    ASSERT_TRUE(d->prepareDownload("BIGLOBE", "member", "secret"));
    d->setChecked(0, true);
    s.rec.answers = {false};
    EXPECT_EQ(d->downloadChecked(s.folder()).value(), DownloadOutcome::Declined);
    EXPECT_TRUE(s.service.wireFor("/data/").empty());
    // Declining the total creates no data folder and never raises busy.
    EXPECT_FALSE(fs::exists(s.folder()));
    EXPECT_TRUE(s.rec.busy.empty());
}

TEST(DownloadChecked, NiftyPostsOverHttp10AndReadOnlyLogStaysUntouched) {
    Session s;
    s.service.putCatalogue("settei.txt", catalogue());
    writeBytes(s.home.path() / "kakin.log", "old\r\n");
    // The old log is made read-only; the download must still complete and leave the log's bytes as
    // they were.
    fs::permissions(s.home.path() / "kakin.log", fs::perms::owner_read);
    auto d = s.make();
    ASSERT_TRUE(d->prepareDownload("@nifty", "member", "secret"));
    d->setChecked(0, true);
    s.rec.answers = {true};
    // The @nifty data request is a POST over HTTP/1.0 with the member's Basic credentials, to the
    // nm path.
    EXPECT_EQ(d->downloadChecked(s.folder()).value(), DownloadOutcome::Completed);
    auto data = s.service.wireFor("/nifty/member/nm/hb101010.lzh");
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(data[0]["method"], "POST");
    EXPECT_EQ(data[0]["version"], "HTTP/1.0");
    EXPECT_EQ(data[0]["auth"], "member:secret");
    EXPECT_TRUE(fs::exists(s.folder() / "hb101010.lzh"));
    EXPECT_EQ(readBytes(s.home.path() / "kakin.log"), "old\r\n");
    EXPECT_TRUE(s.rec.messages.empty());
}

} // namespace
} // namespace velmar::online
