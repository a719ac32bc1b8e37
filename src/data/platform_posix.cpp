// The platform seam on Linux and the other POSIX systems.

#include "data/platform.h"

#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <memory>
#include <openssl/evp.h>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar::data::platform {

namespace fs = std::filesystem;

namespace {

// Wraps an errno value as an Io error that carries only strerror's text.
Error systemError(int code) {
    return Error{ErrorKind::Io, std::strerror(code)};
}

// Must be called right after the failing call, before anything else can change errno.
Error lastError() {
    return systemError(errno);
}

int fdOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// open is retried while a signal interrupts it. O_CLOEXEC keeps the descriptor out of programs
// started later. 0644 applies only when O_CREAT creates the file, and the umask still narrows it.
Result<File> openFile(const fs::path& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return lastError();
    return File::adopt(fd);
}

} // namespace

// ---------------------------------------------------------------- File

File File::adopt(std::intptr_t handle) {
    // The returned File owns the handle and closes it when destroyed.
    File f;
    f.handle_ = handle;
    return f;
}

File::~File() {
    if (isOpen())
        ::close(fdOf(handle_));
}

// The source is left closed, so only one File ever closes the descriptor.
File::File(File&& other) noexcept : handle_(other.handle_) {
    other.handle_ = kNone;
}

File& File::operator=(File&& other) noexcept {
    // Assigning a File to itself does nothing; otherwise the current descriptor is closed before
    // the other's is taken over.
    if (this != &other) {
        if (isOpen())
            ::close(fdOf(handle_));
        handle_ = other.handle_;
        other.handle_ = kNone;
    }
    return *this;
}

Status File::write(std::string_view bytes) {
    // write may store fewer bytes than asked for, so the loop carries on from where it stopped. It
    // also retries after EINTR.
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fdOf(handle_), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        done += static_cast<std::size_t>(n);
    }
    return okStatus();
}

Result<std::size_t> File::read(char* buffer, std::size_t size) {
    for (;;) {
        // Only EINTR is retried; a short read is returned as it is, so callers loop until they get
        // 0.
        ssize_t n = ::read(fdOf(handle_), buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            return lastError();
    }
}

Status File::sync() {
    if (::fsync(fdOf(handle_)) != 0)
        return lastError();
    return okStatus();
}

// handle_ is cleared before close, so the destructor never closes the descriptor a second time,
// even when close fails.
Status File::close() {
    if (!isOpen())
        return okStatus();
    const int fd = fdOf(handle_);
    handle_ = kNone;
    if (::close(fd) != 0)
        return lastError();
    return okStatus();
}

Result<File> openForReading(const fs::path& path) {
    return openFile(path, O_RDONLY);
}

Result<File> createNewFile(const fs::path& path) {
    // O_EXCL makes the call fail when the path already exists.
    return openFile(path, O_WRONLY | O_CREAT | O_EXCL);
}

Result<File> openForAppend(const fs::path& path) {
    return openFile(path, O_WRONLY | O_CREAT | O_APPEND);
}

// ---------------------------------------------------------------- Folders

Status replaceFile(const fs::path& from, const fs::path& to) {
    // Across file systems rename fails (EXDEV), and that error is returned.
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastError();
    return okStatus();
}

Status syncFolder(const fs::path& folder) {
    // An empty path means the current folder. The folder is opened read-only as a directory
    // because fsync needs a descriptor.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    const int rc = ::fsync(fd);
    // errno is saved before close, which could overwrite it.
    const int err = errno;
    ::close(fd);
    if (rc != 0)
        return systemError(err);
    return okStatus();
}

Result<fs::path> createUniqueFolder(const fs::path& parent, std::string_view prefix) {
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700; it fails rather
    // than reuse an existing name.
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return lastError();
    return fs::path(pattern);
}

// ---------------------------------------------------------------- Mapping

Result<Mapping> mapFile(const fs::path& path) {
    auto file = openFile(path, O_RDONLY);
    if (!file)
        return file.error();
    // The descriptor is closed again once the mapping exists.
    const int fd = fdOf(file->native());
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return lastError();
    // Only regular files are mapped: a folder reports EISDIR and anything else EINVAL.
    if (!S_ISREG(st.st_mode))
        return systemError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    Mapping m;
    // An empty file yields data nullptr and size 0, because mmap refuses a length of 0; unmapFile
    // then does nothing.
    if (st.st_size > 0) {
        // MAP_POPULATE reads the pages in up front; PROT_READ with MAP_PRIVATE gives a view that
        // no write goes through.
        void* p = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ,
                         MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p == MAP_FAILED)
            return lastError();
        m.data = p;
        m.size = static_cast<std::size_t>(st.st_size);
    }
    return m;
}

