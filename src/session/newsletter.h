#pragma once
// The newsletter pass's working lists: conditionNameText of the races grouped
// by venue (at most three venues, while the races keep the first race's
// date) and the labels a1, a2, ... b1, ... c1, ...

#include "data/race_day.h"

#include <string>
#include <vector>

namespace velmar::session {

struct NewsletterLists {
    std::vector<std::string> venues;
    std::vector<std::vector<std::string>> races;  // per venue
    std::vector<std::vector<std::string>> labels; // per venue
    bool operator==(const NewsletterLists&) const = default;
};

NewsletterLists newsletterLists(const data::RaceDay& day);

} // namespace velmar::session
