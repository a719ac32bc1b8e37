/*
 * Predicts every race of a day and turns the predictions into export files. runDayRaces is the
 * plain loop that drives the caller's event, abort and progress callbacks; runDayExport binds it
 * to engine::predictRace with history off for the run and as given for the remembered race.
 * collect starts from the export's head lines and lets a per-kind append function add each race's
 * lines; exportDayFile writes them only when the whole collection succeeded. Prediction errors get
 * a race label prefixed when their own message would not name the race.
 */
#include "bets/day_export.h"

#include "bets/bet_file.h"
#include "bets/csv_file.h"
#include "bets/index_file.h"
#include "data/atomic_writer.h"
#include "data/race_day_date.h"
#include "data/sjis.h"

#include <cmath>

namespace velmar::bets {

namespace {

// "東京11R": how a message names a race of the day.
std::string raceLabel(const data::RaceDay& day, int k) {
    const data::RaceTexts& t = day.texts(k);
    if (t.venueLabel.empty() && t.raceNoText.empty())
        return "レース" + std::to_string(k + 1);
    return t.venueLabel + t.raceNoText + "R";
}

// The errors of predictRace name the race by its venue and number, except
// when an earlier race's runner count is malformed (that race is named) and
// when the race has neither venue nor number.
bool predictionNamesRace(const data::RaceDay& day, int k) {
    const data::RaceTexts& t = day.texts(k);
    if (t.venueLabel.empty() && t.raceNoText.empty())
        return false;
    // When an earlier race's runner range is not ok, predictRace names that earlier race, so race
    // k gets its own label; race 0 has no earlier race to check.
    return k == 0 || data::runnerRange(day, k - 1).ok();
}

Error namingRace(const data::RaceDay& day, int k, const Error& e) {
    if (predictionNamesRace(day, k))
        return e;
    // Keeps the error's kind; only the message gains the label and ": ".
    return Error{e.kind, raceLabel(day, k) + ": " + e.message};
}

Result<DayExport> collect(const data::RaceDay& day, std::optional<int> rememberedRace,
                          const engine::PredictOptions& options, const DayRunCallbacks& callbacks,
                          std::vector<std::string> lines,
                          void (*append)(std::vector<std::string>&, const data::RaceDay&, int,
                                         const engine::Prediction&)) {
    DayExport out;
    // The index export starts with its one head line, the others with none; races append after it
    // in race order.
    out.lines = std::move(lines);
    auto run = runDayExport(
        day, rememberedRace, options,
        [&](const engine::Prediction& p, int race) { append(out.lines, day, race, p); }, callbacks);
    if (!run)
        return run.error();
    out.run = std::move(run.value());
    return out;
}

void appendBulkLines(std::vector<std::string>& lines, const data::RaceDay& day, int race,
                     const engine::Prediction& p) {
    // The call betFileLines makes, but with both flags set.
    appendBetLines(lines, day, race, p, true, true);
}

} // namespace

Result<DayRunResult> runDayRaces(int raceCount, std::optional<int> rememberedRace,
                                 const RacePredictor& predict, const PerRaceStep& step,
                                 const DayRunCallbacks& callbacks,
                                 const RacePredictor& predictRemembered) {
    DayRunResult result;
    if (callbacks.progress)
        callbacks.progress(0);
    for (int i = 0; i < raceCount; ++i) {
        if (callbacks.processEvents)
            callbacks.processEvents();
        // Read after processEvents, so a cancel clicked while events ran stops before the next
        // race; races already stepped keep their lines.
        if (callbacks.abortRequested && callbacks.abortRequested()) {
            result.cancelled = true;
            break;
        }
        auto prediction = predict(i);
        if (!prediction)
            return prediction.error();
        if (step)
            step(prediction.value(), i);
        ++result.racesDone;
        if (callbacks.progress)
            callbacks.progress(
                static_cast<int>(std::lround(100.0 * (i + 1) / static_cast<double>(raceCount))));
    }
    // After a cancel the gauge stays at the last finished race's value.
    if (!result.cancelled && callbacks.progress)
        callbacks.progress(100);
    // The remembered race is predicted again even after a cancel; an index outside 0..raceCount-1
    // leaves `remembered` empty.
    if (rememberedRace && *rememberedRace >= 0 && *rememberedRace < raceCount) {
        // An empty predictRemembered falls back to the run's own predictor.
        auto again = (predictRemembered ? predictRemembered : predict)(*rememberedRace);
        if (!again)
            return again.error();
        result.remembered = std::move(again.value());
    }
    return result;
}

Result<DayRunResult> runDayExport(const data::RaceDay& day, std::optional<int> rememberedRace,
                                  const engine::PredictOptions& options, const PerRaceStep& step,
                                  const DayRunCallbacks& callbacks) {
    // While the progress dialog is shown the prediction looks nothing up in
    // the history store; the race shown afterwards does again.
    engine::PredictOptions inRun = options;
    // A copy, so `after` still sees the caller's history setting.
    inRun.skipHistory = true;
    const auto during = [&](int k) -> Result<engine::Prediction> {
        auto p = engine::predictRace(day, k, inRun);
        if (!p)
            return namingRace(day, k, p.error());
        return p;
    };
    const auto after = [&](int k) -> Result<engine::Prediction> {
        auto p = engine::predictRace(day, k, options);
        if (!p)
            return namingRace(day, k, p.error());
        return p;
    };
    // Passing `after` as predictRemembered makes only the remembered race look up history.
    return runDayRaces(day.raceCount, rememberedRace, during, step, callbacks, after);
}

std::string dayFileStem(const data::RaceDay& day) {
    // The year's last two digits, the month and the day.
    const data::RaceDayDate d = data::RaceDayDate::of(day.texts(0).raceDateText);
    // Month and day are appended as given; a year of at most two characters adds nothing. Year
    // 2024, month 05, day 03 gives qv240503.
    return "qv" + (d.year.size() > 2 ? d.year.substr(2) : std::string()) + d.month + d.day;
}

std::string indexFileName(const data::RaceDay& day) {
    return dayFileStem(day) + ".idx";
}
std::string csvFileName(const data::RaceDay& day) {
    return dayFileStem(day) + ".csv";
}
std::string bulkFileName(const data::RaceDay& day) {
    return dayFileStem(day) + ".kmi";
}

Status writeLinesFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    return data::writeFileAtomic(path, data::sjisLines(lines));
}