void unmapFile(const Mapping& mapping) {
    if (mapping.data)
        ::munmap(const_cast<void*>(mapping.data), mapping.size);
}

// ---------------------------------------------------------------- Libraries

Result<void*> openLibrary(const std::string& name) {
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here and not at a
    // later call. RTLD_LOCAL keeps the library's symbols out of other libraries' lookups.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        return handle;
    // dlerror's text is preferred, and the library name is the fallback when it gives none.
    const char* why = ::dlerror();
    return Error{ErrorKind::Library, why ? std::string(why) : name};
}

void* librarySymbol(void* library, const char* name) {
    return library ? ::dlsym(library, name) : nullptr;
}

// ---------------------------------------------------------------- Text

Utf8CtypeScope::Utf8CtypeScope() {
    // The first of these locales that exists is used. When none exists, the scope changes nothing
    // and the destructor has nothing to undo.
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
        locale_t loc = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
        if (loc != static_cast<locale_t>(nullptr)) {
            locale_ = loc;
            // uselocale affects only the calling thread, and previous_ is what the destructor puts
            // back.
            previous_ = ::uselocale(loc);
            return;
        }
    }
}

Utf8CtypeScope::~Utf8CtypeScope() {
    if (locale_) {
        ::uselocale(static_cast<locale_t>(previous_));
        ::freelocale(static_cast<locale_t>(locale_));
    }
}

