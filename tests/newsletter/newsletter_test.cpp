// The newsletter page as its readers get it, written by velmar-cli for the
// sample day and for generated days: parsed with an HTML parser and compared
// cell by cell with `velmar-cli predict --json` (check_page.py), validated by
// tidy, rendered by headless Chromium. The desktop program's command writes
// the same bytes.

#include "data/file_io.h"
#include "data/import.h"
#include "data/utf8_path.h"
#include "session/newsletter.h"
#include "session/session.h"
#include "support/generated_day.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/day_builder.h"
#include "tools/day_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace velmar {
namespace {

namespace fs = std::filesystem;
using testing::argOf;
using testing::ProgramRun;

// A program on PATH; empty when there is none.
fs::path onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder) / name;
        std::error_code ec;
        if (!folder.empty() && fs::is_regular_file(candidate, ec))
            return candidate;
    }
    return {};
}

fs::path sourceDir() {
    const char* dir = std::getenv("VELMAR_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path(".");
}

std::string bytesOf(const fs::path& file) {
    auto bytes = data::readFile(file);
    return bytes ? *bytes : std::string();
}

class NewsletterPageTest : public ::testing::Test {
  protected:
    // The page of the day in home_, written by `velmar-cli export html`.
    fs::path exportPage() {
        const fs::path folder = home_.path() / "page";
        fs::create_directories(folder);
        const ProgramRun r = testing::runCli(
            {"export", "html", "--home", argOf(home_.path()), "--out", argOf(folder)});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const fs::path page = folder / "20261213.html";
        EXPECT_EQ(r.out, argOf(page) + "\n");
        return page;
    }

    // A tool of the system the checks need (installed by scripts/install-deps.sh).
    static fs::path tool(const std::string& name) {
        const fs::path found = onPath(name);
        if (found.empty())
            ADD_FAILURE() << name << " is not installed (scripts/install-deps.sh installs it)";
        return found;
    }

    // Every table cell, title, label and ticket against velmar-cli predict.
    void expectCellsMatch(const fs::path& page) {
        const ProgramRun r = testing::runProgram(
            tool("python3"), {argOf(sourceDir() / "tests" / "newsletter" / "check_page.py"),
                              "cells", "--cli", argOf(testing::builtProgram("velmar-cli")),
                              "--home", argOf(home_.path()), argOf(page)});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(" differences"), std::string::npos) << r.out << r.err;
    }

    // Debian's tidy finds no error in the page.
    void expectValid(const fs::path& page) {
        const ProgramRun r = testing::runProgram(tool("tidy"), {"-errors", "-quiet", argOf(page)});
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
    }

    testing::TempDir home_{"velmar-newsletter"};
};

TEST_F(NewsletterPageTest, SampleDayPageMatchesThePredictions) {
    fs::create_directories(home_.path() / "Data");
    for (const auto& dat : fs::directory_iterator(sourceDir() / "samples" / "Data"))
        fs::copy_file(dat.path(), home_.path() / "Data" / dat.path().filename());
    auto imported = data::importArchive(home_.path(), sourceDir() / "samples" / "hz261213.lzh",
                                        data::RaceDay{});
    ASSERT_TRUE(imported) << imported.error().message;
    const fs::path page = exportPage();
    expectCellsMatch(page);
    expectValid(page);

    // In a real browser: every race table with its rows in the DOM, and a
    // screenshot that is not blank.
    const ProgramRun r = testing::runProgram(
        tool("python3"), {argOf(sourceDir() / "tests" / "newsletter" / "check_page.py"), "browser",
                          "--cli", argOf(testing::builtProgram("velmar-cli")), "--chromium",
                          argOf(tool("chromium")), "--home", argOf(home_.path()), "--screenshot",
                          argOf(home_.path() / "page.png"), argOf(page)});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("36 races in the DOM checked"), std::string::npos) << r.out << r.err;
}

// Full fields, and horse names and jockeys that hold markup and references:
// the reader sees them as text.
TEST_F(NewsletterPageTest, GeneratedDaysMatchThePredictions) {
    struct Case {
        const char* name;
        int runners;
        std::uint64_t seed;
        bool hostileNames;
    };
    for (const Case& c :
         {Case{"18 runners", 18, 3, false}, Case{"names holding markup", 10, 5, true}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home_.path());
        tools::GenOptions gen;
        gen.date = "20261213";
        gen.races = 24;
        gen.runners = c.runners;
        gen.seed = c.seed;
        tools::GeneratedDay day = tools::generateRaceDay(gen);
        if (c.hostileNames) {
            const char* names[] = {"<b>&\"ウマ", "</td></tr>", "&amp;<br>", "<P ALIGN=x>"};
            for (size_t i = 0; i < day.races[0].runners.size(); ++i)
                day.races[0].runners[i].horse.name = names[i % 4];
            day.races[12].runners[0].horse.name = "<b>&\"ウマ";
            day.races[12].runners[1].jockeyShortName = "<i>&\"";
        }
        ASSERT_TRUE(tools::writeDayFiles(home_.path(), day, tools::Generation::Vd2));
        ASSERT_TRUE(tools::writeStandardData(home_.path() / "Data", day, c.seed));
        const fs::path page = exportPage();
        expectCellsMatch(page);
        expectValid(page);
        if (c.hostileNames) {
            EXPECT_NE(bytesOf(page).find("<td>&lt;b&gt;&amp;&quot;ウマ</td>"), std::string::npos);
        }
    }
}

// The desktop program's command (through the session, with the grid sorted
// otherwise and another race shown) writes the bytes velmar-cli writes.
TEST_F(NewsletterPageTest, DesktopCommandWritesTheBytesOfTheCommandLine) {
    testing::writeGeneratedDay(home_.path(), {.races = 20, .seed = 9});
    const fs::path cliPage = exportPage();
    session::Session s(home_.path());
    (void)s.openHomeDay();
    s.predictRace(7);
    s.headerClick(engine::Column::OIndex);
    const fs::path folder = home_.path() / "desktop";
    fs::create_directories(folder);
    const session::Feedback told = s.newsletterPass(folder, {});
    ASSERT_EQ(told.messages.size(), 1u);
    EXPECT_EQ(told.messages[0], std::string(session::kNewsletterWrittenMessage) + "\r\n" +
                                    data::utf8Of(folder / "20261213.html"));
    const std::string written = bytesOf(folder / "20261213.html");
    EXPECT_FALSE(written.empty());
    EXPECT_TRUE(written == bytesOf(cliPage));
}

} // namespace
} // namespace velmar
