// predictRace: from the lines of one race to the filled prediction.

#include "data/codes.h"
#include "data/horse_line.h"
#include "data/race_day_date.h"
#include "data/race_line.h"
#include "data/sjis.h"
#include "data/text.h"
#include "engine/grid_sort.h"
#include "engine/history_line.h"
#include "engine/indices.h"
#include "engine/past_races.h"
#include "engine/prediction.h"
#include "engine/running_style.h"
#include "engine/standard_data.h"
#include "engine/update_bets.h"

#include <chrono>

namespace velmar::engine {

namespace {

// Returns a date at time 0 only for a real calendar day; for example 2007-02-29 fails ok() because
// 2007 is not a leap year, and buildRunnerRecord then falls back to options.now.
std::optional<DateTime> validDate(int y, int m, int d) {
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)},
                             day{static_cast<unsigned>(d)}};
    if (m < 1 || m > 12 || d < 1 || !ymd.ok())
        return std::nullopt;
    return DateTime{y, m, d, 0};
}

// Date of the race predicted, from its date text "2006/12/24(日)".
DateTime raceDateOf(std::string_view text) {
    const data::RaceDate d = data::RaceDayDate::of(text).value();
    return DateTime{d.year, d.month, d.day, 0};
}

// Per-race inputs shared by every runner of one prediction; messages refers to the prediction's
// own list, so history failures land there in runner order, and the context must not outlive the
// prediction, texts or options it refers to.
struct RunnerContext {
    const data::RaceTexts& texts;
    const PredictOptions& options;
    std::vector<std::string>& messages;
};

// Fills only what the horse line gives (past races, running style, distance change, history rows);
// predictRace adds the entry-line fields afterwards.
RunnerRecord buildRunnerRecord(const data::HorseLine& horse, const RunnerContext& ctx) {
    RunnerRecord r;
    r.horseName = horse.horseNameText();
    r.horseCode = horse.horseCodeValue();

    std::optional<std::vector<HistoryRow>> history;
    // Lookups need a connected supplier and a run that is not day-wide; a failed lookup adds one
    // message and leaves history empty, so no past race of this runner gets a history row, but the
    // prediction goes on.
    if (ctx.options.history && !ctx.options.skipHistory) {
        auto rows = ctx.options.history(r.horseCode);
        if (rows)
            history = std::move(*rows);
        else
            ctx.messages.push_back("DataSet Error...");
    }

    const int today = data::intOf(ctx.texts.distanceText);
    int first = 0, second = 0;
    // Blocks without a finishing code are skipped, so first and second come from the two most
    // recent races actually run. A position that normalises to 0 leaves first at 0, and the next
    // race fills it. Example: block 1 finish 0, block 2 corner "03", block 3 corner "41" give
    // first 3 and second 1.
    for (int k = 1; k <= data::kPastRaceCount; ++k) {
        const data::PastRace race = horse.past(k);
        if (race.finishPosValue() <= 0)
            continue;
        const int pos = normalizePosition(race.corner4());
        if (first == 0)
            first = pos;
        else if (second == 0)
            second = pos;
        // Only the most recent race run that has a surface decides; distanceChangeOf returns None
        // for an empty past surface, so the next race is tried.
        if (r.distanceChange == DistanceChange::None)
            r.distanceChange =
                distanceChangeOf(today, race.distanceValue(), ctx.texts.raceKindLabel,
                                 data::raceKindText(race.jumpFlag(), race.surfaceCode()));
        // Only three records are kept, so ran is set for blocks 1-3 only.
        if (k <= 3)
            r.pastRaces[size_t(k - 1)].ran = true;
    }

    for (int b = 0; b < 3; ++b) {
        const data::PastRace race = horse.past(b + 1);
        PastRaceRecord& past = r.pastRaces[size_t(b)];
        const bool ran = past.ran;
        // pastRaceRecord replaces the whole record, so ran is saved before and restored after.
        past = pastRaceRecord(
            race, data::trackKindNumber(data::raceKindText(race.jumpFlag(), race.surfaceCode())),
            race.distanceValue());
        past.ran = ran;
        const auto date = race.date();
        const auto valid = date ? validDate(date->year, date->month, date->day) : std::nullopt;
        past.date = valid ? *valid : ctx.options.now;
        // A block whose venue name begins with "----" is not listed, gets no history row and is
        // not shown in the grid.
        past.listed = data::sjisLeft(data::venueName(race.venueCode()), 4) != "----";
        if (past.listed && history)
            past.history = historyRowOn(*history, race.raceDate());
    }

    r.raceDate = raceDateOf(ctx.texts.raceDateText);
    // Style is set after the scan because it needs both positions; for 3 and 1 it is FrontRunner.
    r.runningStyle = styleFromPositions(first, second);
    return r;
}

