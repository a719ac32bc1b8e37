// The Velmar home: which folder it is, and where its files lie.

#include "data/home.h"
#include "data/race_texts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velmar::data {
namespace {

namespace fs = std::filesystem;

// Sets (or with none, unsets) an environment variable for one scope.
class EnvScope {
  public:
    EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Home, ResolvedFromOptionEnvironmentOrUserDataFolder) {
    const fs::path cwd = fs::current_path();
    struct Case {
        const char* what;
        std::string option;
        std::optional<std::string> velmarHome, xdgDataHome, home;
        fs::path expected;
    };
    const std::vector<Case> cases = {
        {"option wins", "/srv/v", "/env/v", "/xdg", "/home/u", "/srv/v"},
        {"relative option made absolute", "rel/v", "/env/v", {}, "/home/u", cwd / "rel/v"},
        {"Japanese option", "/data/競馬", {}, {}, "/home/u", "/data/競馬"},
        {"VELMAR_HOME", "", "/env/v", "/xdg", "/home/u", "/env/v"},
        {"relative VELMAR_HOME made absolute", "", "env/v", {}, "/home/u", cwd / "env/v"},
        {"empty VELMAR_HOME is not set", "", "", "/xdg", "/home/u", "/xdg/velmar"},
        {"XDG_DATA_HOME", "", {}, "/xdg", "/home/u", "/xdg/velmar"},
        {"empty XDG_DATA_HOME is not set", "", {}, "", "/home/u", "/home/u/.local/share/velmar"},
        {"HOME", "", {}, {}, "/home/u", "/home/u/.local/share/velmar"},
        {"no HOME: the root", "", {}, {}, {}, "/.local/share/velmar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvScope velmarHome("VELMAR_HOME", c.velmarHome);
        EnvScope xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvScope home("HOME", c.home);
        EXPECT_EQ(resolveHome(c.option), c.expected);
    }
}

TEST(Home, FoldersAndFiles) {
    const fs::path h = "/home/u/velmar";
    RaceTexts texts;
    texts.raceDateText = "2006/12/24(日)";
    EXPECT_EQ(homeFile(h, kRaceFileName), h / "cnx_den1.vd2");
    EXPECT_EQ(gapFolder(h), h / "Gap");
    EXPECT_EQ(userOddsFolder(h), h / "UserOdds");
    EXPECT_EQ(userOddsFile(h, texts), h / "UserOdds" / "20061224.ods");
    EXPECT_EQ(dataFolder(h), h / "Data");
    EXPECT_EQ(standardDataFile(h, "05S1600.dat"), h / "Data" / "05S1600.dat");
    EXPECT_EQ(historyDatabasePath(h), h / "Data" / "QV.FDB");
    EXPECT_EQ(downloadFolder(h), h / "CNX");
    EXPECT_EQ(catalogueFile(h), h / "settei.txt");
    EXPECT_EQ(purchaseLogFile(h), h / "kakin.log");
}

} // namespace
} // namespace velmar::data
