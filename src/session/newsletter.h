#pragma once
// The newsletter: the day's races grouped by venue (at most three venues,
// while the races keep the first race's date) with the labels a1, a2, ...
// b1, ... c1, ..., and the page made of them (bets/newsletter_page.h), one
// file YYYYMMDD.html per day. The desktop command and velmar-cli write the
// same bytes.

#include "bets/day_export.h"
#include "bets/newsletter_page.h"
#include "data/race_day.h"
#include "data/result.h"
#include "engine/prediction.h"

#include <filesystem>
#include <string>
#include <vector>

namespace velmar::session {

// Told after the page was written (then the file), or when it was stopped.
inline constexpr const char* kNewsletterWrittenMessage = "メルマガ用HTMLを書き出しました。";
inline constexpr const char* kNewsletterStoppedMessage =
    "中断しました。ファイルは書き出していません。";

struct NewsletterLists {
    std::vector<std::string> venues;
    std::vector<std::vector<std::string>> races;  // per venue: conditionNameText
    std::vector<std::vector<std::string>> labels; // per venue
    std::vector<std::vector<int>> raceIndices;    // per venue: the race k
    bool operator==(const NewsletterLists&) const = default;
};

NewsletterLists newsletterLists(const data::RaceDay& day);

// "YYYYMMDD.html" from the first race's date; "newsletter.html" when the
// date text is not "YYYY/MM/DD...".
std::string newsletterFileName(const data::RaceDay& day);

// One race of the page from its prediction made in HTML mode.
bets::NewsletterRace newsletterRace(const engine::Prediction& p, const data::RaceTexts& texts,
                                    const std::string& label, const std::string& tocText);

struct NewsletterExport {
    std::filesystem::path file; // written only when the run was not cancelled
    bets::DayRunResult run;
};

// Predicts the listed races in HTML mode (without history lookups, the gauge
// moving race by race), then writes the page into `folder` atomically. A
// cancelled run writes nothing: a page with some races only would pass for
// the whole day. An error of a prediction or of the write leaves an earlier
// file as it was.
Result<NewsletterExport> exportNewsletter(const data::RaceDay& day,
                                          const std::filesystem::path& folder,
                                          const engine::PredictOptions& options,
                                          const bets::DayRunCallbacks& callbacks = {});

// The page itself, for a run that went to its end; empty when cancelled.
struct NewsletterBuild {
    std::string html;
    bets::DayRunResult run;
};
Result<NewsletterBuild> buildNewsletter(const data::RaceDay& day,
                                        const engine::PredictOptions& options,
                                        const bets::DayRunCallbacks& callbacks = {});

} // namespace velmar::session
