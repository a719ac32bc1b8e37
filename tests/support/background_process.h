#pragma once
// A program (velmar-cli) run in the background by a test that stops or kills
// it: started with its output in files, watched through /proc for the moment
// to send a signal, and waited for.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace velmar::testing {

class BackgroundProcess {
  public:
    // Starts `program` with `args`; stdout and stderr go to the two files.
    BackgroundProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& out, const std::filesystem::path& err) {
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, all[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundProcess() {
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            (void)wait();
        }
    }
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits until the process has a handler for `signal` (SigCgt of its
    // status); false when it ended or the limit passed first.
    bool waitUntilCatching(int signal) {
        return waitFor([&] {
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigCgt:", 0) == 0)
                    return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
            return false;
        });
    }

    // Waits until the process has a file open whose path contains `part`.
    bool waitUntilOpen(std::string_view part) {
        return waitFor([&] {
            std::error_code ec;
            const std::filesystem::path fds = "/proc/" + std::to_string(pid_) + "/fd";
            for (const auto& fd : std::filesystem::directory_iterator(fds, ec)) {
                const std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
                if (!ec && target.string().find(part) != std::string::npos)
                    return true;
            }
            return false;
        });
    }

    // Waits until `condition` holds while the process runs.
    template <class Condition> bool waitFor(Condition condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < limit) {
            if (condition())
                return true;
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                waited_ = true;
                status_ = decoded(status);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    void signal(int signal) const { ::kill(pid_, signal); }

    // The exit status, or 128 + the signal that ended the process.
    int wait() {
        if (!waited_) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            waited_ = true;
            status_ = decoded(status);
        }
        return status_;
    }

  private:
    static int decoded(int status) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid_ = -1;
    bool waited_ = false;
    int status_ = -1;
};

// Temporary files of the program's atomic writes left anywhere under `root`.
inline std::vector<std::filesystem::path> leftoverTemporaries(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(".velmar-", 0) == 0)
            found.push_back(it->path());
    }
    return found;
}

} // namespace velmar::testing
