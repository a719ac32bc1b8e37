#pragma once
// The generator's fixed tables: name pools for horses, people and past races,
// and the courses of the ten central venues.

#include "tools/gen_random.h"

#include <string>
#include <vector>

namespace velmar::tools {

// Name pools (UTF-8). Horse names are a prefix and a suffix, katakana, at most
// nine characters.
extern const std::vector<std::string> kNamePrefixes;
extern const std::vector<std::string> kNameSuffixes;
extern const std::vector<std::string> kSires;
extern const std::vector<std::string> kDamSuffixes;

struct Person {
    std::string full;
    std::string shortName;
};
extern const std::vector<Person> kJockeys;
extern const std::vector<std::string> kTrainers;
extern const std::vector<std::string> kOwners;
extern const std::vector<std::string> kBreeders;

// Short names (at most seven full-width characters) of open and graded races.
struct NamedPast {
    std::string name;
    std::string grade;
    bool jump;
    bool twoYear;
};
extern const std::vector<NamedPast> kPastNames;

struct Course {
    char surface; // '1' turf, '0' dirt, 'J' steeplechase
    int distance;
    char layout; // course-layout code
};

struct Venue {
    std::string code;
    int meetingNo;
    char turn; // '0' right, '1' left
    std::vector<Course> courses;
};

// The ten central venues, in the order a day takes them.
extern const std::vector<Venue> kVenues;
// Venue codes of local racing, where some horses ran their first races.
extern const std::vector<std::string> kLocalVenues;

// The central venue of a code; null for any other code.
const Venue* venueByCode(const std::string& code);

// A course of the venue on that surface, within the distances when one fits;
// otherwise any course on the surface, otherwise the venue's first course.
Course pickCourse(GenRandom& rng, const Venue& v, char surface, int minDist = 0,
                  int maxDist = 9999);

} // namespace velmar::tools
