// The Velmar home: which folder it is, and where its files lie.

#include "data/home.h"
#include "data/platform.h"
#include "data/race_texts.h"
#include "data/utf8_path.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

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
    // The current value is saved before anything is set, so that the destructor can put it back.
    EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
        old_ = platform::environmentVariable(name);
        set(value);
    }
    // Restores the saved value, or unsets the variable if it was absent, so that later cases and
    // tests see the environment as it was.
    ~EnvScope() { set(old_); }
    // Copying is deleted so that only one object restores a given variable; two copies would each
    // write it back.
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

  private:
    // An empty optional unsets the variable, while an empty string sets it to empty; the cases use
    // both to tell an empty variable from a missing one.
    void set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // The variable as the system keeps it (UTF-16), where the program reads it.
        const std::wstring name = pathFromUtf8(name_).wstring();
        ::SetEnvironmentVariableW(name.c_str(),
                                  value ? pathFromUtf8(*value).wstring().c_str() : nullptr);
#else
        // setenv is called with overwrite set to 1, so an existing value is replaced.
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
#endif
    }

    // Only the pointer is kept, so the name must outlive the scope; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable did not exist, so that restoring unsets it.
    std::optional<std::string> old_;
};

// The option, then VELMAR_HOME, then "velmar" in the user's data folder
// (XDG_DATA_HOME or HOME on POSIX systems, LOCALAPPDATA or APPDATA on Windows).
TEST(Home, ResolvedFromOptionEnvironmentOrUserDataFolder) {
    // Read once before the loop; a relative expectation is joined to it, so "rel/v" must resolve
    // to the current folder followed by "rel/v".
    const fs::path cwd = fs::current_path();
    struct Case {
        const char* what;
        std::string option;
        std::optional<std::string> velmarHome, dataHome, home;
        std::string expected; // UTF-8; relative: below the current folder
    };
#ifdef _WIN32
    // The two fallback variables differ by platform, but both fill the dataHome and home fields of
    // the same cases.
    const char* dataVariable = "LOCALAPPDATA";
    const char* homeVariable = "APPDATA";
    const std::vector<Case> cases = {
        {"option wins", "C:\\srv\\v", "C:\\env\\v", "C:\\local", "C:\\roaming", "C:\\srv\\v"},
        {"relative option made absolute", "rel\\v", "C:\\env\\v", {}, {}, "rel\\v"},
        {"Japanese option", "C:\\data\\競馬", {}, {}, {}, "C:\\data\\競馬"},
        {"VELMAR_HOME", "", "C:\\env\\v", "C:\\local", {}, "C:\\env\\v"},
        {"relative VELMAR_HOME made absolute", "", "env\\v", {}, {}, "env\\v"},
        {"empty VELMAR_HOME is not set", "", "", "C:\\local", {}, "C:\\local\\velmar"},
        {"LOCALAPPDATA", "", {}, "C:\\local", "C:\\roaming", "C:\\local\\velmar"},
        {"Japanese LOCALAPPDATA",
         "",
         {},
         "C:\\Users\\競馬\\AppData\\Local",
         {},
         "C:\\Users\\競馬\\AppData\\Local\\velmar"},
        {"no LOCALAPPDATA: APPDATA", "", {}, {}, "C:\\roaming", "C:\\roaming\\velmar"},
    };
#else
    // The order on POSIX is XDG_DATA_HOME, then HOME with ".local/share" appended, and the root if
    // neither is set.
    const char* dataVariable = "XDG_DATA_HOME";
    const char* homeVariable = "HOME";
    const std::vector<Case> cases = {
        {"option wins", "/srv/v", "/env/v", "/xdg", "/home/u", "/srv/v"},
        {"relative option made absolute", "rel/v", "/env/v", {}, "/home/u", "rel/v"},
        {"Japanese option", "/data/競馬", {}, {}, "/home/u", "/data/競馬"},
        {"VELMAR_HOME", "", "/env/v", "/xdg", "/home/u", "/env/v"},
        {"relative VELMAR_HOME made absolute", "", "env/v", {}, "/home/u", "env/v"},
        {"empty VELMAR_HOME is not set", "", "", "/xdg", "/home/u", "/xdg/velmar"},
        {"XDG_DATA_HOME", "", {}, "/xdg", "/home/u", "/xdg/velmar"},
        {"empty XDG_DATA_HOME is not set", "", {}, "", "/home/u", "/home/u/.local/share/velmar"},
        {"HOME", "", {}, {}, "/home/u", "/home/u/.local/share/velmar"},
        {"Japanese HOME", "", {}, {}, "/home/競馬", "/home/競馬/.local/share/velmar"},
        {"no HOME: the root", "", {}, {}, {}, "/.local/share/velmar"},
    };
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three variables are set or unset in every case, so nothing leaks in from the machine
        // or from the case before; the scopes end at the close of each loop pass, in reverse
        // order.
        EnvScope velmarHome("VELMAR_HOME", c.velmarHome);
        EnvScope data(dataVariable, c.dataHome);
        EnvScope home(homeVariable, c.home);
        // The expectation goes through pathFromUtf8 so that Japanese folder names compare
        // correctly, including on Windows, where paths are UTF-16.
        const fs::path expected = pathFromUtf8(c.expected);
        EXPECT_EQ(resolveHome(c.option), expected.is_absolute() ? expected : cwd / expected);
    }
}

TEST(Home, FoldersAndFiles) {
    const fs::path h = "/home/u/velmar";
    RaceTexts texts;
    texts.raceDateText = "2006/12/24(日)";
    EXPECT_EQ(homeFile(h, kRaceFileName), h / "cnx_den1.vd2");
    EXPECT_EQ(gapFolder(h), h / "Gap");
    EXPECT_EQ(userOddsFolder(h), h / "UserOdds");
    // The file name comes from raceDateText, with the slashes and the weekday suffix left out.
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
