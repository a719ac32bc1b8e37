#pragma once
// The core's seam to the operating system. Every call the core makes into the
// system (files and folders, memory mapping, shared libraries, the C
// library's locale, local time, the system's AES) goes through
// here, so no other file of the core includes a system header.
// platform_posix.cpp implements it for Linux and the other POSIX systems,
// platform_win32.cpp for Windows.
//
// Errors are of kind Io (Library for shared libraries) and carry only the
// system's own description ("No space left on device"); callers put it into
// the message they show.

#include "data/result.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::data::platform {

// An open file, closed on destruction.
class File final {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool isOpen() const { return handle_ != kNone; }
    // Writes all the bytes.
    Status write(std::string_view bytes);
    // Reads up to `size` bytes; 0 at the end of the file.
    Result<std::size_t> read(char* buffer, std::size_t size);
    // Makes the written bytes durable.
    Status sync();
    Status close();

    // For the platform implementation: the functions below open files.
    static File adopt(std::intptr_t handle);
    std::intptr_t native() const { return handle_; }

  private:
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

// Opens an existing regular file for reading.
Result<File> openForReading(const std::filesystem::path& path);
// Creates a file that must not exist yet (readable by everyone, writable by
// its owner).
Result<File> createNewFile(const std::filesystem::path& path);
// Opens a file for appending at its end, creating it when missing.
Result<File> openForAppend(const std::filesystem::path& path);

// Moves `from` over `to` in one step: `to` is either the old or the new file,
// never missing and never half-written.
Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Makes the entries of a folder (a rename into it) durable.
Status syncFolder(const std::filesystem::path& folder);
// A new folder inside `parent`, named `prefix` + random characters, that no
// one else uses.
Result<std::filesystem::path> createUniqueFolder(const std::filesystem::path& parent,
                                                 std::string_view prefix);

// A read-only view of a whole regular file, shared with the page cache.
struct Mapping {
    const void* data = nullptr;
    std::size_t size = 0;
};
Result<Mapping> mapFile(const std::filesystem::path& path);
void unmapFile(const Mapping& mapping);

// A shared library; the error message is the loader's own text.
Result<void*> openLibrary(const std::string& name);
// The address of a symbol, nullptr when the library lacks it.
void* librarySymbol(void* library, const char* name);

// Switches this thread's character type to UTF-8 while the scope lives
// (libarchive converts entry names only under a UTF-8 character type).
class Utf8CtypeScope final {
  public:
    Utf8CtypeScope();
    ~Utf8CtypeScope();
    Utf8CtypeScope(const Utf8CtypeScope&) = delete;
    Utf8CtypeScope& operator=(const Utf8CtypeScope&) = delete;

  private:
    void* locale_ = nullptr;
    void* previous_ = nullptr;
};

// The user's locale for the whole process, with a UTF-8 character type when
// the user's is another (no LANG, as under cron): file names are UTF-8. On
// Windows the console shows UTF-8 and the standard streams write bytes as
// they are (no CR added).
void useUserLocaleWithUtf8Ctype();

// The program's arguments as UTF-8 (on Windows from the UTF-16 command line,
// which holds any name; elsewhere argv as it is).
std::vector<std::string> commandLineArguments(int argc, char** argv);

// An environment variable as UTF-8 text; none when it is not set.
std::optional<std::string> environmentVariable(const char* name);

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share (with "/" for
// a missing HOME, as Qt's GenericDataLocation has it); %LOCALAPPDATA% on
// Windows.
std::filesystem::path userDataFolder();

// The running program's own file (symbolic links resolved); empty when the
// system does not tell.
std::filesystem::path executablePath();

// The local calendar time of a moment.
std::tm localTime(std::time_t moment);

// Stop requests from outside the program: SIGINT, SIGTERM and SIGHUP here
// (Ctrl+C, kill, a closed terminal, logging out). Once the handlers are
// installed, a request sets stopRequested() and writes one byte to
// stopNotifier(), for an event loop to watch; the program ends its work
// itself.
enum class SecondStop {
    Wait,      // further requests are noted like the first
    EndAtOnce, // a further request removes the noted temporaries and ends the
               // process at once with status 130
};
void installStopHandlers(SecondStop second);
// Puts the handlers back in place after a library installed its own for the
// same signals (the database client does when it attaches); nothing when
// they were never installed.
void reclaimStopSignals();
bool stopRequested();
// Notes a request that reached the program another way (a library's own
// signal hook, which may also pass the signal on to our handler); safe inside
// a signal handler, and never taken for a second request. False, noting
// nothing, when the handlers were never installed.
bool requestStop();
// A descriptor that becomes readable with each request; -1 before
// installStopHandlers(). takeStopRequests() empties it and returns how many
// requests came since the last call.
std::intptr_t stopNotifier();
int takeStopRequests();

// Temporary files that an ending at once removes (AtomicWriter notes its
// own). noteTemporary() returns a ticket for forgetTemporary(), -1 when the
// note could not be kept.
int noteTemporary(const std::filesystem::path& path);
void forgetTemporary(int ticket);

// AES-256 in ECB mode over whole 16-byte blocks, without padding, by the
// system's own cryptography (CNG on Windows, libcrypto opened on first use
// elsewhere). `out` receives as many bytes as `in` has; an error of kind
// Library when the system offers no AES-256-ECB.
Status aes256Ecb(bool encrypt, const unsigned char (&key)[32], std::string_view in,
                 std::string& out);

// Overwrites memory with zeros in a way the compiler cannot leave out
// (passwords and keys are wiped after use).
void wipe(void* data, std::size_t size);

} // namespace velmar::data::platform
