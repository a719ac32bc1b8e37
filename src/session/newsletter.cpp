/*
 * Turns a race day into the newsletter page. newsletterLists groups the races of the first date by
 * venue and labels them. buildNewsletter predicts each listed race through bets::runDayRaces,
 * makes each prediction into a page race with newsletterRace, and renders the HTML only for a run
 * that was not cancelled. exportNewsletter writes that HTML to a file named by newsletterFileName.
 */
#include "session/newsletter.h"

#include "bets/bet_text.h"
#include "data/atomic_writer.h"
#include "data/race_day_date.h"
#include "data/text.h"
#include "data/utf8_path.h"
#include "engine/running_style.h"
#include "present/newsletter_grid.h"

#include <cctype>

namespace velmar::session {

namespace {

// The newsletter grid's columns that hold the data's own text (horse name,
// jockey) rather than cell markup.
bool isDataColumn(size_t column) {
    // Cells in these two columns are flagged as data in their NewsletterCell; every other column
    // is passed on as markup.
    return column == 3 || column == 5;
}

} // namespace

NewsletterLists newsletterLists(const data::RaceDay& day) {
    NewsletterLists lists;
    // With no races the lists stay empty, and day.texts(0) is never read.
    if (day.raceCount == 0) {
        return lists;
    }
    const std::string firstDate = day.texts(0).raceDateText;
    // The loop ends at the first race whose date text differs from race 0's, so every race after
    // it is left out, even one that returns to the first date.
    for (int k = 0; k < day.raceCount && day.texts(k).raceDateText == firstDate; ++k) {
        const data::RaceTexts& t = day.texts(k);
        size_t v = 0;
        // A linear search for the venue's slot; v ends at size() when the venue is new.
        while (v < lists.venues.size() && lists.venues[v] != t.venueLabel) {
            ++v;
        }
        if (v == lists.venues.size()) {
            // A fourth venue's race is skipped with continue rather than break, so later races of
            // the first three venues still join.
            if (lists.venues.size() == 3) {
                continue; // at most three venues
            }
            lists.venues.push_back(t.venueLabel);
            lists.races.emplace_back();
            lists.labels.emplace_back();
            lists.raceIndices.emplace_back();
        }
        lists.races[v].push_back(t.conditionNameText);
        // A label is the venue slot's letter plus the race's 1-based position in that venue: the
        // second race of the first venue is "a2", and the first race of the third venue is "c1".
        lists.labels[v].push_back(std::string(1, char('a' + v)) +
                                  std::to_string(lists.labels[v].size() + 1));
        lists.raceIndices[v].push_back(k);
    }
    return lists;
}

std::string newsletterFileName(const data::RaceDay& day) {
    // A day without races gives an empty date, which ends in "newsletter.html".
    const std::string date = day.raceCount > 0 ? day.texts(0).raceDateText : std::string();
    // "YYYY/MM/DD(曜)"
    const bool shaped = date.size() >= 10 && date[4] == '/' && date[7] == '/';
    std::string digits = shaped ? data::RaceDayDate::of(date).compact() : std::string();
    // If any non-digit is left in the compact form, the digits are dropped and the default name is
    // used.
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            digits.clear();
            break;
        }
    }
    return (digits.empty() ? std::string("newsletter") : digits) + ".html";
}

bets::NewsletterRace newsletterRace(const engine::Prediction& p, const data::RaceTexts& texts,
                                    const std::string& label, const std::string& tocText) {
    bets::NewsletterRace race;
    race.label = label;
    race.tocText = tocText;
    race.title1 = p.titleText1;
    race.title2 = p.titleText2;
    // The pattern name is given only when the prediction shows bets; otherwise it is empty.
    race.pattern = p.betsShown ? std::string(engine::patternName(p.racePattern)) : std::string();
    const present::HtmlGrid grid = present::newsletterGrid(p);
    race.headers = grid.headers;
    for (const auto& gridRow : grid.rows) {
        auto& row = race.rows.emplace_back();
        // Each cell is copied with its text, background, font colour and the data-column flag of
        // its index.
        for (size_t c = 0; c < row.size(); ++c) {
            const present::GridCell& cell = gridRow[c];
            row[c] =
                bets::NewsletterCell{cell.text, isDataColumn(c), cell.background, cell.fontColor};
        }
    }
    race.betLines = bets::betText(p, texts).lines;
    return race;
}

Result<NewsletterBuild> buildNewsletter(const data::RaceDay& day,
                                        const engine::PredictOptions& options,
                                        const bets::DayRunCallbacks& callbacks) {
    const NewsletterLists lists = newsletterLists(day);
    // Maps the run's flat race number i to a venue slot and a position within that venue.
    struct Entry {
        size_t venue;
        size_t index;
    };
    std::vector<Entry> entries;
    bets::NewsletterPage page;
    page.dateText = day.raceCount > 0 ? day.texts(0).raceDateText : std::string();
    // Every venue gets its page slot before any prediction runs, so step can push into
    // page.venues[e.venue] by index.
    for (size_t v = 0; v < lists.venues.size(); ++v) {
        page.venues.push_back(bets::NewsletterVenue{lists.venues[v], {}});
        for (size_t i = 0; i < lists.raceIndices[v].size(); ++i)
            entries.push_back(Entry{v, i});
    }

    // A day-wide run: no history lookups while the progress shows.
    engine::PredictOptions inRun = options;
    // The caller's options are copied and stay unchanged; only this copy skips history.
    inRun.skipHistory = true;
    const auto predict = [&](int i) {
        const Entry& e = entries[size_t(i)];
        // Converts the flat number i into the day's race index k before predicting.
        return engine::predictRace(day, lists.raceIndices[e.venue][e.index], inRun);
    };
    const auto step = [&](const engine::Prediction& p, int i) {
        const Entry& e = entries[size_t(i)];
        // The texts are looked up by the prediction's own raceIndex.
        const data::RaceTexts& texts = day.texts(p.raceIndex);
        // The contents name the race by its number before its conditions.
        const std::string toc = std::to_string(data::intOf(texts.raceNoText)) + "R " +
                                data::trim(lists.races[e.venue][e.index]);
        page.venues[e.venue].races.push_back(
            newsletterRace(p, texts, lists.labels[e.venue][e.index], toc));
    };
    auto run =
        bets::runDayRaces(static_cast<int>(entries.size()), std::nullopt, predict, step, callbacks);
    // A failed run returns its error before any page is rendered.
    if (!run)
        return run.error();
    NewsletterBuild built;
    built.run = std::move(*run);
    // A cancelled run leaves html empty.
    if (!built.run.cancelled)
        built.html = bets::newsletterPageHtml(page);
    return built;
}

Result<NewsletterExport> exportNewsletter(const data::RaceDay& day,
                                          const std::filesystem::path& folder,
                                          const engine::PredictOptions& options,
                                          const bets::DayRunCallbacks& callbacks) {
    auto built = buildNewsletter(day, options, callbacks);
    if (!built)
        return built.error();
    NewsletterExport out;
    // The path is set before the cancel check, so a cancelled export still reports the file name,
    // although no file is written.
    out.file = folder / data::pathFromUtf8(newsletterFileName(day));
    out.run = std::move(built->run);
    if (out.run.cancelled)
        return out;
    if (Status written = data::writeFileAtomic(out.file, built->html); !written)
        return written.error();
    return out;
}

} // namespace velmar::session
