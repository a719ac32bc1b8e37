/*
 * Implements HttpClient on a libcurl loaded at run time. curl() resolves the needed functions
 * once; Request configures one easy handle per call with fixed headers, redirects, certificate
 * checks, proxy and timeouts; perform maps libcurl's result codes to the program's error kinds. A
 * Sink carries where the body goes, a string or an AtomicWriter, and the progress state between
 * the callbacks onData and onProgress and perform. fetchToFile commits the writer only after a
 * status below 400, while requestSignInPage returns any status with the body decoded by pageText.
 */
#include "online/http_client.h"

#include "data/atomic_writer.h"
#include "data/shared_library.h"
#include "data/sjis.h"
#include "data/text.h"

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace velmar::online {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
constexpr const char* kAccept = "Accept: text/html, */*";
// Going past this many redirects fails the request, which perform reports as a connection error
// through its default case.
constexpr long kMaxRedirects = 15;

// libcurl is opened on first use (see SharedLibrary): only the commands that
// talk to a server pay for loading it and its TLS, LDAP and Kerberos libraries.
struct CurlApi {
    // Each pointer takes the type of the header's own declaration, so the calls compile against
    // the real prototypes even though the library is resolved at run time.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    // ready is true only when the library loaded and every symbol was found; otherwise error holds
    // the reason perform reports.
    bool ready = false;
    std::string error;
};

// The lambda runs once, on the first call, and C++ makes that initialisation thread-safe. The
// SharedLibrary is a function-local static, so the library stays loaded and the pointers stay
// valid for the program's life.
const CurlApi& curl() {
    static const CurlApi api = [] {
        static data::SharedLibrary lib{"libcurl.so.4", "libcurl.so", "libcurl-4.dll",
                                       "libcurl.4.dylib"};
        CurlApi a;
        if (Status loaded = lib.load(); !loaded) {
            a.error = loaded.error().message;
            return a;
        }
        // The && chain stops at the first missing symbol, leaving ready false.
        a.ready = lib.symbol("curl_global_init", a.global_init) &&
                  lib.symbol("curl_easy_init", a.easy_init) &&
                  lib.symbol("curl_easy_setopt", a.easy_setopt) &&
                  lib.symbol("curl_easy_perform", a.easy_perform) &&
                  lib.symbol("curl_easy_getinfo", a.easy_getinfo) &&
                  lib.symbol("curl_easy_strerror", a.easy_strerror) &&
                  lib.symbol("curl_easy_cleanup", a.easy_cleanup) &&
                  lib.symbol("curl_slist_append", a.slist_append) &&
                  lib.symbol("curl_slist_free_all", a.slist_free_all);
        // curl_global_init runs once, only when every function was found; its result is not
        // checked.
        if (!a.ready)
            a.error = "libcurl に必要な関数がありません";
        else
            a.global_init(CURL_GLOBAL_DEFAULT);
        return a;
    }();
    return api;
}

// Deleters for the unique_ptr members; a handle or list only exists once curl() has loaded, so
// calling through it here finds the functions.
struct EasyFree {
    void operator()(CURL* h) const { curl().easy_cleanup(h); }
};
struct ListFree {
    void operator()(curl_slist* l) const { curl().slist_free_all(l); }
};

// Where the body of one request goes and how its progress is reported.
struct Sink {
    // Exactly one of body and file is set, body for sign-in pages and file for downloads; onData
    // writes to file whenever body is null.
    std::string* body = nullptr;
    data::AtomicWriter* file = nullptr;
    std::string writeError; // the system's description of a failed write
    TransferEvents* events = nullptr;
    // begun records that workBegin was sent, so workEnd goes out only for transfers that reported
    // progress; lastCount starts at -1 so the first count, even 0, is reported.
    bool begun = false;
    int64_t lastCount = -1;
};

// libcurl's write callback; returning fewer bytes than it was given ends the transfer with
// CURLE_WRITE_ERROR.
size_t onData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    size_t n = size * count;
    if (sink->body) {
        sink->body->append(data, n);
        return n;
    }
    // The writer's message is kept so perform can report an Io error instead of a network one.
    if (Status s = sink->file->write(std::string_view(data, n)); !s) {
        sink->writeError = s.error().message;
        return 0; // makes libcurl stop with a write error
    }
    return n;
}

