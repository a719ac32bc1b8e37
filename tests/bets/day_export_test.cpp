// The day-wide run and the day exports over generated race days.

#include "bets/bet_file.h"
#include "bets/day_export.h"
#include "bets/index_file.h"

#include "data/file_io.h"
#include "data/race_day.h"
#include "data/sjis.h"
#include "data/text.h"
#include "support/generated_day.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace velmar::bets {
namespace {

namespace fs = std::filesystem;
using testing::readBytes;

// Fixture that gives each test its own temporary home. The same options_ object feeds both the
// export runs and the direct predictRace calls that the tests compare them with.
class DayExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        options_.home = home_.path();
        // now is set to one fixed value before any day is generated, so every test starts from the
        // same options.
        options_.now = {2026, 12, 13, 0};
    }

    // A generated day of `races` races with `runners` runners each (0: 8 to 18).
    data::RaceDay generate(int races, int runners, std::uint64_t seed = 1) {
        // The day is written to disk and then loaded back, so tests see the RaceDay exactly as the
        // loader builds it from the generated files.
        testing::writeGeneratedDay(home_.path(),
                                   {.races = races, .runners = runners, .seed = seed});
        return testing::loadDay(home_.path());
    }

    testing::TempDir home_{"velmar-day-export"};
    engine::PredictOptions options_;
};

TEST_F(DayExportTest, IndexFileOfThirtySixRacesOfSixteen) {
    const data::RaceDay day = generate(36, 16);
    std::vector<int> gauge;
    DayRunCallbacks callbacks;
    callbacks.progress = [&](int p) { gauge.push_back(p); };
    const fs::path path = home_.path() / indexFileName(day);
    // Remembered race is 0, and the callbacks only record progress, so nothing stops the run
    // before all 36 races.
    auto run = exportDayFile(DayExportKind::Index, path, day, 0, options_, callbacks);
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_FALSE(run->cancelled);
    EXPECT_EQ(run->racesDone, 36);

    const std::string bytes = readBytes(path);
    const auto lines = data::splitLines(bytes);
    // One header line plus 36 races × 16 runners = 576 runner lines.
    ASSERT_EQ(lines.size(), 1u + 576u);
    EXPECT_EQ(lines[0], "QV");
    // Every line ends in CR LF, the last one too, and nothing else breaks lines.
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // 577 LF and 577 CR bytes, with CR LF as the last two bytes, mean every line, the header
    // included, ends in exactly one CR LF pair.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 577);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 577);

    // Race 11 (index 10) as its own prediction describes it.
    auto p = engine::predictRace(day, 10, options_);
    ASSERT_TRUE(p.ok());
    std::vector<std::string> expected;
    appendIndexLines(expected, day, 10, *p);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(data::sjisToUtf8(lines[1 + 160 + n]), expected[n]);
    const auto fields = data::splitFields(data::sjisToUtf8(lines[1 + 160 + 4]), ',');
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[3], "5");
    EXPECT_EQ(fields[5], p->runners[4].qvIndex ? std::to_string(p->runners[4].qvIndex) : "");

    // 38 values: a 0 before the first race, one per finished race, and a final 100. The k-th race
    // reports round(k/36×100), so race 36 already gives 100.
    ASSERT_EQ(gauge.size(), 38u);
    EXPECT_EQ(gauge.front(), 0);
    EXPECT_EQ(gauge[1], 3); // round(1/36*100)
    EXPECT_EQ(gauge[36], 100);
    EXPECT_EQ(gauge.back(), 100);
}

