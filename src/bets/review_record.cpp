/*
 * Turns a prediction into the race record the review stores, harvests past-race results from a
 * race day's horse lines, and keeps the win-chance model in step. recordDayResults drives the
 * flow: it harvests, stores the results, then refits through refitWinModel. refitWinModel reads
 * every recorded race back through fitRaceOf. winModelForDay picks the stored model for a day's
 * date and falls back to the market.
 */
#include "bets/review_record.h"

#include "bets/review_figures.h"
#include "data/horse_line.h"
#include "data/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace velmar::bets {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), isDigit);
}

// A two-byte number field: two digits, or a blank and a digit.
bool twoDigitField(std::string_view field, int32_t& value) {
    // "12" and " 5" pass (giving 12 and 5); "5 ", "  " and any other length fail.
    if (field.size() != 2 || !isDigit(field[1]) || !(field[0] == ' ' || isDigit(field[0])))
        return false;
    value = (field[0] == ' ' ? 0 : field[0] - '0') * 10 + (field[1] - '0');
    return true;
}

// The codes a finishing position can carry.
bool isFinishCode(int32_t pos) {
    // 0..18 covers no result (0) and the places; the coded range runs from kFinishFell to
    // kFinishExcluded.
    return (pos >= 0 && pos <= 18) ||
           (pos >= history::kFinishFell && pos <= history::kFinishExcluded);
}

int32_t popularityOf(std::string_view field) {
    int32_t v = 0;
    if (!twoDigitField(field, v))
        return 0;
    // A popularity keeps a rank of 1..18 or a did-not-start code; any other code, such as fell,
    // becomes 0.
    const bool rank = v >= 1 && v <= 18;
    const bool didNotStart = v == history::kFinishScratched || v == history::kFinishExcluded;
    return rank || didNotStart ? v : 0;
}

// The horse number at the start of a gap-horse entry (" 5 ウマ").
int32_t gapHorseNo(const std::string& entry) {
    // The first two bytes hold the number, so " 5 ウマ" gives 5.
    return data::intOf(data::trimmed(std::string_view(entry).substr(0, 2)));
}

} // namespace

history::RecordedRace recordedRace(const engine::Prediction& p, const data::RaceDay& day,
                                   int raceIndex) {
    const data::RaceTexts& texts = day.texts(raceIndex);
    history::RecordedRace race;
    race.ymd = data::intOf(texts.raceDateKey);
    race.venueCode = std::string(data::RaceLine{day.raceLine(raceIndex)}.venueCode());
    race.raceNo = data::intOf(texts.raceNoText);
    race.pattern = static_cast<int32_t>(p.racePattern);
    // Each pair maps one of the prediction's ticket lists to the record's list, leaving out
    // kNoTicket placeholders.
    for (const auto& [from, to] :
         {std::pair{&p.tickets.quinella, &race.quinella}, std::pair{&p.tickets.trio, &race.trio},
          std::pair{&p.tickets.trifecta, &race.trifecta}})
        for (const std::string& t : *from)
            if (t != engine::kNoTicket)
                to->push_back(t);

    // qvOrder lists horse numbers best first, and the map turns them into ranks: {7, 3} gives 7→1
    // and 3→2. emplace keeps the first rank of a repeated horse.
    std::map<int32_t, int32_t> qvRank;
    for (size_t i = 0; i < p.rating.qvOrder.size(); ++i)
        qvRank.emplace(p.rating.qvOrder[i], static_cast<int32_t>(i) + 1);
    for (size_t i = 0; i < p.runners.size(); ++i) {
        const engine::RunnerRecord& r = p.runners[i];
        history::RecordedRunner runner;
        // A runner's horse number is its position in p.runners plus one.
        runner.horseNo = static_cast<int32_t>(i) + 1;
        runner.horseCode = r.horseCode;
        // The mark is the first slot u of markedHorses holding the horse, stored as u + 1. The
        // loop stops once a mark is set, so the earlier slot wins.
        for (int u = 0; u < 6 && runner.mark == 0; ++u)
            if (p.markedHorses[static_cast<size_t>(u)] == runner.horseNo)
                runner.mark = u + 1;
        runner.ratingRank = r.ratingRank;
        runner.oddsRank = r.oddsRank;
        if (auto it = qvRank.find(runner.horseNo); it != qvRank.end())
            runner.qvRank = it->second;
        runner.gapHorse =
            std::any_of(p.gapHorses.begin(), p.gapHorses.end(), [&](const std::string& g) {
                // Empty entries are skipped, so a blank entry never matches a horse.
                return !g.empty() && gapHorseNo(g) == runner.horseNo;
            });
        runner.rating = r.rating;
        // Odds are kept in tenths, and only when the prediction has odds: 3.4 is stored as 34.
        if (const auto odds = engine::numericOdds(r.oddsText); odds && p.hasOdds)
            runner.oddsTenths = static_cast<int32_t>(std::lround(*odds * 10.0));
        // The chance is kept in millionths: 0.1234567 is stored as 123457.
        if (r.winChance)
            runner.chanceMillionths = static_cast<int32_t>(std::lround(*r.winChance * 1e6));
        race.runners.push_back(runner);
    }
    return race;
}

