// What the windows ask the session instead of deciding themselves: which
// dropped files are imported, where the open dialog starts, and how the gap
// map is opened (asked, created, read).

#include "session_fixture.h"

#include "data/file_io.h"
#include "data/utf8_path.h"
#include "session/archive_files.h"

#include <fstream>

namespace velmar::session::test {
namespace {

using Events = std::vector<std::string>;

TEST(ArchiveFiles, OnlyANameEndingInDotLzhIsImportedWhenDropped) {
    const struct {
        const char* path;
        bool imported;
    } cases[] = {
        {"/data/hb261213.lzh", true},      {"/data/.lzh", true}, // the whole name is the extension
        {"/data/a.b.lzh", true},                                 // the last dot counts
        {"/data/hb261213.LZH", false},                           // case counts
        {"/data/hb261213.lzh.txt", false}, {"/data/hb261213.lzhx", false},
        {"/data/hb261213.lz", false},      {"/data/lzh", false}, // no dot
        {"/data.lzh/hb261213", false},                           // the folder's name does not count
        {"/data/競馬.lzh", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(importsDroppedFile(data::pathFromUtf8(c.path)), c.imported) << c.path;
    }
}

TEST(ArchiveFiles, TheOpenDialogStartsInTheStoredFolderWhileItIsOne) {
    velmar::testing::TempDir dir("velmar-archive-start");
    const auto file = dir.path() / "a.lzh";
    std::ofstream(file) << "x";
    EXPECT_EQ(archiveDialogStart(dir.path()), std::optional(dir.path()));
    EXPECT_EQ(archiveDialogStart(file), std::nullopt);
    EXPECT_EQ(archiveDialogStart(dir.path() / "gone"), std::nullopt);
    EXPECT_EQ(archiveDialogStart(std::filesystem::path()), std::nullopt);
    EXPECT_EQ(archiveDialogStart(std::nullopt), std::nullopt);
}

// The gap map's command: asked first when the gap file is missing, created
// behind a run on yes, then read; nothing happens on no.
TEST_F(SessionTest, GapMapIsAskedForCreatedAndRead) {
    writeDay(home(), "20261213", 4, 10, 5);
    Session& s = start();
    s.predictRace(1);
    observer.take();
    std::vector<std::string> asked;
    bool answer = false;
    const auto ask = [&](const std::string& question) {
        asked.push_back(question);
        return answer;
    };
    const std::string question =
        "2026年12月13日のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？";
    const auto gapFile = data::gapFolder(home()) / "261213.gap";

    RecordingRunHost declined;
    Session::GapMapOpened opened = s.openGapMap(ask, declined.host());
    EXPECT_EQ(asked, std::vector<std::string>{question});
    EXPECT_EQ(opened.feedback, Feedback{});
    EXPECT_FALSE(opened.map);
    EXPECT_EQ(declined.calls, Events{});
    EXPECT_FALSE(std::filesystem::exists(gapFile));

    answer = true;
    RecordingRunHost created;
    opened = s.openGapMap(ask, created.host());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(opened.feedback, Feedback{});
    EXPECT_EQ(created.calls, (Events{"begin", "end"}));
    ASSERT_TRUE(opened.map);
    EXPECT_EQ(opened.map->caption, "2026年12月13日の単勝GAPホースMAP");
    EXPECT_EQ(opened.map->file, gapFile);
    const auto bytes = data::readFile(gapFile);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(opened.map->rows.size(), data::splitLines(*bytes).size());
    EXPECT_EQ(observer.take(), Events{"raceShown 1"});

    // Once there, the file is read without a question or a run.
    RecordingRunHost again;
    opened = s.openGapMap(ask, again.host());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(again.calls, Events{});
    ASSERT_TRUE(opened.map);
    EXPECT_EQ(opened.map->rows.size(), data::splitLines(*bytes).size());
}

TEST_F(SessionTest, GapMapOfOddsFromAnotherDayIsAMessage) {
    writeDay(home(), "20261213", 2, 8);
    useOddsOfAnotherDay();
    Session& s = start();
    RecordingRunHost run;
    const Session::GapMapOpened opened =
        s.openGapMap([](const std::string&) { return true; }, run.host());
    EXPECT_EQ(opened.feedback, Feedback::ofMessage(bets::kOddsNotSameDayMessage));
    EXPECT_FALSE(opened.map);
    EXPECT_EQ(run.calls, Events{});
}

TEST_F(SessionTest, GapMapWithoutADayAsksNothing) {
    Session& s = start(false);
    bool asked = false;
    RecordingRunHost run;
    const Session::GapMapOpened opened = s.openGapMap(
        [&](const std::string&) {
            asked = true;
            return true;
        },
        run.host());
    EXPECT_FALSE(asked);
    EXPECT_FALSE(opened.map);
    EXPECT_EQ(opened.feedback, Feedback{});
}

} // namespace
} // namespace velmar::session::test
