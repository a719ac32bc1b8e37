// Importing CNX archives into a Velmar home: generated race days packed with
// the LZH writer, the odds companion, the ".vd3" generation, the messages and
// what a failed import leaves behind (nothing).

#include "data/archive.h"
#include "data/file_io.h"
#include "data/import.h"
#include "data/race_day.h"
#include "support/folder_snapshot.h"
#include "support/generated_day.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "tools/day_lines.h"
#include "tools/lzh_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

namespace fs = std::filesystem;
using velmar::data::RaceDay;
using velmar::tools::Generation;
using velmar::tools::LzhEntry;
using namespace velmar::testing;

// The system's own texts, spelled out here so a changed constant is caught.
const std::string kNotCnx =
    "指定した書庫ファイルにデータは含まれておりません。\r\n\r\n正しいCNXデータをご利用ください。";
const std::string kErrorHead = "データの展開でエラーが発生しました。\r\n";
const std::string kErrorTail = "\r\n\r\n開発元にお問い合わせください。";

std::vector<LzhEntry> entriesOf(const std::vector<velmar::tools::DayFile>& files) {
    std::vector<LzhEntry> entries;
    for (const auto& f : files)
        entries.push_back(LzhEntry::file(f.name, f.bytes));
    return entries;
}

// A generated day (the model only).
velmar::tools::GeneratedDay modelOf(const std::string& date, std::uint64_t seed) {
    velmar::tools::GenOptions o;
    o.date = date;
    o.seed = seed;
    o.races = 12;
    return velmar::tools::generateRaceDay(o);
}

// A generated day of 12 races: its race-card archive and odds companion
// written into `folder` as the service names them.
WrittenDay dayArchives(const fs::path& folder, const std::string& date, std::uint64_t seed,
                       Generation gen = Generation::Vd2) {
    return writeGeneratedDay(folder, {.date = date,
                                      .races = 12,
                                      .seed = seed,
                                      .generation = gen,
                                      .asArchives = true,
                                      .standardData = false});
}

// The lines every reader of the day sees.
struct DayLines {
    std::vector<std::string> races, entries, horses, odds;
    int raceCount = 0;
    bool operator==(const DayLines&) const = default;
};

DayLines linesOf(const RaceDay& d) {
    return {d.raceLines, d.entryLines, d.horseLines, d.oddsLines, d.raceCount};
}

// The ".vd2" lines the generator meant, to compare the imported day with.
DayLines expectedLines(const velmar::tools::GeneratedDay& day) {
    DayLines l;
    for (const auto& race : day.races) {
        l.races.push_back(velmar::tools::raceLine(race));
        l.odds.push_back(velmar::tools::oddsLine(race));
        for (int i = 0; i < static_cast<int>(race.runners.size()); ++i) {
            l.entries.push_back(velmar::tools::entryLine(race, i));
            l.horses.push_back(velmar::tools::horseLine(race, i));
        }
    }
    l.raceCount = static_cast<int>(day.races.size());
    return l;
}

// What one import gave, and the gauge values on the way.
struct ImportOutcome {
    std::optional<velmar::Error> error;
    std::optional<fs::path> companion;
    std::vector<int> progress;

    bool ok() const { return !error.has_value(); }
    std::string message() const { return error ? error->message : std::string(); }
};

class Import : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(home() / "Gap");
        fs::create_directories(downloads());
    }
    fs::path home() const { return tmp.path() / "home"; }
    fs::path downloads() const { return tmp.path() / "downloads"; }
    fs::path pack(const std::string& name, const std::vector<LzhEntry>& entries,
                  const fs::path& folder = {}) {
        fs::path p = (folder.empty() ? downloads() : folder) / name;
        fs::create_directories(p.parent_path());
        EXPECT_TRUE(velmar::tools::writeLzhArchive(p, entries).ok());
        return p;
    }
    // Imports as the program does: the day shown is replaced only on success.
    ImportOutcome run(const fs::path& archive, RaceDay& day) {
        ImportOutcome o;
        auto r = velmar::data::importArchive(home(), archive, day,
                                             [&o](int p) { o.progress.push_back(p); });
        if (!r) {
            o.error = r.error();
            return o;
        }
        o.companion = r->companion;
        day = std::move(r->day);
        return o;
    }

    TempDir tmp;
};

