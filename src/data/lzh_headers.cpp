/*
 * Walks the chain of LZH headers in a byte buffer, recording each entry's method and stored data
 * CRC, and sets the attribute byte of level 1 and 2 headers to 0x20 in place. walkLzhHeaders steps
 * from one header to the next by the header length plus the packed size. It stops at the end
 * marker, at the end of the buffer, or at the first header it cannot read, and reports which of
 * these it met. The level 1 repair keeps the header's 8-bit sum matching. The level 2 repair
 * recomputes the header CRC with lzhCrc16.
 */
#include "data/lzh_headers.h"

#include <array>

namespace velmar::data {

namespace {

unsigned byteAt(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]);
}
unsigned le16(const std::string& b, std::size_t at) {
    return byteAt(b, at) | (byteAt(b, at + 1) << 8);
}
std::uint64_t le32(const std::string& b, std::size_t at) {
    return le16(b, at) | (static_cast<std::uint64_t>(le16(b, at + 2)) << 16);
}

// A level 3 header claiming more than 64 KiB is reported as oversized instead of being passed on.
constexpr std::uint64_t kMaxLevel3Header = 64 * 1024;

void fixAttributeLevel1(std::string& b, std::size_t pos) {
    // Worked example: a sum byte of 0x10 and an attribute of 0x22 give a new sum of (0x10 + 0x20 -
    // 0x22) & 0xFF = 0x0E, which is the same change the attribute byte makes.
    unsigned old = byteAt(b, pos + 19);
    if (old == 0x20)
        return;
    // Level 0/1 headers carry an 8-bit sum of their bytes from offset 2.
    b[pos + 1] = static_cast<char>((byteAt(b, pos + 1) + 0x20 - old) & 0xFF);
    b[pos + 19] = 0x20;
}

void fixAttributeLevel2(std::string& b, std::size_t pos, std::size_t headerLen) {
    if (byteAt(b, pos + 19) == 0x20)
        return;
    // Find the header CRC (extended header 0x00); the fix is only made when
    // that CRC was right, so a damaged header stays damaged.
    std::optional<std::size_t> crcAt;
    // In level 2, the extended headers start at offset 26, and the size of the first one is the
    // 16-bit field at 24. Each extended header ends with the size of the next, so the loop follows
    // that chain until it reads a size of 0.
    std::size_t e = pos + 26;
    std::size_t size = le16(b, pos + 24);
    while (size != 0) {
        // A size below 3, or one that runs past the header, leaves the header untouched.
        if (size < 3 || e + size > pos + headerLen)
            return;
        // Type 0x00 is the header CRC record, and its two CRC bytes follow the type byte; when
        // several appear, the last one wins.
        if (byteAt(b, e) == 0x00 && size >= 5)
            crcAt = e + 1;
        std::size_t next = e + size - 2;
        size = le16(b, next);
        e = next + 2;
    }
    std::string_view header(b.data() + pos, headerLen);
    // The CRC is taken over a copy with its own two bytes zeroed. header views b, so the second
    // call also sees the attribute byte that was just set.
    auto crcWithout = [&](std::size_t at) {
        std::string copy(header);
        copy[at - pos] = copy[at - pos + 1] = '\0';
        return lzhCrc16(copy);
    };
    // A header without a CRC record gets its byte set with nothing to check.
    if (crcAt && crcWithout(*crcAt) != le16(b, *crcAt))
        return;
    b[pos + 19] = 0x20;
    if (crcAt) {
        std::uint16_t crc = crcWithout(*crcAt);
        b[*crcAt] = static_cast<char>(crc & 0xFF);
        b[*crcAt + 1] = static_cast<char>(crc >> 8);
    }
}

} // namespace

LzhHeaderWalk walkLzhHeaders(std::string& b) {
    LzhHeaderWalk w;
    std::size_t pos = 0;
    const std::size_t n = b.size();
    while (true) {
        // A zero byte where a header would start is the end marker; ending exactly at the buffer's
        // end also counts as complete.
        if (pos == n || (pos < n && b[pos] == '\0')) {
            w.complete = true;
            return w;
        }
        if (pos + 26 > n)
            return w;
        // Bytes 2 to 6 must have the shape of a method id such as -lh5-; anything else ends the
        // walk as incomplete.
        if (b[pos + 2] != '-' || b[pos + 3] != 'l' || b[pos + 6] != '-')
            return w;
        LzhHeader h;
        h.method = b.substr(pos + 2, 5);
        const std::uint64_t packed = le32(b, pos + 7);
        const unsigned level = byteAt(b, pos + 20);
        std::size_t headerLen = 0;
        switch (level) {
        case 0:
        case 1: {
            // Levels 0 and 1 store the header size minus 2 in byte 0. The data CRC follows the
            // name, whose length is byte 21.
            headerLen = byteAt(b, pos) + 2;
            std::size_t nameLen = byteAt(b, pos + 21);
            if (headerLen < 24 || pos + 24 + nameLen > n)
                return w;
            h.crc = static_cast<std::uint16_t>(le16(b, pos + 22 + nameLen));
            // The sum repair is made only when the whole header lies inside the buffer.
            if (level == 1 && pos + headerLen <= n)
                fixAttributeLevel1(b, pos);
            break;
        }
        case 2:
            headerLen = le16(b, pos);
            h.crc = static_cast<std::uint16_t>(le16(b, pos + 21));
            if (headerLen < 26 || pos + headerLen > n)
                return w;
            fixAttributeLevel2(b, pos, headerLen);
            break;
        case 3:
            if (pos + 28 > n)
                return w;
            headerLen = le32(b, pos + 24);
            h.crc = static_cast<std::uint16_t>(le16(b, pos + 21));
            // This is checked before the lower bound, so a huge claim is reported as oversized,
            // with the index the header would have had.
            if (headerLen > kMaxLevel3Header || headerLen > n - pos) {
                w.oversized = w.headers.size();
                return w;
            }
            if (headerLen < 28)
                return w;
            break;
        default:
            return w;
        }
        w.headers.push_back(h);
        // The header is recorded even when its data runs past the end; the walk then returns as
        // incomplete.
        if (headerLen + packed > n - pos)
            return w; // truncated
        pos += headerLen + packed;
    }
}

std::uint16_t lzhCrc16(std::string_view bytes, std::uint16_t crc) {
    // The table is built once. Each entry is one byte pushed through eight shifts of the reflected
    // 0xA001 polynomial.
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
            t[i] = static_cast<std::uint16_t>(c);
        }
        return t;
    }();
    for (unsigned char b : bytes)
        crc = static_cast<std::uint16_t>(table[(crc ^ b) & 0xFF] ^ (crc >> 8));
    return crc;
}

} // namespace velmar::data
