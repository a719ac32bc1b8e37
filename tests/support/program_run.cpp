#include "support/program_run.h"

#include "data/utf8_path.h"

#include <cstdlib>
#include <string_view>

#if defined(_WIN32)
#include "data/platform.h"

#include <cwchar>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace velmar::testing {

namespace fs = std::filesystem;

std::string argOf(const fs::path& path) {
    return data::utf8Of(path);
}

fs::path builtProgram(const std::string& name) {
    if (const char* bin = std::getenv("VELMAR_BIN_DIR")) {
#if defined(_WIN32)
        return data::pathFromUtf8(bin) / (name + ".exe");
#else
        return fs::path(bin) / name;
#endif
    }
#if defined(_WIN32)
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(std::wstring(self, n)).parent_path() / (name + ".exe");
#else
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
#endif
}

ProgramRun runCli(const std::vector<std::string>& args, const RunOptions& options) {
    return runProgram(builtProgram("velmar-cli"), args, options);
}

#if defined(_WIN32)

namespace {

// One argument quoted as the C runtime splits a command line again.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += arg;
        return;
    }
    line += L'"';
    for (auto it = arg.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != arg.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == arg.end()) {
            line.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"')
            line.append(backslashes * 2 + 1, L'\\');
        else
            line.append(backslashes, L'\\');
        line += *it;
    }
    line += L'"';
}

// The test's environment with the changes applied, as a block for
// CreateProcessW (names compared without case, as Windows does).
std::wstring environmentBlock(const RunOptions& options) {
    std::map<std::wstring, std::wstring> vars;
    auto upper = [](std::wstring t) {
        for (auto& c : t)
            c = static_cast<wchar_t>(::towupper(c));
        return t;
    };
    std::map<std::wstring, std::wstring> names; // upper-case name -> name as written
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e; e += std::wcslen(e) + 1) {
            const std::wstring entry(e);
            const auto eq = entry.find(L'=', 1); // "=C:=C:\\..." entries start with '='
            if (eq == std::wstring::npos)
                continue;
            const std::wstring name = entry.substr(0, eq);
            names[upper(name)] = name;
            vars[upper(name)] = entry.substr(eq + 1);
        }
        ::FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : options.environment) {
        const std::wstring wide = data::pathFromUtf8(name).wstring();
        if (value) {
            names[upper(wide)] = wide;
            vars[upper(wide)] = data::pathFromUtf8(*value).wstring();
        } else {
            names.erase(upper(wide));
            vars.erase(upper(wide));
        }
    }
    std::wstring out;
    for (const auto& [key, value] : vars)
        out += names[key] + L"=" + value + L'\0';
    out += L'\0';
    return out;
}

HANDLE inheritableFile(const fs::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string wholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// The three standard streams go through files in a scratch folder: no pipes
// to drain, so a talkative program never blocks.
ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
    ProgramRun run;
    auto scratch = data::platform::createUniqueFolder(fs::temp_directory_path(), "velmar-run-");
    if (!scratch) {
        run.err = "cannot create a scratch folder: " + scratch.error().message;
        return run;
    }
    const fs::path inFile = *scratch / "stdin";
    const fs::path outFile = *scratch / "stdout";
    const fs::path errFile = *scratch / "stderr";
    {
        std::ofstream in(inFile, std::ios::binary);
        in.write(options.input.data(), static_cast<std::streamsize>(options.input.size()));
    }
    std::wstring line;
    appendQuoted(line, program.wstring());
    for (const std::string& a : args) {
        line += L' ';
        appendQuoted(line, data::pathFromUtf8(a).wstring());
    }
    std::wstring env = environmentBlock(options);
    HANDLE in = inheritableFile(inFile, GENERIC_READ, OPEN_EXISTING);
    HANDLE out = inheritableFile(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritableFile(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &si, &pi);
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (started) {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(pi.hProcess, &code))
            run.exitCode = static_cast<int>(code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        run.out = wholeFile(outFile);
        run.err = wholeFile(errFile);
    } else {
        run.err = "cannot start " + data::utf8Of(program) + " (error " +
                  std::to_string(::GetLastError()) + ")";
    }
    std::error_code ec;
    fs::remove_all(*scratch, ec);
    return run;
}

#else

namespace {

// "NAME=value" entries of the test's environment with the changes applied.
std::vector<std::string> environmentWith(const RunOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& [name, value] : options.environment) {
        const std::string prefix = name + "=";
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        if (value)
            env.push_back(prefix + *value);
    }
    return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (auto& t : texts)
        p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// A pipe whose ends are not inherited (the child gets its own copies on 0, 1, 2).
struct Pipe {
    int fd[2] = {-1, -1};
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void close(int end) {
        if (fd[end] >= 0)
            ::close(fd[end]);
        fd[end] = -1;
    }
    ~Pipe() {
        close(0);
        close(1);
    }
};

} // namespace

ProgramRun runProgram(const fs::path& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
    ProgramRun run;
    // A program that ends before reading all of its input must not end the test.
    std::signal(SIGPIPE, SIG_IGN);

    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        run.err = std::string("pipe: ") + std::strerror(errno);
        return run;
    }
    std::vector<std::string> argTexts = {program.string()};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = environmentWith(options);
    std::vector<char*> argv = pointersTo(argTexts);
    std::vector<char*> envp = pointersTo(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    pid_t pid = -1;
    const int spawned =
        ::posix_spawn(&pid, argTexts[0].c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    in.close(0);
    out.close(1);
    err.close(1);
    if (spawned != 0) {
        run.err = "cannot start " + program.string() + ": " + std::strerror(spawned);
        return run;
    }

    // Feed the input and drain both outputs together, so that a program
    // writing much to one stream never waits for the other.
    std::string_view pending = options.input;
    if (pending.empty())
        in.close(1);
    else
        ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            Pipe& p = i == 0 ? out : err;
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[8192];
            const ssize_t n = ::read(p.fd[0], buf, sizeof buf);
            if (n > 0)
                (i == 0 ? run.out : run.err).append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                p.close(0);
        }
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = ::write(in.fd[1], pending.data(), pending.size());
            if (n > 0)
                pending.remove_prefix(static_cast<size_t>(n));
            if (pending.empty() || (n < 0 && errno != EAGAIN && errno != EINTR))
                in.close(1);
        }
    }
    in.close(1);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#endif

} // namespace velmar::testing
