#include "bets/gap_data.h"
#include "data/utf8_path.h"

#include "bets/review_record.h"
#include "data/race_day_date.h"
#include "history/review_tables.h"

#include "data/atomic_writer.h"
#include "data/home.h"
#include "data/sjis.h"
#include "data/text.h"

#include <algorithm>
#include <system_error>

namespace velmar::bets {

namespace {

// A field must not bring its own separator into the four-field line: an ASCII
// comma in a name would shift the fields and blank the row in the map.
std::string field(std::string_view text) {
    return data::replaceAll(std::string(text), ",", "，");
}

} // namespace

std::string gapDataQuestion(const data::RaceDay& day) {
    return data::RaceDayDate::of(day.texts(0).raceDateText).japanese() +
           "のGAPデータがありません。\r\nGAPデータを今すぐ作成しますか？";
}

std::string gapRaceLabel(const data::RaceTexts& texts) {
    return data::padLeft(data::plainNumber(texts.raceNoText), 2) + "R " + texts.shortTitle;
}

void GapLineWriter::addRace(const data::RaceTexts& texts, int raceIndex,
                            const std::array<std::string, 4>& gapHorses) {
    std::string lastRace; // emptied for every race
    const std::string index = std::to_string(raceIndex);
    for (const std::string& entry : gapHorses) {
        if (entry.empty())
            continue;
        std::string venue, label;
        if (texts.venueLabel != lastVenue_) {
            venue = field(texts.venueLabel);
            label = field(gapRaceLabel(texts));
            lastVenue_ = texts.venueLabel;
            lastRace = texts.raceNoText;
        } else if (texts.raceNoText != lastRace) {
            label = field(gapRaceLabel(texts));
            lastRace = texts.raceNoText;
        }
        lines_.push_back(venue + "," + label + "," + field(entry) + "," + index);
    }
}

bool qualifiesForHistory(const data::RaceTexts& texts, const engine::Prediction& prediction) {
    return prediction.hasRatings && prediction.hasOdds && texts.classLabel != "新馬" &&
           texts.withheldFlag != "1";
}

std::vector<engine::HistoryRow> historyRows(const engine::Prediction& prediction, int32_t ymd) {
    std::vector<engine::HistoryRow> rows;
    rows.reserve(prediction.runners.size());
    for (const engine::RunnerRecord& r : prediction.runners)
        rows.push_back({r.horseCode, ymd, r.oddsText, r.oddsRank, r.rating, r.ratingRank});
    return rows;
}

Result<GapDataResult> createGapData(const data::RaceDay& day, const std::filesystem::path& gapFile,
                                    std::optional<int> rememberedRace,
                                    const engine::PredictOptions& options,
                                    history::HistoryStore* store,
                                    const DayRunCallbacks& callbacks) {
    GapDataResult result;
    if (!data::oddsOfSameDay(day))
        return result;
    result.oddsOfSameDay = true;

    GapLineWriter writer;
    const auto step = [&](const engine::Prediction& p, int race) {
        const data::RaceTexts& texts = day.texts(race);
        writer.addRace(texts, race, p.gapHorses);
        if (store && store->connected() && qualifiesForHistory(texts, p)) {
            // The race's date as the number YYYYMMDD (0 when it is not one).
            const int32_t ymd = data::intOf(texts.raceDateKey);
            // The review's copy of the race goes into the same transaction.
            bool recorded = false;
            history::RaceWork record;
            if (store->reviewReady())
                record = [&](history::RaceTransaction& t) {
                    recorded = history::review::recordRace(t, recordedRace(p, day, race)).ok();
                };
            const history::StoreReport report =
                store->storeRaceHistory(historyRows(p, ymd), record);
            // Nothing of the race stays when its transaction was not committed.
            result.racesRecorded += recorded && report.committed;
            ++result.racesStored;
            result.rowsStored += report.stored;
            result.rowsFailed += report.failed;
        }
    };
    auto run = runDayExport(day, rememberedRace, options, step, callbacks);
    if (!run)
        return run.error();
    result.run = std::move(run.value());
    result.cancelled = result.run.cancelled;
    result.gapLines = static_cast<int>(writer.lines().size());
    if (result.cancelled)
        return result;

    std::error_code ec;
    std::filesystem::create_directories(gapFile.parent_path(), ec);
    if (ec)
        return Error{ErrorKind::Io,
                     "フォルダーを作成できません: " + data::utf8Of(gapFile.parent_path()) + " (" +
                         ec.message() + ")"};
    if (Status s = data::writeFileAtomic(gapFile, data::sjisLines(writer.lines())); !s)
        return s.error();
    result.written = true;
    return result;
}

Result<EnsuredGapData> ensureGapData(const std::filesystem::path& home, const data::RaceDay& day,
                                     const GapDataHost& host) {
    EnsuredGapData ensured;
    // No race (an odds archive on its own, before any race card), or a date
    // that is not eight digits: no gap file to make.
    auto file = data::gapFile(home, day);
    if (!file)
        return ensured;
    ensured.file = *file;
    std::error_code ec;
    if (std::filesystem::exists(*file, ec))
        return ensured;
    std::filesystem::create_directories(file->parent_path(), ec);
    if (ec)
        return Error{ErrorKind::Io,
                     "フォルダーを作成できません: " + data::utf8Of(file->parent_path()) + " (" +
                         ec.message() + ")"};
    // Gap data need the odds of the same day; without them the import goes on.
    if (!data::oddsOfSameDay(day))
        return ensured;
    const GapDataRun run = host.begin ? host.begin() : GapDataRun{};
    Result<GapDataResult> created = GapDataResult{};
    const auto work = [&] {
        created = createGapData(day, *file, std::nullopt, run.options, run.store, run.callbacks);
    };
    if (run.runner)
        run.runner(work);
    else
        work();
    if (host.end)
        host.end();
    if (!created)
        return created.error();
    ensured.created = std::move(created.value());
    return ensured;
}

} // namespace velmar::bets
