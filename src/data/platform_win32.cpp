// The platform seam on Windows. Paths go to the system as UTF-16 (the "W"
// calls), texts come back as UTF-8.

#include "data/platform.h"

#include <windows.h>

#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace velmar::data::platform {

namespace fs = std::filesystem;

namespace {

std::string utf8FromWide(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                          nullptr, nullptr);
    return text;
}

std::wstring wideFromUtf8(std::string_view text) {
    if (text.empty())
        return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The system's own description of an error code, without its line break.
std::string describe(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer)
        text = utf8FromWide(std::wstring_view(buffer, n));
    if (buffer)
        ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        text = "Windows error " + std::to_string(code);
    return text;
}

Error lastError(ErrorKind kind = ErrorKind::Io) {
    return Error{kind, describe(::GetLastError())};
}

HANDLE handleOf(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Other programs may read, replace or delete a file while it is open here,
// as they may on POSIX systems.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Result<File> openFile(const fs::path& path, DWORD access, DWORD disposition) {
    HANDLE h = ::CreateFileW(path.c_str(), access, kShareAll, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return lastError();
    return File::adopt(reinterpret_cast<std::intptr_t>(h));
}

} // namespace

// ---------------------------------------------------------------- File

File File::adopt(std::intptr_t handle) {
    File f;
    f.handle_ = handle;
    return f;
}

File::~File() {
    if (isOpen())
        ::CloseHandle(handleOf(handle_));
}

File::File(File&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNone;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (isOpen())
            ::CloseHandle(handleOf(handle_));
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

Status File::write(std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD n = 0;
        if (!::WriteFile(handleOf(handle_), bytes.data() + done, chunk, &n, nullptr))
            return lastError();
        done += n;
    }
    return okStatus();
}

Result<std::size_t> File::read(char* buffer, std::size_t size) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::ReadFile(handleOf(handle_), buffer, chunk, &n, nullptr))
        return lastError();
    return static_cast<std::size_t>(n);
}

Status File::sync() {
    if (!::FlushFileBuffers(handleOf(handle_)))
        return lastError();
    return okStatus();
}

Status File::close() {
    if (!isOpen())
        return okStatus();
    HANDLE h = handleOf(handle_);
    handle_ = kNone;
    if (!::CloseHandle(h))
        return lastError();
    return okStatus();
}

Result<File> openForReading(const fs::path& path) {
    // A folder cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, so only
    // files open here.
    return openFile(path, GENERIC_READ, OPEN_EXISTING);
}

Result<File> createNewFile(const fs::path& path) {
    return openFile(path, GENERIC_WRITE, CREATE_NEW);
}

Result<File> openForAppend(const fs::path& path) {
    return openFile(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
}

// ---------------------------------------------------------------- Folders

Status replaceFile(const fs::path& from, const fs::path& to) {
    // Unlike rename() on Windows, this replaces an existing target; the
    // write-through flag makes the new name durable before it returns.
    if (!::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    return okStatus();
}

Status syncFolder(const fs::path&) {
    // Folder entries cannot be flushed on their own here; replaceFile has
    // written the rename through already.
    return okStatus();
}

Result<fs::path> createUniqueFolder(const fs::path& parent, std::string_view prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 8; ++i)
            name += kLetters[random() % (sizeof kLetters - 1)];
        const fs::path folder = parent / name;
        if (::CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return lastError();
    }
    return lastError();
}

// ---------------------------------------------------------------- Mapping

// A file mapped on Windows cannot be replaced or deleted while the mapping
// lives, and the program replaces the day's files it has open (user odds,
// a new import). The file is therefore read into memory of its own instead.
Result<Mapping> mapFile(const fs::path& path) {
    auto file = openForReading(path);
    if (!file)
        return file.error();
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handleOf(file->native()), &size))
        return lastError();
    if (static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX)
        return Error{ErrorKind::Io, describe(ERROR_NOT_ENOUGH_MEMORY)};
    Mapping m;
    if (size.QuadPart == 0)
        return m;
    const auto bytes = static_cast<std::size_t>(size.QuadPart);
    void* memory = ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!memory)
        return lastError();
    std::size_t done = 0;
    while (done < bytes) {
        auto n = file->read(static_cast<char*>(memory) + done, bytes - done);
        if (!n || *n == 0) {
            ::VirtualFree(memory, 0, MEM_RELEASE);
            return n ? Error{ErrorKind::Io, describe(ERROR_HANDLE_EOF)} : n.error();
        }
        done += *n;
    }
    DWORD old = 0;
    ::VirtualProtect(memory, bytes, PAGE_READONLY, &old);
    m.data = memory;
    m.size = bytes;
    return m;
}

