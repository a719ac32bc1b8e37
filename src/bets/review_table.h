#pragma once
// The review's figures as the user reads them: tables of counts with rates in
// percent and, beside the rates, the coverage (how many of the counted
// runners or tickets have a known outcome). The terminal, the review window
// and its CSV export show the same cells.

#include "bets/review_figures.h"

#include <string>
#include <vector>

namespace velmar::bets {

struct ReviewTable {
    std::string title;
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows; // the first cell names the row
    bool operator==(const ReviewTable&) const = default;
};

inline constexpr const char* kNothingRecordedText = "記録された予想はありません。";

// part ÷ whole in percent with one decimal ("28.6%"); "-" when whole is 0.
std::string percentText(int part, int whole);

// "2027/01/02〜2027/02/28"; an end without a date is left empty.
std::string reviewPeriodText(const ReviewFigures& figures);

// The summary, the marks, the R, O and QV ranks, the gap horses, the ◎ horses
// by pattern, the tickets and the popularity, in this order; then, when races
// with a known winner had chances, the calibration of the win chances by
// band and the log-loss and pseudo-R2 of the model and of the market.
std::vector<ReviewTable> reviewTables(const ReviewFigures& figures);

} // namespace velmar::bets
