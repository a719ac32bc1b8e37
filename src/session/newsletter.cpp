#include "session/newsletter.h"

namespace velmar::session {

NewsletterLists newsletterLists(const data::RaceDay& day) {
    NewsletterLists lists;
    if (day.raceCount == 0) {
        return lists;
    }
    const std::string firstDate = day.texts(0).raceDateText;
    for (int k = 0; k < day.raceCount && day.texts(k).raceDateText == firstDate; ++k) {
        const data::RaceTexts& t = day.texts(k);
        size_t v = 0;
        while (v < lists.venues.size() && lists.venues[v] != t.venueLabel) {
            ++v;
        }
        if (v == lists.venues.size()) {
            if (lists.venues.size() == 3) {
                continue; // at most three venues
            }
            lists.venues.push_back(t.venueLabel);
            lists.races.emplace_back();
            lists.labels.emplace_back();
        }
        lists.races[v].push_back(t.conditionNameText);
        lists.labels[v].push_back(std::string(1, char('a' + v)) +
                                  std::to_string(lists.labels[v].size() + 1));
    }
    return lists;
}

} // namespace velmar::session
