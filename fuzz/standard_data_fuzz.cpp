// A standard data file ("Data/<course>.dat") as stored: byte 0 is the number
// of front runners of the race, the rest the file.

#include "engine/standard_data.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string_view>

using namespace velmar::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int frontRunners = data[0] % 8;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    FUZZ_CHECK(swapNibbles(swapNibbles(bytes)) == bytes);

    auto read = readStandardData(bytes, "05D1600.dat", frontRunners);
    if (!read) {
        FUZZ_CHECK(!read.error().message.empty());
        return 0;
    }
    // A malformed line stops the reading with one message.
    FUZZ_CHECK(read->messages.size() <= 1);
    return 0;
}
