#pragma once
// The HTTP client profile every download step uses: one libcurl handle per
// request, so no cookie, connection or authentication state passes from one
// request to the next.

#include "data/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace velmar::online {

// Proxy settings of the session; held in memory only, never written to disk.
struct ProxySettings {
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

struct HttpSettings {
    ProxySettings proxy;
    // CA bundle to verify servers against; empty means the system store.
    std::string caFile;
    long connectTimeoutSeconds = 30;
    // A transfer that moves no byte for this long is given up.
    long stallTimeoutSeconds = 60;
};

// Transfer progress, sending and receiving alike, plus a hook that lets the
// caller's windows repaint while a request runs.
struct TransferEvents {
    std::function<void(int64_t total)> workBegin; // total 0: size unknown
    std::function<void(int64_t count)> work;
    std::function<void()> workEnd;
    std::function<void()> processEvents;
    // True once the caller wants the request given up: it then ends with an
    // error of kind Cancelled and a file being fetched is not written.
    std::function<bool()> abortRequested;
};

// A server's answer to a sign-in request, whatever its status.
struct HttpPage {
    long status = 0;
    std::string text; // Shift-JIS pages decoded to UTF-8
};

// The text of a page body: UTF-8 as it stands, anything else read as Shift-JIS.
std::string pageText(std::string_view body);

// The provider whose requests go out as HTTP/1.0 (POST for files).
inline constexpr const char* kNifty = "@nifty";
inline constexpr const char* kBiglobe = "BIGLOBE";

class HttpClient {
  public:
    explicit HttpClient(HttpSettings settings = {}, TransferEvents events = {});

    void setSettings(HttpSettings settings) { settings_ = std::move(settings); }
    const HttpSettings& settings() const { return settings_; }
    void setEvents(TransferEvents events) { events_ = std::move(events); }

    // Fetches the address into the destination file. The body goes to a
    // temporary file in the destination folder that replaces the destination
    // only when the whole transfer succeeded, so a failure never leaves a
    // partial file nor destroys an earlier good one. The error says why, in
    // the words a download shows: kind Network (no answer, a broken transfer,
    // a status of 400 or more), Certificate (the server's certificate or the
    // configured CA file could not be used) or Io (the destination could not
    // be written).
    Status fetchToFile(const std::string& provider, const std::string& userId,
                       const std::string& password, const std::string& url,
                       const std::filesystem::path& destination);

    // The page of a sign-in request: any answer the server gave, refusals
    // included; an error (kind Network or Certificate, as above) only when no
    // answer came.
    Result<HttpPage> requestSignInPage(const std::string& provider, const std::string& userId,
                                       const std::string& password, const std::string& url);

  private:
    HttpSettings settings_;
    TransferEvents events_;
};

} // namespace velmar::online
