#pragma once
// The review: did the predictions come true? From the recorded races and the
// results later race days reported, the hit rates by mark, by rank, of the gap
// horses, by pattern, of the tickets, and how well the predicted odds foresaw
// the market's popularity.
//
// computeReview is a pure function of a snapshot of records, so a window may
// run it on a worker thread; reading the snapshot is the history store's.

#include "history/review_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::bets {

// Dates YYYYMMDD, both ends included; 0 leaves that end open.
struct ReviewRange {
    int32_t from = 0;
    int32_t to = 0;
    bool contains(int32_t ymd) const {
        return (from == 0 || ymd >= from) && (to == 0 || ymd <= to);
    }
};

// True for YYYYMMDD of a real calendar day (years from 1900 on).
bool isReviewDate(int32_t ymd);
// The date of an eight-digit text YYYYMMDD; none for anything else.
std::optional<int32_t> reviewDateOf(std::string_view text);

// Runners of one kind and how they finished. known: their result is known
// (they ran: a place, or 31-33, which count as known and not placed).
struct ReviewLine {
    int runs = 0;
    int known = 0;
    int wins = 0; // finished 1st
    int top2 = 0; // 1st or 2nd
    int top3 = 0; // 1st to 3rd
    bool operator==(const ReviewLine&) const = default;
};

// Tickets of one bet type. decided: the outcome is certain (it hit, or a
// horse's result rules a hit out).
struct TicketLine {
    int tickets = 0;
    int decided = 0;
    int hits = 0;
    bool operator==(const TicketLine&) const = default;
};

// Runners with a known result and a popularity of 1..18; of them those whose
// O rank equals the popularity, and those within one place of it.
struct PopularityLine {
    int known = 0;
    int exact = 0;
    int within1 = 0;
    bool operator==(const PopularityLine&) const = default;
};

// Runners whose win chance fell in one band [from, to), and how many of them
// won against how many the chances expected (the sum of the chances).
struct CalibrationBand {
    double from = 0;
    double to = 0;
    int runners = 0;
    double expected = 0;
    double variance = 0; // sum of p (1 - p): the square of the standard error of the wins
    int wins = 0;
    bool operator==(const CalibrationBand&) const = default;
};

inline constexpr int kCalibrationBands = 7;
// Band edges of the win chance: 0-5 %, 5-10 %, 10-15 %, 15-20 %, 20-30 %,
// 30-50 %, 50-100 %.
inline constexpr std::array<double, kCalibrationBands + 1> kCalibrationEdges = {
    0.0, 0.05, 0.10, 0.15, 0.20, 0.30, 0.50, 1.0};

// The bands with their edges and nothing counted.
constexpr std::array<CalibrationBand, kCalibrationBands> emptyCalibrationBands() {
    std::array<CalibrationBand, kCalibrationBands> bands{};
    for (size_t b = 0; b < bands.size(); ++b) {
        bands[b].from = kCalibrationEdges[b];
        bands[b].to = kCalibrationEdges[b + 1];
    }
    return bands;
}

// How the win chances stood the results, over the period's races with a
// known winner, each scored with the model as it stood before its day. The
// log-loss is the mean of -ln(chance of the winner); McFadden's pseudo-R2
// compares it with equal chances for all runners with a chance.
struct Calibration {
    int races = 0;
    std::array<CalibrationBand, kCalibrationBands> bands = emptyCalibrationBands();
    double logLossModel = 0;
    double logLossMarket = 0;
    double logLossEqual = 0;
    double pseudoR2Model = 0;
    double pseudoR2Market = 0;
    bool operator==(const Calibration&) const = default;
};

inline constexpr int kReviewMarks = 5;    // ◎ ○ ▲ △ × (both × as one)
inline constexpr int kReviewRanks = 3;    // ranks 1, 2, 3
inline constexpr int kReviewPatterns = 5; // 0 none, 1 本命 .. 4 大穴

struct ReviewFigures {
    // The range as given, or the first and last recorded date for an open
    // end; 0 when nothing is recorded there.
    int32_t from = 0;
    int32_t to = 0;
    int races = 0;
    int runners = 0;
    int known = 0;
    std::array<ReviewLine, kReviewMarks> marks;
    std::array<ReviewLine, kReviewRanks> ratingRank;
    std::array<ReviewLine, kReviewRanks> oddsRank;
    std::array<ReviewLine, kReviewRanks> qvRank;
    ReviewLine gapHorses;
    std::array<ReviewLine, kReviewPatterns> patterns; // the ◎ horses of each pattern
    TicketLine quinella;
    TicketLine trio;
    TicketLine trifecta;
    PopularityLine popularity;
    Calibration calibration;
    bool operator==(const ReviewFigures&) const = default;
};

// Mark symbols of the review's mark lines, index 0..4.
inline constexpr std::array<const char*, kReviewMarks> kReviewMarkSymbols = {"◎", "○", "▲", "△",
                                                                             "×"};

// The figures of the recorded races whose date lies in the range.
ReviewFigures computeReview(const history::ReviewRecords& records, const ReviewRange& range);

// How one ticket stands against its horses' results.
enum class TicketOutcome { Undecided, Missed, Hit };

enum class TicketKind { Quinella, Trio, Trifecta };

// The outcome of one ticket from the results of its horses in the order of
// its code (quinella: the first two; null: no result known). Quinella hits
// when both finished 1st or 2nd, trio when all three finished 1st to 3rd,
// trifecta when they finished 1st, 2nd and 3rd in that order. It is missed
// as soon as one horse's result rules a hit out: it ran and finished where
// the ticket cannot use it, or it did not start (34, 35).
TicketOutcome ticketOutcome(TicketKind kind,
                            const std::array<const history::HorseResult*, 3>& horses);

} // namespace velmar::bets