void useUserLocaleWithUtf8Ctype() {
    std::setlocale(LC_ALL, "");
    // When the user's codeset is not UTF-8, only the character type is switched; messages, numbers
    // and the other categories stay the user's.
    if (std::strcmp(::nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

// ---------------------------------------------------------------- Environment

std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

fs::path userDataFolder() {
    // An empty XDG_DATA_HOME counts as unset.
    if (auto data = environmentVariable("XDG_DATA_HOME"); data && !data->empty())
        return fs::path(*data);
    auto home = environmentVariable("HOME");
    return fs::path(home && !home->empty() ? *home : "/") / ".local" / "share";
}

fs::path executablePath() {
    // Linux names the program's file here; other POSIX systems give none.
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self;
}

// ---------------------------------------------------------------- Time

std::tm localTime(std::time_t moment) {
    // localtime_r fills a tm owned by the caller rather than a shared buffer. If it fails, the
    // zeroed tm is returned.
    std::tm local{};
    ::localtime_r(&moment, &local);
    return local;
}

// ---------------------------------------------------------------- Stop requests

namespace {

// Everything the handler touches is static and lock-free: it may run between
// any two instructions of any thread.
std::atomic<bool> gStopHandlersInstalled{false};
std::atomic<bool> gEndOnSecondStop{false};
std::atomic<int> gStopRequests{0}; // through our handlers
// Noted through a library's hook. It never counts as a second request: the
// library may pass the same signal on to our handler as well.
std::atomic<bool> gStopNotedElsewhere{false};
static_assert(std::atomic<int>::is_always_lock_free);
// stopNotifier() returns the read end [0], and notify() writes to the write end [1]; both are -1
// while no pipe exists.
int gStopPipe[2] = {-1, -1};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Slots of noted temporaries: 0 free, 1 being filled or emptied, 2 noted.
constexpr int kTemporarySlots = 64;
constexpr std::size_t kTemporaryPathMax = 1024;
// Slots are claimed with a compare-exchange, so several threads can note files at once, while the
// handler only reads slots in state 2.
std::atomic<int> gTemporaryState[kTemporarySlots];
char gTemporaryPath[kTemporarySlots][kTemporaryPathMax];

// The pipe is non-blocking, so a write into a full pipe fails instead of blocking; that failure is
// ignored, because an unread byte is already waiting.
void notify() noexcept {
    if (gStopPipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(gStopPipe[1], &byte, 1);
    }
}

void onStopSignal(int) noexcept {
    // errno is saved and restored so the interrupted code does not see a change made by the
    // handler's calls.
    const int savedErrno = errno;
    // fetch_add returns the count before this request, so again is true from the second signal on;
    // requests noted through requestStop are not counted here.
    const bool again = gStopRequests.fetch_add(1) > 0;
    notify();
    if (again && gEndOnSecondStop.load()) {
        // _exit ends the process without running destructors or atexit handlers, so only the noted
        // files are removed. 130 is the usual status for an ending by SIGINT (128 + 2).
        for (int i = 0; i < kTemporarySlots; ++i)
            if (gTemporaryState[i].load() == 2)
                ::unlink(gTemporaryPath[i]);
        ::_exit(130);
    }
    errno = savedErrno;
}

void setStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    // No further signals are blocked while the handler runs.
    sigemptyset(&sa.sa_mask);
    // Interrupted system calls go on; the program looks at stopRequested().
    sa.sa_flags = SA_RESTART;
    for (int s : kStopSignals)
        ::sigaction(s, &sa, nullptr);
}

} // namespace

void installStopHandlers(SecondStop second) {
    // A later call can change the mode; the pipe is made only once and then kept.
    gEndOnSecondStop = second == SecondStop::EndAtOnce;
    // When pipe2 fails, both ends are set to -1, so notify() and takeStopRequests() skip the pipe
    // and stopNotifier() returns -1.
    if (gStopPipe[0] < 0 && ::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gStopPipe[0] = gStopPipe[1] = -1;
    setStopHandlers();
    gStopHandlersInstalled = true;
}

void reclaimStopSignals() {
    if (gStopHandlersInstalled)
        setStopHandlers();
}

bool requestStop() {
    if (!gStopHandlersInstalled)
        return false;
    const int savedErrno = errno;
    // exchange lets only the first such request write to the pipe; later ones find the flag
    // already set.
    if (!gStopNotedElsewhere.exchange(true))
        notify();
    errno = savedErrno;
    return true;
}

bool stopRequested() {
    return gStopRequests > 0 || gStopNotedElsewhere;
}

std::intptr_t stopNotifier() {
    return gStopPipe[0];
}

int takeStopRequests() {
    int count = 0;
    char buffer[64];
    // Reads until the non-blocking pipe is empty. Each byte is one notification, from the handler
    // or from the first requestStop.
    for (ssize_t n; gStopPipe[0] >= 0 && (n = ::read(gStopPipe[0], buffer, sizeof buffer)) > 0;)
        count += static_cast<int>(n);
    return count;
}

int noteTemporary(const fs::path& path) {
    const std::string& text = path.native();
    // A path that would not fit into a slot together with its terminating zero is not noted; for
    // example, 1023 characters fit and 1024 do not.
    if (text.size() >= kTemporaryPathMax)
        return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        int expected = 0;
        // The slot goes from 0 to 1 while the path is copied and then to 2, so the handler never
        // unlinks a half-copied path.
        if (gTemporaryState[i].compare_exchange_strong(expected, 1)) {
            std::memcpy(gTemporaryPath[i], text.c_str(), text.size() + 1);
            gTemporaryState[i] = 2;
            return i;
        }
    }
    // When all 64 slots are taken, -1 is returned and the file is not removed on an ending at
    // once.
    return -1;
}

void forgetTemporary(int ticket) {
    if (ticket < 0 || ticket >= kTemporarySlots)
        return;
    // Passing through state 1 makes the handler skip the slot before the path is cleared; at 0 the
    // slot is free again.
    gTemporaryState[ticket] = 1;
    gTemporaryPath[ticket][0] = '\0';
    gTemporaryState[ticket] = 0;
}

// ---------------------------------------------------------------- Cryptography

namespace {

// libcrypto is opened on first use, as the other libraries are: only the
// password cipher needs it.
struct CryptoApi {
    decltype(&::EVP_CIPHER_CTX_new) ctxNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) ctxFree = nullptr;
    decltype(&::EVP_aes_256_ecb) aes256Ecb = nullptr;
    decltype(&::EVP_CipherInit_ex) init = nullptr;
    decltype(&::EVP_CIPHER_CTX_set_padding) setPadding = nullptr;
    decltype(&::EVP_CipherUpdate) update = nullptr;
    decltype(&::EVP_CipherFinal_ex) final = nullptr;
    bool ready = false;
};

// Stores the symbol's address in fn, cast to its function type, and reports whether it was found.
template <class Fn> bool lookUp(void* library, const char* name, Fn*& fn) {
    fn = reinterpret_cast<Fn*>(librarySymbol(library, name));
    return fn != nullptr;
}

const CryptoApi& cryptoApi() {
    // Only the first library that opens is searched for symbols; if it lacks one, ready stays
    // false and the other name is not tried.
    static const CryptoApi api = [] {
        CryptoApi a;
        for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
            auto library = openLibrary(name);
            if (!library)
                continue;
            void* l = *library;
            a.ready = lookUp(l, "EVP_CIPHER_CTX_new", a.ctxNew) &&
                      lookUp(l, "EVP_CIPHER_CTX_free", a.ctxFree) &&
                      lookUp(l, "EVP_aes_256_ecb", a.aes256Ecb) &&
                      lookUp(l, "EVP_CipherInit_ex", a.init) &&
                      lookUp(l, "EVP_CIPHER_CTX_set_padding", a.setPadding) &&
                      lookUp(l, "EVP_CipherUpdate", a.update) &&
                      lookUp(l, "EVP_CipherFinal_ex", a.final);
            break;
        }
        return a;
    }();
    return api;
}

} // namespace

