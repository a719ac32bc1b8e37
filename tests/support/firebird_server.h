#pragma once
// A Firebird server of the caller's own on the loopback address: the server
// binary run as the firebird user with a lock folder of the caller, stopped
// (or killed, and started again) at will. Needs root and the server package.

#include "support/files.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace velmar::testing {

inline constexpr const char* kFirebirdServerBinary = "/usr/sbin/firebird";
inline constexpr const char* kSysdbaPasswordFile = "/etc/firebird/3.0/SYSDBA.password";
inline constexpr int kFirebirdPort = 3050;

inline bool portAccepts(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// The line ISC_PASSWORD=secret of the server's password file (the value may
// be quoted).
inline std::string sysdbaPassword() {
    std::ifstream in(kSysdbaPasswordFile);
    const std::string_view key = "ISC_PASSWORD=";
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

// The server process, stopped when the guard goes.
class FirebirdServer {
  public:
    // Empty when started; otherwise why it could not be.
    std::string start(const std::filesystem::path& lockDir, const std::filesystem::path& log) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("FIREBIRD_LOCK=", 0) != 0)
                env.emplace_back(*e);
        env.push_back("FIREBIRD_LOCK=" + lockDir.string());
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        std::vector<std::string> args = {"setpriv", "--reuid=firebird", "--regid=firebird",
                                         "--init-groups", kFirebirdServerBinary};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        int rc = posix_spawnp(&pid_, "setpriv", &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            pid_ = -1;
            return "setpriv could not be run";
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return "the server ended at once: " + readBytes(log);
            }
            if (portAccepts(kFirebirdPort))
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "the server did not listen on 127.0.0.1:3050 within 15 s: " + readBytes(log);
    }

    // Ends the server at once, as a crash or a pulled plug would.
    void kill() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    ~FirebirdServer() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill();
    }

  private:
    pid_t pid_ = -1;
};

} // namespace velmar::testing
