#pragma once
// The header chain of an LZH archive, walked by our own code: each entry's
// method and data CRC (an independent check of what libarchive extracts),
// and the repair of one quirk: Amiga LhA writes its protection bits into the
// MS-DOS attribute byte of level 1 and 2 headers, and libarchive refuses any
// value there but 0x20.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmar::data {

struct LzhHeader {
    std::string method;
    std::uint16_t crc = 0;
};

struct LzhHeaderWalk {
    std::vector<LzhHeader> headers;
    bool complete = false; // reached the end marker or the end of the file cleanly
    // Index of a level 3 header claiming more bytes than the archive holds.
    // libarchive would try to allocate that much (up to 4 GB) before finding
    // out, so reading stops before it.
    std::optional<std::size_t> oversized;
};

// Walks the headers of the archive bytes, repairing attribute bytes in place
// (a header whose CRC was wrong stays as it was).
LzhHeaderWalk walkLzhHeaders(std::string& bytes);

// CRC-16 of LZH archives (polynomial 0xA001, reflected), over headers and data.
std::uint16_t lzhCrc16(std::string_view bytes, std::uint16_t crc = 0);

} // namespace velmar::data