// Upload figures are used only while nothing has been received, so once a response body starts
// arriving the download figures take over.
int onProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
               curl_off_t ulNow) {
    auto* sink = static_cast<Sink*>(user);
    TransferEvents& ev = *sink->events;
    bool receiving = dlTotal > 0 || dlNow > 0;
    curl_off_t total = receiving ? dlTotal : ulTotal;
    curl_off_t now = receiving ? dlNow : ulNow;
    // workBegin fires once, at the first call with a known total or a moved byte. For a body of
    // unknown size with 500 bytes in, it gets total 0 and then work(500).
    if (!sink->begun && (total > 0 || now > 0)) {
        sink->begun = true;
        if (ev.workBegin)
            ev.workBegin(total);
    }
    if (sink->begun && now != sink->lastCount) {
        sink->lastCount = now;
        if (ev.work)
            ev.work(now);
    }
    // Processing events on every call keeps the caller's windows responsive while easy_perform
    // blocks.
    if (ev.processEvents)
        ev.processEvents();
    return ev.abortRequested && ev.abortRequested() ? 1 : 0; // non-zero: libcurl gives up
}

// Checks only the lead-byte patterns and continuation bytes. E3 81 82: E3 >> 4 is 14, giving
// length 3, and 81 and 82 both start with bits 10, so it passes. A lead byte starting with bits 10
// gives length 0 and fails at once.
bool isUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off at the end of the text fails too.
        if (len == 0 || i + len > s.size())
            return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

Error connectionFailed(const std::string& why) {
    return Error{ErrorKind::Network, "サーバーに接続できませんでした。(" + why + ")"};
}

Error cannotWrite(const std::string& why) {
    return Error{ErrorKind::Io, "ファイルを書き込めませんでした。(" + why + ")"};
}

// One configured easy handle: the client set-up shared by both operations.
class Request {
  public:
    // When libcurl is unusable or no handle can be made, nothing is configured and perform reports
    // the failure.
    Request(const HttpSettings& settings, const std::string& provider, const std::string& url,
            Sink& sink)
        : h_(curl().ready ? curl().easy_init() : nullptr) {
        if (!h_)
            return;
        CURL* h = h_.get();
        // Cleared first so perform can tell whether libcurl wrote a detailed message.
        errorBuffer_[0] = '\0';
        curl().easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
        // Keeps libcurl from using signals, such as for its timeouts.
        curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl().easy_setopt(h, CURLOPT_URL, url.c_str());
        // The first address and every redirect target are limited to http and https.
        curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Requests for the kNifty provider go out as HTTP/1.0, all others as 1.1.
        curl().easy_setopt(h, CURLOPT_HTTP_VERSION,
                           provider == kNifty ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
        // headers_ owns the list, which libcurl only points to, so it must live as long as the
        // handle is used.
        headers_.reset(curl().slist_append(nullptr, kAccept));
        curl().easy_setopt(h, CURLOPT_HTTPHEADER, headers_.get());
        curl().easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
        curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Cookie engine on with nothing loaded: cookies live for this request only.
        curl().easy_setopt(h, CURLOPT_COOKIEFILE, "");

        // The server certificate is always verified.
        curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        // Level 2 also requires the certificate to name the host being contacted.
        curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!settings.caFile.empty())
            curl().easy_setopt(h, CURLOPT_CAINFO, settings.caFile.c_str());

        const ProxySettings& p = settings.proxy;
        // The host is trimmed, so a host of only spaces counts as no proxy; the port is used as
        // given.
        std::string address = data::trim(p.host);
        if (!address.empty()) {
            curl().easy_setopt(h, CURLOPT_PROXY, address.c_str());
            curl().easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(p.port));
            curl().easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
            // Proxy credentials are set only when both are non-blank after trimming, though the
            // untrimmed values are the ones sent.
            if (!data::trim(p.user).empty() && !data::trim(p.password).empty()) {
                curl().easy_setopt(h, CURLOPT_PROXYUSERNAME, p.user.c_str());
                curl().easy_setopt(h, CURLOPT_PROXYPASSWORD, p.password.c_str());
                // Credentials go out only when the proxy asks for them.
                curl().easy_setopt(h, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
            }
        } else {
            // No proxy from the environment either: only the settings decide.
            curl().easy_setopt(h, CURLOPT_PROXY, "");
        }

        // The connect timeout bounds only connecting; a transfer moving under 1 byte per second
        // for stallTimeoutSeconds (60 by default) is given up.
        curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
        curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, settings.stallTimeoutSeconds);

