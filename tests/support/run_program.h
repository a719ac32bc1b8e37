#pragma once
// Runs one of the built programs with arguments (UTF-8) and collects its exit
// status, standard output and standard error, without a shell in between: no
// quoting to get wrong, and the same on Windows as on POSIX systems. The
// output goes through files in a scratch folder, so a talkative program cannot
// block on a full pipe.

#include "data/utf8_path.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace velmar::testing {

struct ProgramRun {
    int status = -1; // the exit status; -1 when the program could not start or did not exit
    std::string out;
    std::string err;
};

// The folder of the built programs: VELMAR_BIN_DIR (set by CTest), else the
// test's own folder.
inline std::filesystem::path programFolder() {
    if (const char* dir = std::getenv("VELMAR_BIN_DIR"))
        return data::pathFromUtf8(dir);
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(std::wstring(self, n)).parent_path();
#else
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
#endif
}

// A built program by its name without extension ("velmar-cli").
inline std::filesystem::path builtProgram(const std::string& name) {
#ifdef _WIN32
    return programFolder() / (name + ".exe");
#else
    return programFolder() / name;
#endif
}

namespace detail {

inline std::string slurpFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

#ifdef _WIN32
// One argument quoted as the C runtime splits a command line again.
inline void appendQuoted(std::wstring& line, const std::wstring& arg) {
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

inline HANDLE inheritableFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}
#endif

} // namespace detail

// Runs `program` with `args`; its output is kept in `scratch` (which must
// exist) while it runs.
inline ProgramRun runProgram(const std::filesystem::path& program,
                             const std::vector<std::string>& args,
                             const std::filesystem::path& scratch) {
    const std::filesystem::path outFile = scratch / "program-stdout.txt";
    const std::filesystem::path errFile = scratch / "program-stderr.txt";
    ProgramRun run;
#ifdef _WIN32
    std::wstring line;
    detail::appendQuoted(line, program.wstring());
    for (const std::string& a : args) {
        line += L' ';
        detail::appendQuoted(line, data::pathFromUtf8(a).wstring());
    }
    HANDLE in = detail::inheritableFile(L"NUL", GENERIC_READ, OPEN_EXISTING);
    HANDLE out = detail::inheritableFile(outFile, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = detail::inheritableFile(errFile, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &si, &pi);
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    if (started) {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(pi.hProcess, &code))
            run.status = static_cast<int>(code);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
#else
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    ::posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0644);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
#endif
    run.out = detail::slurpFile(outFile);
    run.err = detail::slurpFile(errFile);
    std::error_code ec;
    std::filesystem::remove(outFile, ec);
    std::filesystem::remove(errFile, ec);
    return run;
}

} // namespace velmar::testing