Result<DayExport> collectIndexFile(const data::RaceDay& day, std::optional<int> rememberedRace,
                                   const engine::PredictOptions& options,
                                   const DayRunCallbacks& callbacks) {
    return collect(day, rememberedRace, options, callbacks, {kIndexFileHead}, appendIndexLines);
}

Result<DayExport> collectCsvFile(const data::RaceDay& day, std::optional<int> rememberedRace,
                                 const engine::PredictOptions& options,
                                 const DayRunCallbacks& callbacks) {
    return collect(day, rememberedRace, options, callbacks, {}, appendCsvLine);
}

Result<DayExport> collectBulkFile(const data::RaceDay& day, std::optional<int> rememberedRace,
                                  const engine::PredictOptions& options,
                                  const DayRunCallbacks& callbacks) {
    return collect(day, rememberedRace, options, callbacks, {}, appendBulkLines);
}

Result<DayExport> collectDayFile(DayExportKind kind, const data::RaceDay& day,
                                 std::optional<int> rememberedRace,
                                 const engine::PredictOptions& options,
                                 const DayRunCallbacks& callbacks) {
    switch (kind) {
    case DayExportKind::Index:
        return collectIndexFile(day, rememberedRace, options, callbacks);
    case DayExportKind::Csv:
        return collectCsvFile(day, rememberedRace, options, callbacks);
    case DayExportKind::Bulk:
        // Bulk breaks out so the call after the switch also covers any value outside the three
        // named kinds.
        break;
    }
    return collectBulkFile(day, rememberedRace, options, callbacks);
}

Result<DayRunResult> exportDayFile(DayExportKind kind, const std::filesystem::path& path,
                                   const data::RaceDay& day, std::optional<int> rememberedRace,
                                   const engine::PredictOptions& options,
                                   const DayRunCallbacks& callbacks) {
    Result<DayExport> collected = collectDayFile(kind, day, rememberedRace, options, callbacks);
    if (!collected)
        return collected.error();
    // Reached only after a successful collect, so a cancelled run writes the races finished before
    // the cancel.
    if (auto written = writeLinesFile(path, collected->lines); !written)
        return written.error();
    // Only the run state goes back; the written lines are not returned.
    return std::move(collected->run);
}

std::vector<std::string> betFileLines(const data::RaceDay& day, int raceIndex,
                                      const engine::Prediction& prediction) {
    std::vector<std::string> lines;
    // Both flags off: the plain per-race bet file.
    appendBetLines(lines, day, raceIndex, prediction, false, false);
    return lines;
}

} // namespace velmar::bets
