#pragma once
// A Firebird server of the test's own on the loopback address: the server
// binary run as the firebird user with a lock folder of the test, stopped
// (or killed, and started again) by the test. The fixture skips on machines
// that cannot run it (not root, no server package, no SYSDBA password).

#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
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

inline std::string sysdbaPassword() {
    std::ifstream in(kSysdbaPasswordFile);
    std::string line;
    std::regex re(R"re(^ISC_PASSWORD="?([^"]*)"?\s*$)re");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, re))
            return m[1];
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

// A folder owned by the firebird user for the test's databases, and a server
// listening on 127.0.0.1:3050: the test's own, or a service already there.
class FirebirdServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "the server is started as the firebird user, which needs root";
        if (access(kFirebirdServerBinary, X_OK) != 0)
            GTEST_SKIP() << kFirebirdServerBinary << " is missing (package firebird3.0-server)";
        fbUser = getpwnam("firebird");
        if (!fbUser)
            GTEST_SKIP() << "there is no firebird user";
        password = sysdbaPassword();
        if (password.empty())
            GTEST_SKIP() << "no SYSDBA password in " << kSysdbaPasswordFile;
        lockDir = dir.path() / "lock";
        std::filesystem::create_directories(lockDir);
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        ASSERT_EQ(chown(dir.path().c_str(), fbUser->pw_uid, fbUser->pw_gid), 0);
        ASSERT_EQ(chown(lockDir.c_str(), fbUser->pw_uid, fbUser->pw_gid), 0);
        ownServer = !portAccepts(kFirebirdPort);
        if (ownServer)
            if (std::string why = startServer(); !why.empty())
                GTEST_SKIP() << "the Firebird server could not be started: " << why;
    }

    std::string startServer() { return server.start(lockDir, dir.path() / "server.log"); }

    // "localhost:/abs/path" of a database in the test's folder.
    std::string location(const std::string& name) const {
        return "localhost:" + (dir.path() / name).string();
    }

    TempDir dir{"velmar-history-server"};
    std::filesystem::path lockDir;
    passwd* fbUser = nullptr;
    std::string password;
    bool ownServer = false;
    FirebirdServer server;
};

} // namespace velmar::testing