// Both generations of the service's archives: the race card comes in with
// its odds companion, and the home then holds the ".vd2" day whichever came.
struct GenerationCase {
    const char* name;
    Generation gen;
    std::uint64_t seed;
    const char* card;
    const char* companion;
};

void PrintTo(const GenerationCase& c, std::ostream* os) {
    *os << c.name;
}

class ImportGeneration : public Import, public ::testing::WithParamInterface<GenerationCase> {};

TEST_P(ImportGeneration, RaceCardWithItsOddsCompanionLeavesTheVd2Day) {
    const GenerationCase& c = GetParam();
    const WrittenDay gen = dayArchives(downloads(), "20261213", c.seed, c.gen);
    EXPECT_EQ(gen.archives.at(0).filename(), c.card);

    RaceDay day;
    ImportOutcome r = run(gen.archives.at(0), day);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r.companion, downloads() / c.companion);
    EXPECT_EQ(namesIn(home()), (std::vector<std::string>{"Gap", "cnx_den1.vd2", "cnx_den2.vd2",
                                                         "cnx_ods.vd2", "cnx_uma.vd2"}));
    EXPECT_EQ(linesOf(day), expectedLines(gen.model));
    // The gauge runs per archive and is set back to 0 after each.
    ASSERT_FALSE(r.progress.empty());
    EXPECT_EQ(std::count(r.progress.begin(), r.progress.end(), 100), 2);
    EXPECT_EQ(std::count(r.progress.begin(), r.progress.end(), 0), 4);
    EXPECT_EQ(r.progress.back(), 0);
    // The import itself makes no gap data (bets::ensureGapData does).
    EXPECT_FALSE(fs::exists(home() / "Gap" / "261213.gap"));

    // JpnFlag at column 358 (the flag of column 74 of a ".vd3" race line).
    int jpn = 0;
    for (int k = 0; k < day.raceCount; ++k) {
        ASSERT_GE(day.raceLines[k].size(), 358u);
        EXPECT_EQ(day.raceLines[k][357], gen.model.races[k].jpnFlag ? '1' : '0') << k;
        jpn += gen.model.races[k].jpnFlag;
    }
    EXPECT_GT(jpn, 0);
    EXPECT_LT(jpn, day.raceCount);
}

