#include "session/day_import.h"

#include "bets/review_record.h"

namespace velmar::session {

Result<DayImport> importDay(const std::filesystem::path& home, const std::filesystem::path& archive,
                            const data::RaceDay& current, const DayImportHost& host) {
    Result<data::ImportedDay> imported = data::ImportedDay{};
    const auto extract = [&] {
        imported = data::importArchive(home, archive, current, host.progress);
    };
    if (host.runner) {
        host.runner(extract);
    } else {
        extract();
    }
    if (!imported) {
        return imported.error();
    }
    // The results the day's horse lines carry, for the review. The counts are
    // only a report: a result that could not be stored is harvested again
    // with the next day that carries it, and the import goes on either way.
    engine::WinModel model = engine::WinModel::market();
    if (history::HistoryStore* store = host.history ? host.history() : nullptr) {
        (void)bets::recordDayResults(*store, imported->day);
        // Fitted on the results just recorded, for the day's own gap data.
        model = bets::winModelForDay(*store, imported->day);
    }
    bets::GapDataHost gapData = host.gapData;
    gapData.begin = [&host, &model] {
        bets::GapDataRun run = host.gapData.begin ? host.gapData.begin() : bets::GapDataRun{};
        run.options.winModel = model;
        return run;
    };
    auto ensured = bets::ensureGapData(home, imported->day, gapData);
    if (!ensured) {
        return ensured.error();
    }
    return DayImport{std::move(*imported), std::move(*ensured), std::move(model)};
}

} // namespace velmar::session