HarvestedResults harvestResults(const data::RaceDay& day) {
    HarvestedResults out;
    // Later blocks of the same (horse, date) add nothing; a real result
    // still replaces a "no result" (0) seen first.
    std::map<std::pair<int32_t, int32_t>, history::HorseResult> found;
    for (const std::string& text : day.horseLines) {
        const data::HorseLine line{text};
        const std::string_view code = data::trimmed(line.horseCode());
        // A code that is not seven bytes, or that is not all digits after trimming, gives 0, and
        // every block of that line is then skipped.
        const bool codeOk = line.horseCode().size() == 7 && allDigits(code);
        const int32_t horseCode = codeOk ? data::intOf(code) : 0;
        for (int k = 1; k <= data::kPastRaceCount; ++k) {
            const data::PastRace block = line.past(k);
            // A block without a race, or a race without a date, is no result.
            if (!block.inUse() || data::trimmed(block.raceDate()).empty())
                continue;
            const auto date = reviewDateOf(block.raceDate());
            int32_t finish = 0;
            // Only blocks holding a race and a date reach this point, so skipped counts broken
            // blocks, not empty ones.
            if (horseCode <= 0 || !date || !twoDigitField(block.finishPos(), finish) ||
                !isFinishCode(finish)) {
                ++out.skipped;
                continue;
            }
            const int32_t ymd = *date;
            history::HorseResult r{horseCode, ymd, finish, popularityOf(block.popularity())};
            // The first result per (horse, date) stays; a later one replaces it only when the
            // first had finishPos 0.
            auto [it, added] = found.try_emplace({horseCode, ymd}, r);
            if (!added && it->second.finishPos == 0)
                it->second = r;
        }
    }
    // The map's key order leaves the results ordered by horse code, then by date.
    out.results.reserve(found.size());
    for (auto& [key, r] : found)
        out.results.push_back(r);
    return out;
}

RecordedResults recordDayResults(history::HistoryStore& store, const data::RaceDay& day) {
    RecordedResults recorded;
    // A disconnected store gives all counts 0 and stores nothing.
    if (!store.connected())
        return recorded;
    HarvestedResults h = harvestResults(day);
    recorded.harvested = static_cast<int>(h.results.size());
    recorded.skipped = h.skipped;
    recorded.stored = store.storeResults(h.results);
    // New winners may be known now: the model learns from them.
    if (!h.results.empty() && store.reviewReady())
        (void)refitWinModel(store);
    return recorded;
}

engine::FitRace fitRaceOf(const history::RecordedRace& race) {
    engine::FitRace fit;
    fit.ymd = race.ymd;
    int winners = 0;
    for (const history::RecordedRunner& r : race.runners) {
        std::optional<double> odds;
        // oddsTenths of 0 or less means no odds, and 34 becomes 3.4.
        if (r.oddsTenths > 0)
            odds = r.oddsTenths / 10.0;
        if (r.result && r.result->finishPos == 1) {
            // The winner is the runner's index in fit.field, which matches its position in
            // race.runners.
            fit.winner = static_cast<int>(fit.field.size());
            ++winners;
        }
        fit.field.push_back({r.rating, odds});
    }
    // A dead heat names no single winner: the race tells the fit nothing.
    if (winners != 1)
        fit.winner = -1;
    return fit;
}

Result<engine::WinModel> refitWinModel(history::HistoryStore& store) {
    // Every recorded race is loaded, with no range.
    auto records = store.loadReviewRecords();
    if (!records)
        return records.error();
    std::vector<engine::FitRace> races;
    races.reserve(records->races.size());
    for (const history::RecordedRace& race : records->races)
        races.push_back(fitRaceOf(race));
    const engine::WinModel model = engine::fitWinModel(races);
    // Only a fitted model is stored; a market fallback is returned without being stored.
    if (model.kind == engine::WinModel::Kind::Fitted)
        if (Status s = store.storeWinModel(model); !s)
            return s.error();
    return model;
}

engine::WinModel winModelForDay(history::HistoryStore& store, const data::RaceDay& day) {
    // The market stands in when the store has no review tables or the day has no races.
    if (!store.reviewReady() || day.raceCount <= 0)
        return engine::WinModel::market();
    auto models = store.loadWinModels();
    if (!models)
        return engine::WinModel::market();
    // The first race's date stands for the whole day.
    return engine::modelBefore(*models, data::intOf(day.texts(0).raceDateKey));
}

} // namespace velmar::bets
