/*
 * Checks HttpClient's fetch and sign-in requests on the wire of the loopback test service, which
 * records each request's method, version, auth, headers and path. fetchToFile writes a body to a
 * target only when the transfer completes, and failures map to Network, Io or Certificate kinds
 * with user-facing messages. requestSignInPage returns a page with its status, treating HTTP error
 * codes as data. The tests also cover certificate checks, redirects with cookies, proxy
 * credentials and progress events.
 */
#include "online/http_client.h"
#include "online/sign_in.h"

#include "test_service.h"

#include <gtest/gtest.h>

namespace velmar::online {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::TestService;
using testing::namesIn;
using testing::readBytes;
using testing::writeBytes;

// Settings that trust the service's own CA, with five-second connect and stall timeouts.
HttpSettings trusting(const TestService& s) {
    HttpSettings h;
    h.caFile = s.caFile();
    h.connectTimeoutSeconds = 5;
    h.stallTimeoutSeconds = 5;
    return h;
}

TEST(HttpClient, WireOfFetchToFile) {
    TestService s;
    TempDir tmp;
    HttpClient http(trusting(s));
    struct Row {
        const char* provider;
        const char* path;
        const char* user;
        const char* password;
        const char* method;
        const char* version;
        const char* auth;
    };
    const Row rows[] = {
        {"BIGLOBE", "/data/a/x1.lzh", "id", "pw", "GET", "HTTP/1.1", "id:pw"},
        // Basic goes out even with empty credentials (the catalogue fetch).
        {"BIGLOBE", "/data/a/x2.lzh", "", "", "GET", "HTTP/1.1", ":"},
        {"@nifty", "/nifty/a/x3.lzh", "nid", "npw", "POST", "HTTP/1.0", "nid:npw"},
    };
    for (const Row& r : rows) {
        const Status fetched = http.fetchToFile(r.provider, r.user, r.password, s.https(r.path),
                                                tmp.path() / "out.lzh");
        ASSERT_TRUE(fetched.ok()) << r.path << " " << fetched.error().message;
        auto w = s.wireFor(r.path);
        ASSERT_EQ(w.size(), 1u) << r.path; // pre-emptive: no 401 round trip
        EXPECT_EQ(w[0]["method"], r.method);
        EXPECT_EQ(w[0]["version"], r.version);
        EXPECT_EQ(w[0]["auth"], r.auth);
        // Every request carries the same fixed Accept and User-Agent values.
        EXPECT_EQ(w[0]["headers"]["Accept"], "text/html, */*");
        EXPECT_EQ(w[0]["headers"]["User-Agent"], "Mozilla/3.0 (compatible; Indy Library)");
        if (std::string(r.method) == "POST") {
            // The @nifty POST has no body, so it sends an explicit zero length.
            EXPECT_EQ(w[0]["headers"]["Content-Length"], "0");
        }
        EXPECT_EQ(readBytes(tmp.path() / "out.lzh").rfind(std::string("ARCHIVE ") + r.path, 0), 0u);
    }
    // Each row overwrote the same target and left no temporary file behind.
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"out.lzh"});
}

TEST(HttpClient, SignInPageSendsCredentialsOnlyWhenBothAreGiven) {
    TestService s;
    HttpClient http(trusting(s));
    struct Row {
        const char* user;
        const char* password;
        bool sent;
        long status;
    };
    // Only member gets a 200 page; guest gets 403 and a missing credential gets 401, yet every
    // page is a successful result carrying its status.
    const Row rows[] = {{"member", "secret", true, 200},
                        {"guest", "secret", true, 403},
                        {"member", "", false, 401},
                        {"", "secret", false, 401}};
    for (const Row& r : rows) {
        s.clearWire();
        auto page = http.requestSignInPage("BIGLOBE", r.user, r.password, s.https("/auth/biglobe"));
        ASSERT_TRUE(page.ok()) << page.error().message;
        EXPECT_EQ(page->status, r.status);
        // The member's Shift-JIS page arrives decoded.
        EXPECT_EQ(page->text.find(kFramePhrase) != std::string::npos, r.status == 200)
            << page->text;
        auto w = s.wire();
        ASSERT_FALSE(w.empty());
        // A null auth field means no Authorization header was sent, which happens whenever either
        // value is empty.
        EXPECT_EQ(w[0]["auth"].is_null(), !r.sent) << r.user << "/" << r.password;
        EXPECT_EQ(w[0]["version"], "HTTP/1.1");
    }
}

