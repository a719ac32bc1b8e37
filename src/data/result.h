#pragma once
// One error idiom for the whole core: a value, or an error that says what kind
// of problem it was (for the caller to branch on) and carries a Japanese
// message naming what went wrong (file, line, field where they are known), to
// show as it stands.

#include <string>
#include <utility>
#include <variant>

namespace velmar {

// The kinds callers tell apart. A caller decides on the kind, never on the
// message text.
enum class ErrorKind {
    InvalidData,    // input that breaks its format: a field, a line, a file
    NotFound,       // a race, a day or a file that is not there
    Io,             // a file or folder could not be read, written, created or removed
    Capacity,       // more than the program holds (races, lines, archive size)
    NotCnxData,     // an archive that holds no race-day data
    Extraction,     // an archive that cannot be extracted (damaged, hostile, unsupported)
    Library,        // a library or converter loaded on first use is missing
    Database,       // the history database refused a connection or a statement
    Busy,           // another program holds the history database
    Duplicate,      // a row the history database already holds under its key
    Network,        // no answer, a broken transfer, or a server that refused the request
    Certificate,    // the server's certificate or the configured CA file could not be used
    Authentication, // the provider did not accept the sign-in
    Cancelled,      // the user stopped it; nothing more to tell
};

struct Error {
    ErrorKind kind = ErrorKind::InvalidData;
    std::string message; // UTF-8, shown to the user as it stands
};

template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error e) : v_(std::move(e)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    const Error& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, Error> v_;
};

struct Ok {};

// Result of an operation that returns nothing but may fail.
using Status = Result<Ok>;

inline Status okStatus() {
    return Ok{};
}

} // namespace velmar
