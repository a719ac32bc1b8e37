/*
 * Connects the review to the history store and to a CSV file. reviewFigures loads the range's
 * records and runs computeReview on them. writeReviewCsv builds the tables, turns them into lines
 * through reviewCsvLines, and writes them out as Shift-JIS, replacing the file atomically.
 */
#include "bets/review_report.h"

#include "data/atomic_writer.h"
#include "data/sjis.h"

namespace velmar::bets {

namespace {

// Only a comma or a double quote triggers quoting, and quotes inside are doubled: a"b becomes
// "a""b".
std::string csvCell(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvLine(const std::vector<std::string>& cells) {
    std::string line;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i)
            line += ',';
        line += csvCell(cells[i]);
    }
    return line;
}

} // namespace

Result<ReviewFigures> reviewFigures(history::HistoryStore& store, const ReviewRange& range) {
    // The store reads only the range's dates, and computeReview filters by the same range again.
    auto records = store.loadReviewRecords(range.from, range.to);
    if (!records)
        return records.error();
    return computeReview(*records, range);
}

std::vector<std::string> reviewCsvLines(const std::vector<ReviewTable>& tables) {
    std::vector<std::string> lines;
    for (const ReviewTable& t : tables) {
        // The title stands on a line of its own, and the empty line pushed at the end separates
        // one table from the next.
        lines.push_back(csvCell(t.title));
        lines.push_back(csvLine(t.headers));
        for (const auto& row : t.rows)
            lines.push_back(csvLine(row));
        lines.emplace_back();
    }
    return lines;
}

Status writeReviewCsv(const std::filesystem::path& file, const ReviewFigures& figures) {
    return data::writeFileAtomic(file, data::sjisLines(reviewCsvLines(reviewTables(figures))));
}

} // namespace velmar::bets
