/*
 * Computes the review's figures from a snapshot of recorded races. computeReview walks each race
 * in the range and tallies every runner into ReviewLine buckets by mark, by rank, as a gap horse
 * and by pattern. It also compares each runner's O rank with its popularity and scores each race's
 * tickets through ticketOutcome. calibrationOf then walks the same races again, scoring each
 * race's win chances under the model that stood before its day, against the market and against
 * equal chances. reviewDateOf parses eight-digit text and relies on isReviewDate for the calendar
 * check.
 */
#include "bets/review_figures.h"

#include "bets/review_record.h"
#include "engine/win_chance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace velmar::bets {

namespace {

using history::HorseResult;
using history::RecordedRace;
using history::RecordedRunner;

// Every runner counts in runs, and only a runner that ran counts in known. Only places 1 to 3 add
// to wins, top2 and top3, so other codes count as known and placed nowhere.
void count(ReviewLine& line, const HorseResult* result) {
    ++line.runs;
    if (!result || !result->ran())
        return;
    ++line.known;
    const int32_t pos = result->finishPos;
    line.wins += pos == 1;
    line.top2 += pos >= 1 && pos <= 2;
    line.top3 += pos >= 1 && pos <= 3;
}

// A rank outside 1..kReviewRanks, such as 0 for none or 4 and later, is not counted at all.
void countRank(std::array<ReviewLine, kReviewRanks>& lines, int32_t rank, const HorseResult* r) {
    if (rank >= 1 && rank <= kReviewRanks)
        count(lines[static_cast<size_t>(rank - 1)], r);
}

// Horse numbers of a ticket code: three two-digit numbers; 0 where a pair is
// not digits (a quinella's "00" included).
std::array<int32_t, 3> horsesOf(std::string_view code) {
    std::array<int32_t, 3> horses{};
    // The bound stops at a short code: "051203" gives {5, 12, 3}, and "0512" gives {5, 12, 0}.
    for (size_t i = 0; i < 3 && 2 * i + 1 < code.size(); ++i) {
        const char a = code[2 * i], b = code[2 * i + 1];
        if (a >= '0' && a <= '9' && b >= '0' && b <= '9')
            horses[i] = (a - '0') * 10 + (b - '0');
    }
    return horses;
}

// Horse 0, a horse missing from the race and a runner without a result all give null, which
// ticketOutcome treats as unknown.
const HorseResult* resultOf(const RecordedRace& race, int32_t horseNo) {
    if (horseNo == 0)
        return nullptr;
    for (const RecordedRunner& r : race.runners)
        if (r.horseNo == horseNo)
            return r.result ? &*r.result : nullptr;
    return nullptr;
}

void countTickets(TicketLine& line, TicketKind kind, const RecordedRace& race,
                  const std::vector<std::string>& codes) {
    for (const std::string& code : codes) {
        const auto horses = horsesOf(code);
        const TicketOutcome outcome =
            ticketOutcome(kind, {resultOf(race, horses[0]), resultOf(race, horses[1]),
                                 resultOf(race, horses[2])});
        // Every ticket counts, but only a Hit or a Missed outcome counts as decided.
        ++line.tickets;
        line.decided += outcome != TicketOutcome::Undecided;
        line.hits += outcome == TicketOutcome::Hit;
    }
}

} // namespace

bool isReviewDate(int32_t ymd) {
    // February holds 29 here; the leap check below cuts it to 28 in other years.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // For example, 20261213 splits into year 2026, month 12 and day 13.
    const int year = ymd / 10000, month = ymd / 100 % 100, day = ymd % 100;
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    // 2024 and 2000 are leap years; 1900 and 2100 are not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && !leap)
        return day <= 28;
    return day <= kDays[month - 1];
}

// Only exactly eight digits pass, so "2026121" and "2026-1-01" give none. Eight digits stay within
// int32 at 99999999.
std::optional<int32_t> reviewDateOf(std::string_view text) {
    if (text.size() != 8)
        return std::nullopt;
    int32_t ymd = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        ymd = ymd * 10 + (c - '0');
    }
    if (!isReviewDate(ymd))
        return std::nullopt;
    return ymd;
}

TicketOutcome ticketOutcome(TicketKind kind,
                            const std::array<const history::HorseResult*, 3>& horses) {
    // A quinella reads only the first two horses, so its third entry is ignored.
    const size_t n = kind == TicketKind::Quinella ? 2 : 3;
    bool allFit = true;
    for (size_t i = 0; i < n; ++i) {
        const HorseResult* r = horses[i];
        // A horse that did not start rules the ticket out at once, whatever the other horses did.
        if (r && r->didNotStart())
            return TicketOutcome::Missed;
        if (!r || !r->ran()) {
            allFit = false; // unknown: another horse may still rule the ticket out
            continue;
        }
        const int32_t pos = r->finishPos;
        bool fits = false;
        switch (kind) {
        case TicketKind::Quinella:
            fits = pos == 1 || pos == 2;
            break;
        case TicketKind::Trio:
            fits = pos >= 1 && pos <= 3;
            break;
        case TicketKind::Trifecta:
            // The i-th horse of the code must finish in place i + 1; the second horse must finish
            // 2nd.
            fits = pos == static_cast<int32_t>(i) + 1;
            break;
        }
        if (!fits)
            return TicketOutcome::Missed;
    }
    // Hit needs every horse read to have run and fitted. One unknown horse with no miss elsewhere
    // gives Undecided.
    return allFit ? TicketOutcome::Hit : TicketOutcome::Undecided;
}