        // Both callbacks get the same Sink, which must outlive the call to perform.
        curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, onData);
        curl().easy_setopt(h, CURLOPT_WRITEDATA, &sink);
        // Without this the transfer-info callback would not run, and with it neither abort nor
        // event processing.
        curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl().easy_setopt(h, CURLOPT_XFERINFODATA, &sink);
    }

    CURL* get() const { return h_.get(); }

    // Pre-emptive Basic authentication with these credentials.
    void basicAuth(const std::string& user, const std::string& password) {
        // CURLAUTH_BASIC alone makes libcurl send the credentials with the first request instead
        // of waiting for a challenge.
        curl().easy_setopt(h_.get(), CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl().easy_setopt(h_.get(), CURLOPT_USERNAME, user.c_str());
        curl().easy_setopt(h_.get(), CURLOPT_PASSWORD, password.c_str());
    }

    // Makes the request a POST with an empty body.
    void emptyPost() {
        curl().easy_setopt(h_.get(), CURLOPT_POST, 1L);
        curl().easy_setopt(h_.get(), CURLOPT_POSTFIELDS, "");
        curl().easy_setopt(h_.get(), CURLOPT_POSTFIELDSIZE, 0L);
    }

    // Runs the request: the status of the answer, or why none came.
    Result<long> perform(Sink& sink) {
        // A missing handle reports either the library's load error or the init failure as a
        // connection error.
        if (!h_)
            return connectionFailed(curl().ready ? "curl_easy_init" : curl().error);
        CURLcode rc = curl().easy_perform(h_.get());
        // workEnd is sent only after a workBegin; a request that never reported progress sends
        // neither.
        if (sink.begun && sink.events->workEnd)
            sink.events->workEnd();
        // status stays 0 when no response arrived.
        long status = 0;
        curl().easy_getinfo(h_.get(), CURLINFO_RESPONSE_CODE, &status);
        // libcurl's detailed buffer text is preferred, with the result code's generic text as
        // fallback.
        const std::string why = errorBuffer_[0] ? errorBuffer_ : curl().easy_strerror(rc);
        switch (rc) {
        case CURLE_OK:
            return status;
        case CURLE_PEER_FAILED_VERIFICATION:
            return Error{ErrorKind::Certificate,
                         "サーバーの証明書を確認できませんでした。接続先が正しいか、CA証明書の設定"
                         "をお確かめください。(" +
                             why + ")"};
        case CURLE_SSL_CACERT_BADFILE:
            return Error{ErrorKind::Certificate,
                         "CA証明書ファイルを読み込めませんでした。(" + why + ")"};
        case CURLE_ABORTED_BY_CALLBACK:
            return Error{ErrorKind::Cancelled, "転送を中止しました。"};
        // A write error from the file writer is reported as Io; one with no recorded writer
        // message falls through to a connection error.
        case CURLE_WRITE_ERROR:
            if (!sink.writeError.empty())
                return cannotWrite(sink.writeError);
            [[fallthrough]];
        default:
            return connectionFailed(why);
        }
    }

  private:
    std::unique_ptr<CURL, EasyFree> h_;
    std::unique_ptr<curl_slist, ListFree> headers_;
    char errorBuffer_[CURL_ERROR_SIZE];
};

} // namespace

HttpClient::HttpClient(HttpSettings settings, TransferEvents events)
    : settings_(std::move(settings)), events_(std::move(events)) {}

Status HttpClient::fetchToFile(const std::string& provider, const std::string& userId,
                               const std::string& password, const std::string& url,
                               const fs::path& destination) {
    // The body goes into a temporary beside the destination that replaces it
    // only when the whole transfer succeeded.
    auto file = data::AtomicWriter::begin(destination);
    // A writer that cannot begin fails before any network traffic.
    if (!file)
        return cannotWrite(file.error().message);
    Sink sink;
    sink.file = &file.value();
    sink.events = &events_;
    Request req(settings_, provider, url, sink);
    // Always pre-emptive Basic, even with empty credentials (the catalogue).
    req.basicAuth(userId, password);
    // kNifty downloads go out as an empty POST, all others as GET.
    if (provider == kNifty)
        req.emptyPost();
    auto status = req.perform(sink);
    if (!status)
        return status.error();
    // Redirects are already followed here, so any final status below 400 counts as success; a 404
    // fails with its number in the message.
    if (*status >= 400)
        return Error{ErrorKind::Network, "サーバーが要求を受け付けませんでした。(HTTP " +
                                             std::to_string(*status) + ")"};
    if (Status s = file->commit(); !s)
        return cannotWrite(s.error().message);
    return okStatus();
}

Result<HttpPage> HttpClient::requestSignInPage(const std::string& provider,
                                               const std::string& userId,
                                               const std::string& password,
                                               const std::string& url) {
    std::string body;
    Sink sink;
    sink.body = &body;
    sink.events = &events_;
    Request req(settings_, provider, url, sink);
    // Unlike fetchToFile, credentials go out only when both are non-empty, and a status of 400 or
    // more comes back as a page, not an error.
    if (!userId.empty() && !password.empty())
        req.basicAuth(userId, password);
    auto status = req.perform(sink);
    if (!status)
        return status.error();
    return HttpPage{*status, pageText(body)};
}

std::string pageText(std::string_view body) {
    // A pure ASCII body is valid UTF-8, so it is kept as it stands.
    return isUtf8(body) ? std::string(body) : data::sjisToUtf8(body);
}

} // namespace velmar::online