// Venue label, race number and "R"; it prefixes every error message of this prediction.
std::string raceLabelOf(const data::RaceTexts& texts) {
    return texts.venueLabel + texts.raceNoText + "R";
}

} // namespace

// Steps run in a fixed order: every runner is built first, because the front-runner count picks
// the standard-data rows; indices need the standard values and odds; the bet gate needs the marks;
// the final sort comes last so it sees the final values.
Result<Prediction> predictRace(const data::RaceDay& day, int k, const PredictOptions& options) {
    if (k < 0 || k >= day.raceCount)
        return Error{ErrorKind::NotFound, "レース番号 " + std::to_string(k) +
                                              " はこの開催日にありません（全" +
                                              std::to_string(day.raceCount) + "レース）。"};
    auto range = data::runnerRange(day, k);
    if (!range)
        return range.error();

    const data::RaceTexts& texts = day.texts(k);
    const std::string raceLabel = raceLabelOf(texts);
    const int n = range->count();

    Prediction p;
    p.raceIndex = k;
    p.raceNo = data::intOf(texts.raceNoText);
    p.firstRunner = range->first;
    p.lastRunner = range->last;
    p.titleText1 = texts.titleText1;
    p.titleText2 = texts.titleText2;
    p.runners.resize(n);
    p.runnerHintText.resize(n);

    const RunnerContext ctx{texts, options, p.messages};
    // j counts runners within the race, i indexes the day's lines, h is the horse number.
    for (int j = 0; j < n; ++j) {
        const int i = range->first + j;
        const int32_t h = j + 1;
        const data::EntryLine entry{day.entryLine(i)};
        const data::HorseLine horse{day.horseLine(i)};
        RunnerRecord& r = p.runners[j];
        r = buildRunnerRecord(horse, ctx);
        const std::optional<int32_t> weight = data::tryIntOf(entry.weightCarried());
        // One non-numeric weight aborts the whole prediction; runners built so far are discarded
        // with p.
        if (!weight)
            return Error{ErrorKind::InvalidData,
                         raceLabel + " " + std::to_string(h) + "番 " + entry.horseNameText() +
                             ": 斤量（WeightCarried）「" + data::sjisToUtf8(entry.weightCarried()) +
                             "」が数値ではありません。処理を中止します。"};
        r.weight = *weight;
        r.jockeyText = entry.jockeyShortNameText();
        r.jockeyName = entry.jockeyNameText();
        r.frameNo = data::sjisToUtf8(entry.frameNo());
        r.sex = data::sexText(entry.sexCode());
        r.age = entry.ageValue();
        r.cardName = entry.horseNameText();
        // With three or more front runners loadStandardData reads rows 5-8 instead of 1-4.
        if (r.runningStyle == RunningStyle::FrontRunner)
            ++p.frontRunnerCount;
        r.rating = entry.ratingValue();
        p.runnerHintText[j] = data::padRight(r.sex + std::to_string(r.age), 6) +
                              data::padRight(data::coatText(horse.coatCode()), 6);
    }

    auto standard =
        loadStandardData(options.home, texts.venueLabel, texts.raceKindLabel, p.frontRunnerCount,
                         texts.courseLayoutLabel, texts.distanceText);
    if (!standard)
        return Error{standard.error().kind, raceLabel + " 標準データ: " + standard.error().message};
    p.standardValues = standard->values;
    p.messages.insert(p.messages.end(), standard->messages.begin(), standard->messages.end());

    std::optional<std::vector<std::string>> winOdds;
    // One string per horse in horse order, empty where a horse has no odds; a race with no odds at
    // all passes nullopt.
    if (data::hasOdds(day, k)) {
        winOdds.emplace();
        for (int h = 1; h <= n; ++h) {
            auto odds = data::oddsOf(day, k, h);
            winOdds->push_back(odds ? std::string(*odds) : std::string());
        }
    }
    if (Status s = computeIndices(p, winOdds, raceLabel); !s)
        return s.error();
    // The keys are taken before the bet gate: a race without bets still
    // sorts by the marks the index engine gave.
    p.sortTable = sortKeysOf(p);
    updateBetSuggestions(p, day);
    fillWinChances(p, options.winModel);
    reapplySort(p, options.sortCode);
    return p;
}

} // namespace velmar::engine