TEST(HttpClient, FailedTransferKeepsEarlierFileAndLeavesNoPartialFile) {
    TestService s;
    TempDir tmp;
    HttpClient http(trusting(s));
    fs::path target = tmp.path() / "hb101010.lzh";
    writeBytes(target, "earlier good file");
    struct Row {
        const char* path;
        std::string message; // its beginning
    };
    // /cut/ sends 40000 of 100000 bytes and closes: the temporary has taken
    // pieces of the body when the transfer breaks.
    const Row rows[] = {
        {"/cut/hb101010.lzh", "サーバーに接続できませんでした。("},
        {"/fail9/data/hb101010.lzh", "サーバーが要求を受け付けませんでした。(HTTP 500)"},
        {"/missing", "サーバーが要求を受け付けませんでした。(HTTP 404)"}};
    for (const Row& r : rows) {
        const Status fetched = http.fetchToFile("BIGLOBE", "id", "pw", s.https(r.path), target);
        ASSERT_FALSE(fetched.ok()) << r.path;
        EXPECT_EQ(fetched.error().kind, ErrorKind::Network) << r.path;
        EXPECT_TRUE(fetched.error().message.starts_with(r.message)) << fetched.error().message;
        // The earlier file keeps its bytes after a broken, erroring or missing transfer, and no
        // partial file appears beside it.
        EXPECT_EQ(readBytes(target), "earlier good file");
        EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"hb101010.lzh"});
    }
    // A destination folder that does not exist is a local failure, not a crash.
    const Status local = http.fetchToFile("BIGLOBE", "id", "pw", s.https("/data/x.lzh"),
                                          tmp.path() / "nope" / "x.lzh");
    ASSERT_FALSE(local.ok());
    // A folder that does not exist is reported as Io, separately from Network failures.
    EXPECT_EQ(local.error().kind, ErrorKind::Io);
    EXPECT_TRUE(local.error().message.starts_with("ファイルを書き込めませんでした。("))
        << local.error().message;
}

TEST(HttpClient, UntrustedCertificateIsRefused) {
    TestService s;
    TempDir tmp;
    struct Row {
        std::string caFile;
        std::string message; // its beginning
    };
    // An unknown or wrong CA gives this message; a CA file that cannot be read gives its own
    // message, but all three are Certificate errors.
    const std::string unverified = "サーバーの証明書を確認できませんでした。";
    const Row rows[] = {
        {"", unverified}, // system store: the test CA is unknown
        {s.otherCaFile(), unverified},
        {(tmp.path() / "no-such-ca.pem").string(), "CA証明書ファイルを読み込めませんでした。("}};
    for (const Row& r : rows) {
        HttpSettings h = trusting(s);
        h.caFile = r.caFile;
        HttpClient http(h);
        const Status fetched =
            http.fetchToFile("BIGLOBE", "id", "pw", s.https("/data/x.lzh"), tmp.path() / "x.lzh");
        ASSERT_FALSE(fetched.ok()) << r.caFile;
        EXPECT_EQ(fetched.error().kind, ErrorKind::Certificate) << r.caFile;
        EXPECT_TRUE(fetched.error().message.starts_with(r.message)) << fetched.error().message;
        EXPECT_FALSE(fs::exists(tmp.path() / "x.lzh"));
        // No page at all: nothing that could pass for a guest.
        auto page = http.requestSignInPage("BIGLOBE", "guest", "secret", s.https("/auth/biglobe"));
        ASSERT_FALSE(page.ok());
        EXPECT_EQ(page.error().kind, ErrorKind::Certificate);

        // checkSignIn passes the Certificate error on with the same message, so a failed handshake
        // cannot be mistaken for a guest sign-in.
        auto check = checkSignIn(http, "BIGLOBE", "member", "secret", s.host() + "/auth/biglobe");
        ASSERT_FALSE(check.ok());
        EXPECT_EQ(check.error().kind, ErrorKind::Certificate);
        EXPECT_TRUE(check.error().message.starts_with(r.message)) << check.error().message;
    }
    EXPECT_TRUE(s.wireFor("/data/").empty()); // nothing reached the server
}