TEST_F(DayExportTest, CancelAfterTheThirdRaceKeepsWhatWasCollected) {
    const data::RaceDay day = generate(36, 16);
    int events = 0;
    std::vector<int> gauge;
    DayRunCallbacks callbacks;
    callbacks.processEvents = [&] { ++events; };
    // abortRequested turns true once processEvents has run four times; in this run that leaves
    // three races done.
    callbacks.abortRequested = [&] { return events > 3; };
    callbacks.progress = [&](int p) { gauge.push_back(p); };
    const fs::path path = home_.path() / "qv.idx";
    const int remembered = 20;
    auto run = exportDayFile(DayExportKind::Index, path, day, remembered, options_, callbacks);
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_TRUE(run->cancelled);
    EXPECT_EQ(run->racesDone, 3);
    // Progress after races 1 to 3 is round(100/36) = 3, round(200/36) = 6 and round(300/36) = 8.
    // No final 100 follows a cancel.
    EXPECT_EQ(gauge, (std::vector<int>{0, 3, 6, 8}));

    const auto lines = data::splitLines(readBytes(path));
    // The file is still written after a cancel: the header plus three finished races of 16 lines
    // each, 49 lines.
    ASSERT_EQ(lines.size(), 1u + 3u * 16u);
    // The last line keeps the first runner line's twelve leading characters and continues with
    // "03,16", the third race's sixteenth runner.
    EXPECT_EQ(lines.back().substr(0, 17), lines[1].substr(0, 12) + "03,16");

    // The remembered race is predicted again, exactly as on its own.
    ASSERT_TRUE(run->remembered.has_value());
    // Race 20 lies past the cancel point, yet the result still carries its prediction, equal to a
    // standalone predictRace.
    auto again = engine::predictRace(day, remembered, options_);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(run->remembered->raceIndex, remembered);
    EXPECT_EQ(*run->remembered, *again);
}

TEST_F(DayExportTest, MalformedRaceStopsTheRunNamingItAndKeepsTheEarlierFile) {
    data::RaceDay day = generate(12, 10);
    day.raceLines[4].replace(336, 2, "1x"); // RunnerCount of the fifth race
    const fs::path path = home_.path() / "qv.csv";
    // An existing file is written first, so the test can check that no failing export touches it.
    ASSERT_TRUE(writeLinesFile(path, {"earlier"}).ok());
    const std::string before = readBytes(path);

    std::vector<int> stepped;
    // The step callback records each race index that finished. Races 0 to 3 pass, and race 4 stops
    // the run.
    auto run = runDayExport(day, 0, options_,
                            [&](const engine::Prediction&, int race) { stepped.push_back(race); });
    ASSERT_FALSE(run.ok());
    const std::string label = day.texts(4).venueLabel + day.texts(4).raceNoText + "R";
    EXPECT_EQ(run.error().message,
              "cnx_den1.vd2 の 5 行目（" + label + "）の出走頭数「1x」を数値に変換できません。");
    EXPECT_EQ(stepped, (std::vector<int>{0, 1, 2, 3}));

    // Every export kind fails on the same day and leaves the earlier file byte for byte as it was.
    for (DayExportKind kind : {DayExportKind::Index, DayExportKind::Csv, DayExportKind::Bulk}) {
        auto failed = exportDayFile(kind, path, day, 0, options_);
        EXPECT_FALSE(failed.ok());
        EXPECT_EQ(readBytes(path), before);
    }
}

