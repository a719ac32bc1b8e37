// The one atomic writer: pieces go to a temporary beside the target, which
// replaces the target only on commit; whatever stops it before leaves the
// earlier file and no temporary behind.

#include "data/atomic_writer.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmar::data {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::TempDir;

// How far a writer gets before it is dropped.
enum class Stop { Commit, AfterWrites, AfterFinish };

TEST(AtomicWriter, ReplacesTheTargetOnlyOnCommit) {
    struct Case {
        const char* what;
        Stop stop;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"committed", Stop::Commit, "first,second,third"},
        {"dropped after writing", Stop::AfterWrites, "earlier"},
        {"dropped after finishing", Stop::AfterFinish, "earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("out.txt", "earlier");
        {
            auto w = AtomicWriter::begin(dir.path() / "out.txt");
            ASSERT_TRUE(w.ok()) << w.error().message;
            for (const char* piece : {"first,", "second,", "third"})
                ASSERT_TRUE(w->write(piece).ok());
            // The target is untouched while the writer works.
            EXPECT_EQ(dir.read("out.txt"), "earlier");
            EXPECT_EQ(namesIn(dir.path()).size(), 2u);
            if (c.stop == Stop::AfterFinish) {
                ASSERT_TRUE(w->finish().ok());
            } else if (c.stop == Stop::Commit) {
                ASSERT_TRUE(w->commit().ok());
            }
        }
        EXPECT_EQ(dir.read("out.txt"), c.expected);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"out.txt"});
    }
}

// The temporary can wait in another folder (a staging folder) and still
// lands on the target.
TEST(AtomicWriter, TemporaryInAGivenFolder) {
    TempDir dir;
    fs::create_directory(dir.path() / "staging");
    auto w = AtomicWriter::begin(dir.path() / "new.txt", dir.path() / "staging");
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(w->write("staged").ok());
    EXPECT_EQ(namesIn(dir.path() / "staging").size(), 1u);
    ASSERT_TRUE(w->commit().ok());
    EXPECT_EQ(dir.read("new.txt"), "staged");
    EXPECT_TRUE(namesIn(dir.path() / "staging").empty());
}

// A write that fails halfway (the file size limit) keeps the earlier file,
// names the target and leaves no temporary.
TEST(AtomicWriter, AWriteFailingHalfwayKeepsTheEarlierFile) {
    TempDir dir;
    dir.write("day.csv", "earlier");
    const Status s = [&] {
        testing::FileSizeLimit limit(64);
        EXPECT_TRUE(limit.ok());
        return writeFileAtomic(dir.path() / "day.csv", std::string(1000, 'x'));
    }();

    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error().kind, ErrorKind::Io);
    EXPECT_TRUE(s.error().message.starts_with(
        "ファイルを書き込めません: " + (dir.path() / "day.csv").string() + " ("))
        << s.error().message;
    EXPECT_EQ(dir.read("day.csv"), "earlier");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"day.csv"});
}

TEST(AtomicWriter, AMissingFolderIsAnError) {
    TempDir dir;
    auto w = AtomicWriter::begin(dir.path() / "no-such-folder" / "x.txt");
    ASSERT_FALSE(w.ok());
    EXPECT_EQ(w.error().kind, ErrorKind::Io);
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

} // namespace
} // namespace velmar::data
