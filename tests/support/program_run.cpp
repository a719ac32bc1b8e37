/*
 * Starts a program with posix_spawn, with its standard input, output and error wired to three
 * pipes, then feeds the input and collects both outputs in a single poll loop until both output
 * pipes reach end-of-file, and finally waits for the exit status. builtProgram finds a program
 * either through VELMAR_BIN_DIR or in the folder of the running test binary, and runCli joins the
 * two. The child's environment is the test's own, with the RunOptions changes applied in order. If
 * a pipe cannot be made or the spawn fails, the reason goes into err and exitCode stays -1.
 */
#include "support/program_run.h"

#include "data/utf8_path.h"

#include <cstdlib>
#include <string_view>

#if defined(_WIN32)
#error "runProgram has no Windows branch yet (CreateProcessW with pipes goes here)"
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
    if (const char* bin = std::getenv("VELMAR_BIN_DIR"))
        return fs::path(bin) / name;
#if defined(_WIN32)
    return fs::path(name);
#else
    // /proc/self/exe links to the running test binary, so its folder is where sibling programs
    // built with it are looked for.
    return fs::read_symlink("/proc/self/exe").parent_path() / name;
#endif
}

ProgramRun runCli(const std::vector<std::string>& args, const RunOptions& options) {
    return runProgram(builtProgram("velmar-cli"), args, options);
}

#if !defined(_WIN32)

namespace {

// "NAME=value" entries of the test's environment with the changes applied.
std::vector<std::string> environmentWith(const RunOptions& options) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    for (const auto& [name, value] : options.environment) {
        const std::string prefix = name + "=";
        // Every entry for the name is dropped before the new one is added, so a later change to a
        // name replaces an earlier one and an unset leaves none. The prefix includes "=", so
        // unsetting "PATH" leaves "PATHEXT" alone.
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
    // execve-style lists end with a null pointer. The pointers stay valid only while `texts` is
    // neither resized nor destroyed.
    p.push_back(nullptr);
    return p;
}

// A pipe whose ends are not inherited (the child gets its own copies on 0, 1, 2).
struct Pipe {
    int fd[2] = {-1, -1};
    // dup2 onto 0, 1 and 2 clears close-on-exec on the copies, so the child keeps those three
    // copies and none of the original ends.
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
    // The parent must drop the child's ends right away. While it still holds a write end of out or
    // err, its read end never sees end-of-file and the loop never ends.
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
    // With no input, closing at once gives the child end-of-file on its first read. Otherwise
    // writes are non-blocking, so a full pipe returns a short count instead of stalling the loop
    // while the child's output backs up.
    if (pending.empty())
        in.close(1);
    else
        ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        // poll skips entries whose fd is negative, so a closed pipe drops out without the array
        // being rebuilt.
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
            // Because SIGPIPE is ignored, a child that closed its input makes the write fail with
            // EPIPE. That closes the write end just as finishing the input does.
            if (pending.empty() || (n < 0 && errno != EAGAIN && errno != EINTR))
                in.close(1);
        }
    }
    // The loop can end with input still pending, when both outputs closed first or poll failed.
    // Closing here avoids a waitpid on a child that is still reading.
    in.close(1);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, such as a crash, reports -1, the same value as one that never
    // started.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#endif

} // namespace velmar::testing