void unmapFile(const Mapping& mapping) {
    if (mapping.data)
        ::VirtualFree(const_cast<void*>(mapping.data), 0, MEM_RELEASE);
}

// ---------------------------------------------------------------- Libraries

Result<void*> openLibrary(const std::string& name) {
    HMODULE module = ::LoadLibraryW(wideFromUtf8(name).c_str());
    if (module)
        return reinterpret_cast<void*>(module);
    return Error{ErrorKind::Library, name + ": " + describe(::GetLastError())};
}

void* librarySymbol(void* library, const char* name) {
    if (!library)
        return nullptr;
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

// ---------------------------------------------------------------- Text

// libarchive converts names on Windows through code pages of its own, not
// through the C library's character type: nothing to switch.
Utf8CtypeScope::Utf8CtypeScope() = default;
Utf8CtypeScope::~Utf8CtypeScope() = default;

void useUserLocaleWithUtf8Ctype() {
    std::setlocale(LC_ALL, "");
    // The console shows UTF-8, and what is printed goes out byte for byte
    // (no LF to CR LF), as on other systems.
    ::SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    // argv holds the arguments in the ANSI code page, which cannot hold every
    // Japanese name; the UTF-16 command line can.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (!wide) {
        args.assign(argv, argv + argc);
        return args;
    }
    for (int i = 0; i < count; ++i)
        args.push_back(utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

// ---------------------------------------------------------------- Environment

std::optional<std::string> environmentVariable(const char* name) {
    const std::wstring wideName = wideFromUtf8(name);
    const DWORD n = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (n == 0)
        return std::nullopt;
    std::wstring value(n, L'\0');
    const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), n);
    value.resize(got);
    return utf8FromWide(value);
}

fs::path userDataFolder() {
    auto folder = environmentVariable("LOCALAPPDATA");
    if (!folder || folder->empty())
        folder = environmentVariable("APPDATA");
    if (!folder || folder->empty())
        return fs::current_path();
    return fs::path(wideFromUtf8(*folder));
}

fs::path executablePath() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0)
            return {};
        if (n < name.size()) {
            name.resize(n);
            return fs::path(name);
        }
        name.resize(name.size() * 2);
    }
}

// ---------------------------------------------------------------- Time

std::tm localTime(std::time_t moment) {
    std::tm local{};
    ::localtime_s(&local, &moment);
    return local;
}

// ---------------------------------------------------------------- Stop requests

namespace {

// Ctrl+C, Ctrl+Break and the console's closing arrive on a thread of their
// own; everything the handler touches is lock-free.
std::atomic<bool> gStopHandlersInstalled{false};
std::atomic<bool> gEndOnSecondStop{false};
std::atomic<int> gStopRequests{0};
std::atomic<int> gStopsTaken{0};
std::atomic<bool> gStopNotedElsewhere{false};

constexpr int kTemporarySlots = 64;
std::atomic<int> gTemporaryState[kTemporarySlots]; // 0 free, 1 busy, 2 noted
std::wstring gTemporaryPath[kTemporarySlots];

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    const bool again = gStopRequests.fetch_add(1) > 0;
    if (again && gEndOnSecondStop.load()) {
        for (int i = 0; i < kTemporarySlots; ++i)
            if (gTemporaryState[i].load() == 2)
                ::DeleteFileW(gTemporaryPath[i].c_str());
        ::ExitProcess(130);
    }
    return TRUE;
}

} // namespace