namespace {

Calibration calibrationOf(const history::ReviewRecords& records, const ReviewRange& range) {
    Calibration c;
    // Races come in date order: the model changes only with the day.
    int32_t modelDay = -1;
    engine::WinModel model;
    double lossModel = 0, lossMarket = 0, lossEqual = 0;
    for (const RecordedRace& race : records.races) {
        if (!range.contains(race.ymd))
            continue;
        const engine::FitRace fit = fitRaceOf(race);
        // A race with no market log chance for its winner is left out of every calibration figure,
        // so c.races counts only the scored races.
        const auto winnerMarket = engine::winnerLogChance(fit, engine::WinModel::market());
        if (!winnerMarket)
            continue;
        // The model is reloaded only when the day changes, which relies on the races coming in
        // date order.
        if (race.ymd != modelDay) {
            model = engine::modelBefore(records.models, race.ymd);
            modelDay = race.ymd;
        }
        const auto p = engine::winChances(fit.field, model);
        int withChance = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            if (!p[i])
                continue;
            ++withChance;
            // The search runs over the inner edges 0.05 to 0.50, so its offset is the band index.
            // For example, p = 0.12 finds 0.15 and lands in band 2 (10-15 %). p = 0.05 lands in
            // band 1, and p of 0.50 or more lands in band 6.
            const auto edge =
                std::upper_bound(kCalibrationEdges.begin() + 1, kCalibrationEdges.end() - 1, *p[i]);
            CalibrationBand& band =
                c.bands[static_cast<size_t>(edge - (kCalibrationEdges.begin() + 1))];
            ++band.runners;
            band.expected += *p[i];
            band.variance += *p[i] * (1 - *p[i]);
            band.wins += static_cast<int>(i) == fit.winner;
        }
        ++c.races;
        // lossEqual adds ln n for the n runners with a chance, which is -ln(1/n): ten such runners
        // add about 2.303.
        lossModel -= std::log(*p[static_cast<size_t>(fit.winner)]);
        lossMarket -= *winnerMarket;
        lossEqual += std::log(static_cast<double>(withChance));
    }
    // With no scored race, every loss and pseudo-R2 stays 0.
    if (c.races > 0) {
        c.logLossModel = lossModel / c.races;
        c.logLossMarket = lossMarket / c.races;
        c.logLossEqual = lossEqual / c.races;
        // A ratio of totals equals the ratio of means because both share the divisor. A winner at
        // 0.25 among ten runners gives 1 - 1.386/2.303 ≈ 0.40.
        c.pseudoR2Model = 1 - lossModel / lossEqual;
        c.pseudoR2Market = 1 - lossMarket / lossEqual;
    }
    return c;
}

} // namespace

ReviewFigures computeReview(const history::ReviewRecords& records, const ReviewRange& range) {
    ReviewFigures f;
    int32_t first = 0, last = 0;
    for (const RecordedRace& race : records.races) {
        if (!range.contains(race.ymd))
            continue;
        ++f.races;
        // first stays 0 until a race in the range is seen, so the first such race sets it.
        first = first == 0 ? race.ymd : std::min(first, race.ymd);
        last = std::max(last, race.ymd);
        for (const RecordedRunner& runner : race.runners) {
            const HorseResult* r = runner.result ? &*runner.result : nullptr;
            const bool known = r && r->ran();
            ++f.runners;
            f.known += known;
            // Marks 6 and 5 are both clamped into the last line: min(6, 5) - 1 = 4.
            if (runner.mark >= 1 && runner.mark <= 6)
                count(f.marks[static_cast<size_t>(std::min(runner.mark, kReviewMarks) - 1)], r);
            countRank(f.ratingRank, runner.ratingRank, r);
            countRank(f.oddsRank, runner.oddsRank, r);
            countRank(f.qvRank, runner.qvRank, r);
            if (runner.gapHorse)
                count(f.gapHorses, r);
            // Only the ◎ horse (mark 1) counts towards its race's pattern.
            if (runner.mark == 1 && race.pattern >= 0 && race.pattern < kReviewPatterns)
                count(f.patterns[static_cast<size_t>(race.pattern)], r);
            if (known && r->popularity >= 1 && r->popularity <= 18) {
                ++f.popularity.known;
                // For example, O rank 3 against popularity 4 gives off 1, which counts as within1
                // but not as exact.
                const int32_t off = std::abs(runner.oddsRank - r->popularity);
                f.popularity.exact += off == 0;
                f.popularity.within1 += off <= 1;
            }
        }
        countTickets(f.quinella, TicketKind::Quinella, race, race.quinella);
        countTickets(f.trio, TicketKind::Trio, race, race.trio);
        countTickets(f.trifecta, TicketKind::Trifecta, race, race.trifecta);
    }
    // An open end takes the earliest or latest date seen, and stays 0 when no race falls in the
    // range.
    f.from = range.from != 0 ? range.from : first;
    f.to = range.to != 0 ? range.to : last;
    // The calibration walks the records again on its own, with the same range.
    f.calibration = calibrationOf(records, range);
    return f;
}

} // namespace velmar::bets
