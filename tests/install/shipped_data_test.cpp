// The data an installed program brings: where it is found beside the program,
// and how a new home receives the standard data.

#include "data/shipped_data.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmar::data {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A prefix as the install lays it out: bin/velmar-cli and share/velmar/.
struct InstalledPrefix {
    TempDir dir{"velmar-prefix"};
    fs::path program() const { return dir.path() / "bin" / "velmar-cli"; }
    fs::path shipped() const { return dir.path() / "share" / "velmar"; }
};

TEST(ShippedData, IsFoundBesideTheProgramOnlyWhenItsDataFolderIsThere) {
    InstalledPrefix prefix;
    prefix.dir.write("bin/velmar-cli", "program");
    EXPECT_EQ(shippedDataFolder(prefix.program()), std::nullopt) << "no share/velmar yet";
    fs::create_directories(prefix.shipped());
    EXPECT_EQ(shippedDataFolder(prefix.program()), std::nullopt) << "share/velmar without Data";
    prefix.dir.write("share/velmar/Data/01S1200.dat", "x");
    EXPECT_EQ(shippedDataFolder(prefix.program()), prefix.shipped());
    EXPECT_EQ(sampleArchive(prefix.shipped()), prefix.shipped() / "samples" / "hz261213.lzh");
    EXPECT_EQ(shippedDataFolder(fs::path()), std::nullopt);
}

TEST(ShippedData, TheRunningTestProgramHasNone) {
    // A program in a build tree finds nothing: it must not mistake the build
    // tree for an install.
    EXPECT_EQ(shippedDataFolder(), std::nullopt);
}

TEST(ShippedData, ANewHomeGetsACopyOfEveryStandardDataFile) {
    InstalledPrefix prefix;
    prefix.dir.write("share/velmar/Data/01S1200.dat", std::string("\x12\x34\r\n", 4));
    prefix.dir.write("share/velmar/Data/05D2400.dat", "second");
    prefix.dir.write("share/velmar/Data/README", "not standard data");
    fs::create_directories(prefix.shipped() / "Data" / "sub.dat");
    // Installed files are read-only; the home's copies must stay the user's.
    fs::permissions(prefix.shipped() / "Data" / "05D2400.dat", fs::perms::owner_read);

    TempDir user("velmar-user");
    const fs::path home = user.path() / "new home";
    auto given = giveNewHomeStandardData(home, prefix.shipped());
    ASSERT_TRUE(given) << given.error().message;
    EXPECT_EQ(*given, 2);
    EXPECT_EQ(testing::namesIn(home / "Data"),
              (std::vector<std::string>{"01S1200.dat", "05D2400.dat"}));
    EXPECT_EQ(testing::readBytes(home / "Data" / "01S1200.dat"), std::string("\x12\x34\r\n", 4));
    EXPECT_EQ(testing::readBytes(home / "Data" / "05D2400.dat"), "second");
    EXPECT_NE(fs::status(home / "Data" / "05D2400.dat").permissions() & fs::perms::owner_write,
              fs::perms::none);
    // Only the Data folder: no staging folder is left behind.
    EXPECT_EQ(testing::namesIn(home), (std::vector<std::string>{"Data"}));
}

TEST(ShippedData, AHomeWithItsDataFolderKeepsItAsItIs) {
    InstalledPrefix prefix;
    prefix.dir.write("share/velmar/Data/01S1200.dat", "shipped");
    TempDir home("velmar-home");
    // The user's own file of the same name, and a Data folder emptied on purpose.
    home.write("Data/01S1200.dat", "the user's");
    auto given = giveNewHomeStandardData(home.path(), prefix.shipped());
    ASSERT_TRUE(given);
    EXPECT_EQ(*given, 0);
    EXPECT_EQ(home.read("Data/01S1200.dat"), "the user's");

    TempDir emptied("velmar-home");
    fs::create_directories(emptied.path() / "Data");
    ASSERT_TRUE(giveNewHomeStandardData(emptied.path(), prefix.shipped()));
    EXPECT_TRUE(testing::namesIn(emptied.path() / "Data").empty());
}

TEST(ShippedData, AFailedCopyLeavesNoDataFolderSoTheNextStartTriesAgain) {
    InstalledPrefix prefix;
    prefix.dir.write("share/velmar/Data/01S1200.dat", "one");
    TempDir home("velmar-home");
    // A shipped folder that cannot be listed: nothing can be copied.
    auto failed = giveNewHomeStandardData(home.path(), prefix.dir.path() / "missing");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("missing"), std::string::npos) << failed.error().message;
    EXPECT_TRUE(testing::namesIn(home.path()).empty());

    auto retried = giveNewHomeStandardData(home.path(), prefix.shipped());
    ASSERT_TRUE(retried) << retried.error().message;
    EXPECT_EQ(*retried, 1);
    EXPECT_EQ(home.read("Data/01S1200.dat"), "one");
}

TEST(ShippedData, AHomeThatCannotBeMadeIsAnErrorNamingIt) {
    InstalledPrefix prefix;
    prefix.dir.write("share/velmar/Data/01S1200.dat", "one");
    TempDir user("velmar-user");
    user.write("a file", "");
    auto failed = giveNewHomeStandardData(user.path() / "a file" / "home", prefix.shipped());
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("a file"), std::string::npos) << failed.error().message;
}

} // namespace
} // namespace velmar::data
