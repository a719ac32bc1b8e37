#pragma once
// The newsletter page: the day's predictions as one static HTML5 page that a
// tipster can publish or mail as it is. UTF-8, one embedded style sheet, no
// scripts and nothing loaded from elsewhere.
//
// The writer knows nothing of predictions: it takes the texts of each race as
// they are to be shown. Cell texts come with the grid's mini-markup
// (<P ALIGN=...>, <B>, <FONT COLOR=...>, <BR>, <A HREF=...>), which becomes
// classes and inline styles; every text from the data goes through
// escapeHtml, so no name can open a tag or an attribute.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::bets {

inline constexpr int kNewsletterColumns = 12;

struct NewsletterCell {
    std::string text; // grid markup, or data text when `plain`
    bool plain = false;
    std::string background; // "#RRGGBB"; empty or white: the page's own
    std::string fontColor;  // "#RRGGBB"; empty or black: the page's own
    bool operator==(const NewsletterCell&) const = default;
};

struct NewsletterRace {
    std::string label;   // a1, a2 ... b1 ...: the race's anchor
    std::string tocText; // its line in the table of contents
    std::string title1;  // the two title lines of the race
    std::string title2;
    std::string pattern; // 本命 / 順当 / 波乱 / 大穴, empty when none
    std::array<std::string, kNewsletterColumns> headers;
    std::vector<std::array<NewsletterCell, kNewsletterColumns>> rows; // horse order
    std::vector<std::string> betLines;                                // the bet-detail text
    bool operator==(const NewsletterRace&) const = default;
};

struct NewsletterVenue {
    std::string name;
    std::vector<NewsletterRace> races;
    bool operator==(const NewsletterVenue&) const = default;
};

struct NewsletterPage {
    std::string dateText; // 2026/12/13(日)
    std::vector<NewsletterVenue> venues;
    bool operator==(const NewsletterPage&) const = default;
};

// The one escaping function of the page: & < > " ' as character references;
// control characters other than tab and line feed, which HTML does not allow
// in text, are dropped.
std::string escapeHtml(std::string_view text);

// A cell's content as HTML: markup read into paragraphs, lines and styled
// runs, then written balanced whatever the markup's own nesting. Tags outside
// the grid's few stay literal text. Colours that are not "#RRGGBB" and
// alignments other than left, center and right are ignored.
std::string cellHtml(const NewsletterCell& cell);

// The whole page.
std::string newsletterPageHtml(const NewsletterPage& page);

} // namespace velmar::bets