// A failing race whose error names another race, or no race at all, gets its
// own name in front of the message.
TEST_F(DayExportTest, ARaceTheErrorDoesNotNameIsNamedInFront) {
    struct Case {
        const char* what;
        int badRace;                   // its runner count becomes "1x"
        std::optional<int> remembered; // predicted again after a cancel before the bad race
        bool blank;                    // the failing race loses its venue and number
        std::string prefix;
    };
    const data::RaceDay plain = generate(12, 10);
    const std::string label7 = plain.texts(7).venueLabel + plain.texts(7).raceNoText + "R";
    const std::vector<Case> cases = {
        {"earlier race malformed, remembered race fails", 4, 7, false, label7 + ": "},
        {"race without venue and number", 4, std::nullopt, true, "レース5: "},
        {"the failing race names itself", 4, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data::RaceDay day = plain;
        day.raceLines[c.badRace].replace(336, 2, "1x");
        if (c.blank)
            day.raceTexts[c.badRace] = data::RaceTexts{};
        int events = 0;
        DayRunCallbacks callbacks;
        callbacks.processEvents = [&] { ++events; };
        // Cancelling is enabled only in the case that has a remembered race.
        callbacks.abortRequested = [&] { return c.remembered && events > 2; };
        auto run = runDayExport(day, c.remembered, options_, {}, callbacks);
        ASSERT_FALSE(run.ok());
        EXPECT_EQ(run.error().kind, ErrorKind::InvalidData);
        const std::string& m = run.error().message;
        // With an empty prefix, the message must begin directly with the file and line.
        EXPECT_TRUE(m.starts_with(c.prefix + "cnx_den1.vd2 の 5 行目")) << m;
    }
}

TEST_F(DayExportTest, CsvLinesOfEveryRace) {
    // Runners 0 asks the generator for 8 to 18 runners per race, so field counts vary from race to
    // race.
    const data::RaceDay day = generate(24, 0, 7);
    auto collected = collectCsvFile(day, 3, options_);
    ASSERT_TRUE(collected.ok()) << collected.error().message;
    ASSERT_EQ(collected->lines.size(), 24u);
    for (int k = 0; k < 24; ++k) {
        const int n = data::intOf(day.texts(k).runnerCountText);
        const auto fields = data::splitFields(collected->lines[k], ',');
        // Six fixed fields plus three per runner; for example, 12 runners give 42 fields.
        EXPECT_EQ(fields.size(), static_cast<std::size_t>(6 + 3 * n)) << collected->lines[k];
        EXPECT_EQ(fields[4], day.texts(k).raceNoText);
        // Field 3 carries the venue label and field 4 the race number text, as the race's texts
        // give them.
        EXPECT_EQ(fields[3], day.texts(k).venueLabel);
    }
}

TEST_F(DayExportTest, BulkFileHoldsEveryRaceWithBetsInOrder) {
    const data::RaceDay day = generate(36, 0, 3);
    auto collected = collectBulkFile(day, 0, options_);
    ASSERT_TRUE(collected.ok()) << collected.error().message;
    // The expected lines are rebuilt in race order by predicting each race on its own and
    // appending its bet lines with both flags set.
    std::vector<std::string> expected;
    int withBets = 0;
    for (int k = 0; k < day.raceCount; ++k) {
        auto p = engine::predictRace(day, k, options_);
        ASSERT_TRUE(p.ok());
        // A race counts as having bets when its first marked horse is nonzero.
        withBets += p->markedHorses[0] != 0;
        appendBetLines(expected, day, k, *p, true, true);
    }
    // Seed 3 must give at least one race with bets, so the comparison is not between two empty
    // lists.
    EXPECT_GT(withBets, 0);
    EXPECT_EQ(collected->lines, expected);
    const auto comments = std::count_if(collected->lines.begin(), collected->lines.end(),
                                        [](const std::string& l) { return l[0] == '\''; });
    // Lines starting with an apostrophe are comment lines. Their count equalling withBets means
    // there is exactly one per race with bets.
    EXPECT_EQ(comments, withBets);
}

TEST_F(DayExportTest, BulkFileOfADayWithoutBetsIsEmpty) {
    data::RaceDay day = generate(12, 12);
    // Every race withheld: no race passes the bet gate.
    for (int k = 0; k < day.raceCount; ++k) {
        // Character 330 of each race line is set to '1', and the texts are rebuilt from the
        // changed line so they agree with it.
        day.raceLines[k][330] = '1';
        day.raceTexts[k] = data::addRace(day.raceLines[k]);
    }
    const fs::path path = home_.path() / "qv.kmi";
    // An existing file is written first; a bulk export with no bet lines still replaces it and
    // leaves zero bytes.
    ASSERT_TRUE(writeLinesFile(path, {"earlier"}).ok());
    auto run = exportDayFile(DayExportKind::Bulk, path, day, 0, options_);
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(readBytes(path), "");
}

} // namespace
} // namespace velmar::bets