Status aes256Ecb(bool encrypt, const unsigned char (&key)[32], std::string_view in,
                 std::string& out) {
    const CryptoApi& api = cryptoApi();
    const Error unavailable{ErrorKind::Library, "libcrypto: AES-256-ECB"};
    if (!api.ready)
        return unavailable;
    // Freeing the context also wipes its expanded key.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(api.ctxFree)> ctx(api.ctxNew(), api.ctxFree);
    // ECB takes no IV, so none is passed; a failed context or init reports the cipher as
    // unavailable.
    if (!ctx || api.init(ctx.get(), api.aes256Ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        return unavailable;
    // With padding off, the input must consist of whole 16-byte blocks; otherwise the final call
    // fails and unavailable is returned.
    api.setPadding(ctx.get(), 0);
    // The 16 spare bytes give room for one block more than the input, the most that the update and
    // final calls write together; out is then cut to the length actually written.
    out.assign(in.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n1 = 0, n2 = 0;
    if (api.update(ctx.get(), o, &n1, reinterpret_cast<const unsigned char*>(in.data()),
                   static_cast<int>(in.size())) != 1 ||
        api.final(ctx.get(), o + n1, &n2) != 1) {
        // On failure, the partly written output is zeroed before it is cleared.
        wipe(out.data(), out.size());
        out.clear();
        return unavailable;
    }
    out.resize(static_cast<std::size_t>(n1 + n2));
    return okStatus();
}

void wipe(void* data, std::size_t size) {
    // explicit_bzero is kept by the compiler even when the memory is never read again; a size of 0
    // does nothing.
    if (size)
        ::explicit_bzero(data, size);
}

} // namespace velmar::data::platform
