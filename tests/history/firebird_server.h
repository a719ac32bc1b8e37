#pragma once
// The fixture of the tests that use a Firebird server on the loopback
// address (see support/firebird_server.h). It skips on machines that cannot
// run one (not root, no server package, no SYSDBA password).

#include "support/firebird_server.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmar::testing {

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