TEST(HttpClient, FollowsRedirectsWithCookiesOfThatRequestOnly) {
    TestService s;
    TempDir tmp;
    HttpClient http(trusting(s));
    // /redirect sends the client on to /needcookie with a cookie that the second request must
    // carry.
    const Status fetched = http.fetchToFile("BIGLOBE", "id", "pw", s.https("/redirect/data/r.lzh"),
                                            tmp.path() / "r.lzh");
    ASSERT_TRUE(fetched.ok()) << fetched.error().message;
    EXPECT_EQ(readBytes(tmp.path() / "r.lzh").rfind("ARCHIVE /data/r.lzh", 0), 0u);
    auto followed = s.wireFor("/needcookie/data/r.lzh");
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0]["headers"]["Cookie"], "velmar=trail");
    // A new request starts without the cookie.
    auto again = http.requestSignInPage("BIGLOBE", "", "", s.https("/needcookie/data/r.lzh"));
    ASSERT_TRUE(again.ok());
    // Without the cookie from the redirect chain, /needcookie answers 403.
    EXPECT_EQ(again->status, 403);
}

// Proxy credentials are sent only when both user and password are non-blank, and an address of
// blanks means no proxy at all.
TEST(HttpClient, ProxyAndItsCredentials) {
    TestService s;
    TempDir tmp;
    struct Row {
        std::string address;
        std::string user;
        std::string password;
        bool ok;
        bool viaProxy;
        bool credentialsSent;
    };
    // Rows 2 to 4 fail because the proxy asks for credentials and none are sent.
    const Row rows[] = {
        {"127.0.0.1", "puser", "ppass", true, true, true},
        {"127.0.0.1", "puser", "", false, true, false},
        {"127.0.0.1", "puser", "   ", false, true, false},
        {"127.0.0.1", "", "ppass", false, true, false},
        {"   ", "puser", "ppass", true, false, false}, // blanks only: no proxy
    };
    for (const Row& r : rows) {
        s.clearWire();
        HttpSettings h = trusting(s);
        h.proxy = {r.address, s.proxyPort(), r.user, r.password};
        HttpClient http(h);
        const Status fetched =
            http.fetchToFile("BIGLOBE", "id", "pw", s.https("/data/p.lzh"), tmp.path() / "p.lzh");
        EXPECT_EQ(fetched.ok(), r.ok) << "[" << r.address << "] " << r.user << "/" << r.password
                                      << " " << (fetched.ok() ? "" : fetched.error().message);
        // Requests the proxy saw are recorded under the CONNECT target, the service's HTTPS
        // address.
        auto proxied = s.wireFor("127.0.0.1:" + std::to_string(s.httpsPort()));
        bool viaProxy = false, sent = false, unasked = false;
        for (size_t i = 0; i < proxied.size(); ++i) {
            if (proxied[i]["server"] != "proxy")
                continue;
            viaProxy = true;
            EXPECT_EQ(proxied[i]["method"], "CONNECT");
            if (!proxied[i]["auth"].is_null()) {
                sent = true;
                EXPECT_EQ(proxied[i]["auth"], "puser:ppass");
                // Auth on the first CONNECT would mean credentials went out before the proxy's
                // challenge.
                unasked = unasked || i == 0;
            }
        }
        EXPECT_EQ(viaProxy, r.viaProxy) << r.address;
        EXPECT_EQ(sent, r.credentialsSent) << r.user << "/" << r.password;
        EXPECT_FALSE(unasked) << "proxy credentials went out before the proxy asked";
        // The data request reaches the server only when the proxied connection was allowed.
        EXPECT_EQ(s.wireFor("/data/p.lzh").size(), r.ok ? 1u : 0u);
    }
}

TEST(HttpClient, ReportsProgress) {
    TestService s;
    TempDir tmp;
    std::string body(200000, 'z');
    s.putFile("big.lzh", body);
    std::vector<int64_t> begins, works;
    int ends = 0, pumps = 0;
    // Callbacks in order: total size at start, running byte count, end of transfer, and a pump
    // call during the loop; the fifth is left empty.
    TransferEvents ev{[&](int64_t t) { begins.push_back(t); },
                      [&](int64_t c) { works.push_back(c); },
                      [&] { ++ends; },
                      [&] { ++pumps; },
                      {}};
    HttpClient http(trusting(s), ev);
    ASSERT_TRUE(
        http.fetchToFile("BIGLOBE", "id", "pw", s.https("/data/big.lzh"), tmp.path() / "big.lzh")
            .ok());
    EXPECT_EQ(begins, std::vector<int64_t>{200000});
    ASSERT_FALSE(works.empty());
    EXPECT_EQ(works.back(), 200000);
    // The running count never goes down and ends at the full 200000 bytes.
    EXPECT_TRUE(std::is_sorted(works.begin(), works.end()));
    EXPECT_EQ(ends, 1);
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(readBytes(tmp.path() / "big.lzh"), body);
}

} // namespace
} // namespace velmar::online
