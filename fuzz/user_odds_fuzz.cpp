// A user-odds file ("UserOdds/YYYYMMDD.ods") as stored, updated the way an
// entry of typed ranks updates it.

#include "engine/user_odds.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace velmar::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = userOddsLines(bytes);
    const std::string value = "3,1,2";

    const std::vector<std::string> once = setIniValue(lines, "東京11R", "OddsRank", value);
    // The key line is replaced or added, a missing section comes with it.
    FUZZ_CHECK(once.size() >= lines.size() && once.size() <= lines.size() + 2);
    FUZZ_CHECK(std::find(once.begin(), once.end(), "OddsRank=" + value) != once.end());
    // Storing the same ranks again changes nothing.
    FUZZ_CHECK(setIniValue(once, "東京11R", "OddsRank", value) == once);
    return 0;
}