INSTANTIATE_TEST_SUITE_P(Generations, ImportGeneration,
                         ::testing::Values(GenerationCase{"vd2", Generation::Vd2, 7, "hz261213.lzh",
                                                          "j261213.lzh"},
                                           GenerationCase{"vd3", Generation::Vd3, 11,
                                                          "vd3_hz261213.lzh", "vd3_jb261213.lzh"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Characters 3-12 of the name after "j", else characters 7-16 after
// "vd3_jb", in the archive's own folder.
TEST_F(Import, OddsCompanionRules) {
    struct Case {
        const char* archive;
        std::vector<const char*> present;
        const char* companion; // nullptr: none
    };
    const std::vector<Case> cases = {
        {"hz261213.lzh", {"j261213.lzh"}, "j261213.lzh"},
        {"hb261213.lzh", {"j261213.lzh", "vd3_jb13.lzh"}, "j261213.lzh"},
        {"hz261213.lzh", {"vd3_jb13.lzh"}, "vd3_jb13.lzh"},
        {"hz261213.lzh", {"vd3_jb261213.lzh"}, nullptr},
        {"vd3_hz261213.lzh", {"vd3_jb261213.lzh", "j261213.lzh"}, "vd3_jb261213.lzh"},
        {"od261213.lzh", {"j261214.lzh"}, nullptr},
        {"j261213.lzh", {}, nullptr},
        {"a.lzh", {"jlzh"}, "jlzh"},
        {"a.lzh", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        fs::path folder = tmp.path() / "case";
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const char* p : c.present)
            writeBytes(folder / p, "x");
        auto got = velmar::data::oddsCompanion(folder / c.archive);
        if (c.companion)
            EXPECT_EQ(got, folder / c.companion);
        else
            EXPECT_FALSE(got.has_value()) << got->string();
    }
}

// A companion in another folder is not found: only the race card comes in.
// Opening the odds archive itself then brings the odds to that day.
TEST_F(Import, OddsArchiveOnItsOwnJoinsTheDayInTheHome) {
    const WrittenDay gen = dayArchives(tmp.path() / "elsewhere", "20261213", 3);
    const fs::path odds = gen.archives.at(1);
    const fs::path card = downloads() / gen.archives.at(0).filename();
    fs::rename(gen.archives.at(0), card);

    RaceDay day;
    ImportOutcome r = run(card, day);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_FALSE(r.companion.has_value());
    EXPECT_TRUE(day.oddsLines.empty());
    EXPECT_FALSE(fs::exists(home() / "cnx_ods.vd2"));

    r = run(odds, day);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_FALSE(r.companion.has_value());
    EXPECT_EQ(linesOf(day), expectedLines(gen.model));
}

TEST_F(Import, TokFilesBecomeRaceCardAndRunnerFiles) {
    writeBytes(home() / "cnx_den1.vd2", "old race card\r\n");
    writeBytes(home() / "cnx_den2.vd2", "old runners\r\n");
    const auto gen = modelOf("20261213", 5);
    auto files = velmar::tools::raceCardFiles(gen, Generation::Vd2);
    std::vector<LzhEntry> entries;
    for (const auto& f : files) {
        if (f.name == "cnx_den1.vd2")
            entries.push_back(LzhEntry::file("cnx_tok1.vd2", f.bytes));
        else if (f.name == "cnx_den2.vd2")
            entries.push_back(LzhEntry::file("cnx_tok2.vd2", f.bytes));
        else
            entries.push_back(LzhEntry::file(f.name, f.bytes));
    }
    RaceDay day;
    ImportOutcome r = run(pack("hz261213.lzh", entries), day);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_FALSE(fs::exists(home() / "cnx_tok1.vd2"));
    EXPECT_FALSE(fs::exists(home() / "cnx_tok2.vd2"));
    EXPECT_EQ(day.raceLines, expectedLines(gen).races);
    EXPECT_EQ(day.entryLines, expectedLines(gen).entries);
}

TEST_F(Import, ArchiveWithoutCnxDataIsRefusedWithItsMessage) {
    writeBytes(home() / "cnx_uma.vd2", "earlier horses\r\n");
    struct Case {
        const char* what;
        std::vector<LzhEntry> entries; // empty: not an archive at all
    };
    const std::vector<Case> cases = {
        {"other files only",
         {LzhEntry::file("readme.txt", "x"), LzhEntry::file("cnx_den1.vd2", "race")}},
        {"data file in a folder", {LzhEntry::file("data/cnx_uma.vd2", "x")}},
        {"names differ in case",
         {LzhEntry::file("CNX_UMA.VD2", "x"), LzhEntry::file("Cnx_ods.vd2", "x")}},
        {"not an archive", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path a = downloads() / "hz261213.lzh";
        if (c.entries.empty())
            writeBytes(a, "this is not an archive");
        else
            pack("hz261213.lzh", c.entries);
        RaceDay day;
        day.raceLines = {"kept"};
        day.raceCount = 1;
        auto before = snapshot(home());
        ImportOutcome r = run(a, day);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->kind, velmar::ErrorKind::NotCnxData);
        EXPECT_EQ(r.message(), kNotCnx);
        EXPECT_EQ(snapshot(home()), before);
        EXPECT_EQ(day.raceLines, std::vector<std::string>{"kept"});
    }
    RaceDay day;
    EXPECT_EQ(run(downloads() / "missing.lzh", day).message(), kNotCnx);
}

// Each extraction error is one line "code : message" between the two
// sentences; the home and the loaded day stay as they were.
TEST_F(Import, ExtractionErrorsAreListedOneLineEach) {
    RaceDay day;
    ASSERT_TRUE(run(dayArchives(downloads(), "20261213", 9).archives.at(0), day).ok());
    const DayLines loaded = linesOf(day);
    auto before = snapshot(home());

    LzhEntry lh1 = LzhEntry::file("cnx_den1.vd2", "packed");
    lh1.method = "-lh1-";
    LzhEntry badCrc = LzhEntry::file("cnx_ods.vd2", "odds");
    badCrc.dataCrc = 0x4242;
    fs::path folder = tmp.path() / "bad";
    pack("j261220.lzh", {badCrc}, folder);
    fs::path card = pack("hz261220.lzh", {LzhEntry::file("cnx_uma.vd2", "horses"), lh1}, folder);

    ImportOutcome r = run(card, day);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error->kind, velmar::ErrorKind::Extraction);
    const std::string m = r.message();
    ASSERT_TRUE(m.starts_with(kErrorHead + "\r\n4 : ")) << m;
    ASSERT_TRUE(m.ends_with(kErrorTail)) << m;
    std::string middle =
        m.substr(kErrorHead.size(), m.size() - kErrorHead.size() - kErrorTail.size());
    std::vector<std::string> lines;
    for (std::size_t at = 0; (at = middle.find("\r\n", at)) != std::string::npos; at += 2)
        lines.push_back(middle.substr(at + 2, middle.find("\r\n", at + 2) - at - 2));
    ASSERT_EQ(lines.size(), 2u) << m;
    EXPECT_TRUE(lines[0].starts_with("4 : ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("3 : ")) << lines[1];

    EXPECT_EQ(snapshot(home()), before);
    EXPECT_EQ(linesOf(day), loaded);
    EXPECT_EQ(r.progress.back(), 0);
}

// Damaged, truncated or hostile archives: the day on screen and the home
// stay exactly as they were, and nothing appears beside the home.
TEST_F(Import, FailedImportLeavesDayAndHomeUntouched) {
    RaceDay day;
    ASSERT_TRUE(run(dayArchives(downloads(), "20261213", 1).archives.at(0), day).ok());
    const DayLines loaded = linesOf(day);

    const auto genB = modelOf("20261220", 2);
    std::string whole =
        velmar::tools::lzhArchive(entriesOf(velmar::tools::raceCardFiles(genB, Generation::Vd2)));
    LzhEntry evil = LzhEntry::file("../evil.txt", "x");
    LzhEntry jump;
    jump.name = "cnx_den1.vd2";
    jump.kind = velmar::tools::LzhEntryKind::Symlink;
    jump.linkTarget = "/etc/passwd";
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"truncated in the horse file", whole.substr(0, whole.size() - 1000)},
        {"dotdot", velmar::tools::lzhArchive({LzhEntry::file("cnx_uma.vd2", "h"), evil})},
        {"link", velmar::tools::lzhArchive({LzhEntry::file("cnx_uma.vd2", "h"), jump})},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        fs::path folder = tmp.path() / "in" / what;
        writeBytes(folder / "hz261220.lzh", bytes);
        auto before = snapshot(tmp.path());
        ImportOutcome r = run(folder / "hz261220.lzh", day);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->kind, velmar::ErrorKind::Extraction);
        EXPECT_TRUE(r.message().starts_with(kErrorHead)) << r.message();
        EXPECT_EQ(snapshot(tmp.path()), before);
        EXPECT_EQ(linesOf(day), loaded);
    }
}

// A day that fails after it was extracted, whatever the step (its conversion
// cannot be written, it holds more races than the program does, a race's
// runner count is not a number): the home's files are exactly as before, no
// staging folder is left, and the day on screen stays.
TEST_F(Import, ADayRefusedAfterExtractionLeavesTheHomeAsItWas) {
    RaceDay day;
    ASSERT_TRUE(run(dayArchives(downloads(), "20261213", 1).archives.at(0), day).ok());
    const DayLines loaded = linesOf(day);
    const auto genB = modelOf("20261220", 2);

    // The race card of day B with its race file changed.
    auto withRaces = [&](const std::function<void(std::vector<std::string>&)>& change) {
        auto files = velmar::tools::raceCardFiles(genB, Generation::Vd2);
        for (auto& f : files)
            if (f.name == "cnx_den1.vd2") {
                auto lines = velmar::data::splitLines(f.bytes);
                change(lines);
                f.bytes.clear();
                for (const auto& l : lines)
                    f.bytes += l + "\r\n";
            }
        return entriesOf(files);
    };
    // RunnerCount of the fifth race.
    const auto malformed = withRaces([](auto& lines) { lines[4].replace(336, 2, "x1"); });
    const auto fortyRaces = withRaces([](auto& lines) {
        while (lines.size() < 40)
            lines.push_back(lines.front());
    });
    // A folder in the archive stands where the converted race card goes.
    auto blocked = entriesOf(velmar::tools::raceCardFiles(genB, Generation::Vd3));
    LzhEntry inTheWay;
    inTheWay.name = "cnx_den1.vd2";
    inTheWay.kind = velmar::tools::LzhEntryKind::Directory;
    blocked.push_back(inTheWay);

    struct Case {
        const char* what;
        std::vector<LzhEntry> entries;
        velmar::ErrorKind kind;
    };
    const std::vector<Case> cases = {
        {"conversion cannot be written", blocked, velmar::ErrorKind::Io},
        {"more races than the program holds", fortyRaces, velmar::ErrorKind::Capacity},
        {"runner count not a number", malformed, velmar::ErrorKind::InvalidData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = tmp.path() / "in" / c.what;
        const fs::path archive = pack("hz261220.lzh", c.entries, folder);
        const auto before = snapshot(tmp.path());
        ImportOutcome r = run(archive, day);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->kind, c.kind) << r.message();
        EXPECT_EQ(snapshot(tmp.path()), before);
        EXPECT_EQ(linesOf(day), loaded);
    }
    // The same home takes a good day afterwards.
    const auto good = dayArchives(downloads(), "20261220", 2);
    ASSERT_TRUE(run(good.archives.at(0), day).ok());
    EXPECT_EQ(linesOf(day), expectedLines(good.model));
}

// velmar-cli import: the system's message on stderr and a non-zero status.
TEST_F(Import, CommandLineImport) {
    const fs::path newHome = tmp.path() / "fresh" / "home";
    const fs::path archive = dayArchives(downloads(), "20261213", 4).archives.at(0);
    const ProgramRun imported = runCli({"import", argOf(archive), "--home", argOf(newHome)});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_TRUE(fs::is_directory(newHome / "Gap"));
    EXPECT_TRUE(fs::exists(newHome / "cnx_den1.vd2"));
    EXPECT_TRUE(fs::exists(newHome / "cnx_ods.vd2"));

    const fs::path notCnx = pack("hz261214.lzh", {LzhEntry::file("readme.txt", "x")});
    const ProgramRun refused = runCli({"import", argOf(notCnx), "--home", argOf(newHome)});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(refused.err, kNotCnx + "\n");
}

// Several archives in one call go in the order given, each with its own
// line; the first that cannot be imported ends the run, naming its file, and
// the days before it stay imported.
TEST_F(Import, CommandLineImportOfSeveralArchivesStopsAtTheFirstRefused) {
    const fs::path newHome = tmp.path() / "several";
    const fs::path first = dayArchives(tmp.path() / "d1", "20261212", 4).archives.at(0);
    const fs::path second = dayArchives(tmp.path() / "d2", "20261213", 5).archives.at(0);
    const fs::path notCnx = pack("hz261214.lzh", {LzhEntry::file("readme.txt", "x")});
    const fs::path later = dayArchives(tmp.path() / "d3", "20261215", 6).archives.at(0);
    const ProgramRun run = runCli({"import", argOf(first), argOf(second), argOf(notCnx),
                                   argOf(later), "--home", argOf(newHome)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "hz261214.lzh: " + kNotCnx + "\n");
    const size_t one = run.out.find("hz261212.lzh: 12 レースを取り込みました");
    const size_t two = run.out.find("hz261213.lzh: 12 レースを取り込みました");
    ASSERT_NE(one, std::string::npos) << run.out;
    ASSERT_NE(two, std::string::npos) << run.out;
    EXPECT_LT(one, two);
    EXPECT_EQ(run.out.find("hz261215"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::exists(newHome / "Gap" / "261212.gap"));
    EXPECT_TRUE(fs::exists(newHome / "Gap" / "261213.gap"));
    EXPECT_FALSE(fs::exists(newHome / "Gap" / "261215.gap"));
}

// An import killed amid its moves into the home: once its staging folder was
// renamed as committed, the next loading of the home moves the rest in and
// the home is wholly the new day; killed before that, the staged files are
// dropped and the home is wholly the old day. Every split point is tried.
TEST_F(Import, AnImportStoppedAmidItsMovesIsFinishedOrDroppedWhole) {
    RaceDay day;
    ASSERT_TRUE(run(dayArchives(downloads(), "20261213", 1).archives.at(0), day).ok());
    const auto oldHome = snapshot(home());
    ASSERT_TRUE(run(dayArchives(downloads() / "b", "20261220", 2).archives.at(0), day).ok());
    const auto newHome = snapshot(home());
    std::vector<std::string> changed;
    for (const auto& [rel, bytes] : newHome) {
        auto it = oldHome.find(rel);
        if (bytes != "<dir>" && (it == oldHome.end() || it->second != bytes))
            changed.push_back(rel);
    }
    ASSERT_GE(changed.size(), 2u);

    // The home as the old day, plus the files of the new one still in an
    // import's folder of the given prefix, the first `moved` already in place.
    auto interrupted = [&](const std::string& folder, std::size_t moved) {
        fs::remove_all(home());
        for (const auto& [rel, bytes] : oldHome)
            if (bytes == "<dir>")
                fs::create_directories(home() / rel);
            else
                writeBytes(home() / rel, bytes);
        for (std::size_t i = 0; i < changed.size(); ++i)
            writeBytes((i < moved ? home() : home() / folder) / changed[i], newHome.at(changed[i]));
    };
    for (std::size_t moved = 0; moved < changed.size(); ++moved) {
        SCOPED_TRACE(moved);
        interrupted(".velmar-commit-k1LL3d", moved);
        ASSERT_TRUE(velmar::data::finishInterruptedImports(home()).ok());
        EXPECT_EQ(snapshot(home()), newHome);

        interrupted(".velmar-import-k1LL3d", 0);
        ASSERT_TRUE(velmar::data::finishInterruptedImports(home()).ok());
        EXPECT_EQ(snapshot(home()), oldHome);
    }

    // The next import finishes a stopped one before it begins.
    interrupted(".velmar-commit-k1LL3d", 1);
    RaceDay again;
    ASSERT_TRUE(run(dayArchives(downloads() / "c", "20261220", 2).archives.at(0), again).ok());
    EXPECT_EQ(snapshot(home()), newHome);
}

} // namespace