void installStopHandlers(SecondStop second) {
    gEndOnSecondStop = second == SecondStop::EndAtOnce;
    if (!gStopHandlersInstalled.exchange(true))
        ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

// No library here takes the console's events away.
void reclaimStopSignals() {}

bool requestStop() {
    if (!gStopHandlersInstalled)
        return false;
    gStopNotedElsewhere = true;
    return true;
}

bool stopRequested() {
    return gStopRequests > 0 || gStopNotedElsewhere;
}

// No descriptor to watch: the desktop program, the only watcher, is built for
// POSIX systems here.
std::intptr_t stopNotifier() {
    return -1;
}

int takeStopRequests() {
    const int seen = gStopRequests.load();
    return seen - gStopsTaken.exchange(seen);
}

int noteTemporary(const fs::path& path) {
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = 0;
        if (gTemporaryState[i].compare_exchange_strong(expected, 1)) {
            gTemporaryPath[i] = path.native();
            gTemporaryState[i] = 2;
            return i;
        }
    }
    return -1;
}

void forgetTemporary(int ticket) {
    if (ticket < 0 || ticket >= kTemporarySlots)
        return;
    gTemporaryState[ticket] = 1;
    gTemporaryPath[ticket].clear();
    gTemporaryState[ticket] = 0;
}

// ---------------------------------------------------------------- Cryptography

namespace {

struct AlgorithmCloser {
    void operator()(BCRYPT_ALG_HANDLE h) const { ::BCryptCloseAlgorithmProvider(h, 0); }
};
struct KeyDestroyer {
    void operator()(BCRYPT_KEY_HANDLE h) const { ::BCryptDestroyKey(h); }
};

} // namespace

Status aes256Ecb(bool encrypt, const unsigned char (&key)[32], std::string_view in,
                 std::string& out) {
    const Error unavailable{ErrorKind::Library, "CNG: AES-256-ECB"};
    BCRYPT_ALG_HANDLE alg = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&alg, BCRYPT_AES_ALGORITHM, nullptr, 0)))
        return unavailable;
    std::unique_ptr<void, AlgorithmCloser> algorithm(alg);
    if (!BCRYPT_SUCCESS(::BCryptSetProperty(
            alg, BCRYPT_CHAINING_MODE,
            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_ECB)),
            sizeof(BCRYPT_CHAIN_MODE_ECB), 0)))
        return unavailable;
    BCRYPT_KEY_HANDLE k = nullptr;
    // The key object is allocated and wiped by CNG itself.
    if (!BCRYPT_SUCCESS(::BCryptGenerateSymmetricKey(alg, &k, nullptr, 0, const_cast<PUCHAR>(key),
                                                     sizeof key, 0)))
        return unavailable;
    std::unique_ptr<void, KeyDestroyer> keyHandle(k);
    out.assign(in.size(), '\0');
    if (in.empty())
        return okStatus();
    ULONG n = 0;
    auto* input = reinterpret_cast<PUCHAR>(const_cast<char*>(in.data()));
    auto* output = reinterpret_cast<PUCHAR>(out.data());
    const NTSTATUS status =
        encrypt ? ::BCryptEncrypt(k, input, static_cast<ULONG>(in.size()), nullptr, nullptr, 0,
                                  output, static_cast<ULONG>(out.size()), &n, 0)
                : ::BCryptDecrypt(k, input, static_cast<ULONG>(in.size()), nullptr, nullptr, 0,
                                  output, static_cast<ULONG>(out.size()), &n, 0);
    if (!BCRYPT_SUCCESS(status) || n != in.size()) {
        wipe(out.data(), out.size());
        out.clear();
        return unavailable;
    }
    return okStatus();
}

void wipe(void* data, std::size_t size) {
    if (size)
        ::SecureZeroMemory(data, size);
}

} // namespace velmar::data::platform
