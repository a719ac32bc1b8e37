/*
 * Converts between CP932 bytes and UTF-8 through the tables of cp932_table.h, and measures UTF-8
 * text by its CP932 width. Decoding looks each byte or byte pair up directly in those tables.
 * Encoding uses an inverse table built on first use from the same tables. The width helpers walk
 * the UTF-8 characters, counting one column for single bytes and half-width katakana and two for
 * anything else.
 */
#include "data/sjis.h"

#include "data/cp932_table.h"

#include <cstdint>
#include <vector>

namespace velmar::data {
namespace {

// Length of the UTF-8 sequence starting with `c`, 0 when `c` cannot start one.
size_t utf8Length(unsigned char c) {
    if (c < 0x80)
        return 1;
    // C0 and C1 could only start overlong two-byte forms, so they start none.
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

// Length of the UTF-8 character at `pos`, clamped to the text; 1 for a stray byte.
size_t charLength(std::string_view s, size_t pos) {
    size_t n = utf8Length(static_cast<unsigned char>(s[pos]));
    // A truncated sequence at the end is counted as one stray byte.
    if (n == 0 || pos + n > s.size())
        return 1;
    return n;
}

int charWidth(std::string_view s, size_t pos, size_t len) {
    if (len == 1)
        return 1;
    // Half-width katakana U+FF61..U+FF9F: EF BD A1..EF BE 9F
    if (len == 3 && static_cast<unsigned char>(s[pos]) == 0xEF) {
        unsigned c1 = static_cast<unsigned char>(s[pos + 1]);
        unsigned c2 = static_cast<unsigned char>(s[pos + 2]);
        // For example, U+FF71 is EF BD B1 and counts as one column.
        if ((c1 == 0xBD && c2 >= 0xA1) || (c1 == 0xBE && c2 <= 0x9F))
            return 1;
    }
    return 2;
}

// The code point of the well-formed UTF-8 character at the start of `s`
// (overlong forms and surrogates refused), with its length; length 0 when
// the bytes are not one.
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;
};

Decoded decodeUtf8(std::string_view s) {
    const size_t n = utf8Length(static_cast<unsigned char>(s[0]));
    if (n == 0 || n > s.size())
        return {};
    // The lead byte keeps its 7-n low bits: for C3 A9 that is 0x03, and 0x03<<6 | 0x29 gives
    // U+00E9.
    char32_t cp = static_cast<unsigned char>(s[0]) & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[k]);
        if ((c & 0xC0) != 0x80)
            return {};
        cp = cp << 6 | (c & 0x3F);
    }
    // Indexed by length: a value below the least that needs n bytes, such as E0 80 80 for U+0000,
    // is overlong.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kShortest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return {};
    return {cp, n};
}

void appendUtf8(std::string& out, char32_t cp) {
    // Writes one to three bytes, the forms of code points up to U+FFFF.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int leadIndex(unsigned char lead) {
    // Row in the table: leads 0x81..0x9F take rows 0..30, and leads from 0xE0 follow from row 31.
    return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + (0x9F - 0x81 + 1);
}

// The character of a double-byte code, 0 when there is none.
char32_t decodePair(unsigned char lead, unsigned char trail) {
    // A trail byte outside the table's columns has no character.
    if (trail < cp932::kTrailFirst || trail >= cp932::kTrailFirst + cp932::kTrailCount)
        return 0;
    return cp932::kDoubleBytes[leadIndex(lead)][trail - cp932::kTrailFirst];
}

// Code point (BMP) -> CP932 code (one byte below 0x100), 0 for none: the
// decoding table inverted once, with the preferred code of a character that
// has several (see cp932_table.h).
class EncodeTable final {
  public:
    EncodeTable() : codes_(0x10000, 0) {
        // The single bytes 0x80..0xFF are all below the double-byte codes offered after them.
        for (int b = 0x80; b < 0x100; ++b)
            offer(cp932::kSingleBytes[b - 0x80], static_cast<std::uint16_t>(b));
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isSjisLeadByte(static_cast<unsigned char>(lead)))
                continue;
            for (int t = 0; t < cp932::kTrailCount; ++t)
                offer(cp932::kDoubleBytes[leadIndex(static_cast<unsigned char>(lead))][t],
                      static_cast<std::uint16_t>(lead << 8 | (cp932::kTrailFirst + t)));
        }
        // Entries of kEncodeOnly override whatever the inversion chose for their code points.
        for (std::size_t i = 0; i < cp932::kEncodeOnlyCount; ++i)
            codes_[cp932::kEncodeOnly[i].codePoint] = cp932::kEncodeOnly[i].code;
    }

    // Code points beyond the BMP have no code.
    std::uint16_t code(char32_t cp) const { return cp < codes_.size() ? codes_[cp] : 0; }

  private:
    static bool necSelected(std::uint16_t code) {
        return code >= cp932::kNecSelectedFirst && code <= cp932::kNecSelectedLast;
    }

    // Codes come in ascending order, so the first one met is the lowest.
    void offer(std::uint16_t cp, std::uint16_t code) {
        if (cp == 0)
            return;
        std::uint16_t& held = codes_[cp];
        // The first code met stays, except that a code outside the NEC-selected range replaces one
        // inside it.
        if (held == 0 || (necSelected(held) && !necSelected(code)))
            held = code;
    }

    std::vector<std::uint16_t> codes_;
};

const EncodeTable& encodeTable() {
    // Built once on first use; static local initialisation is thread-safe.
    static const EncodeTable table;
    return table;
}

} // namespace

bool isSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string sjisLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) {
        out += utf8ToSjis(l);
        // Every line, the last included, ends in CR LF, so an empty vector gives an empty string.
        out += "\r\n";
    }
    return out;
}

std::string sjisToUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size() + in.size() / 2);
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        char32_t cp = cp932::kSingleBytes[c - 0x80];
        size_t len = 1;
        // A lead byte with no byte after it is read through the single-byte table instead.
        if (isSjisLeadByte(c) && i + 1 < in.size()) {
            cp = decodePair(c, static_cast<unsigned char>(in[i + 1]));
            len = 2;
        }
        if (cp)
            appendUtf8(out, cp);
        else
            out += "\xEF\xBF\xBD";
        // An invalid pair consumes both bytes for a single U+FFFD.
        i += len;
    }
    return out;
}

SjisEncoding encodeSjis(std::string_view in) {
    const EncodeTable& table = encodeTable();
    SjisEncoding encoded;
    std::string& out = encoded.bytes;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const Decoded d = decodeUtf8(in.substr(i));
        const std::uint16_t code = d.length ? table.code(d.codePoint) : 0;
        if (code == 0) {
            out += '?';
            encoded.lossy = true;
            // Malformed UTF-8 skips one byte per "?", while an unencodable character is skipped
            // whole.
            i += d.length ? d.length : 1;
            continue;
        }
        // A two-byte code is written lead byte first.
        if (code > 0xFF)
            out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        i += d.length;
    }
    return encoded;
}

std::string utf8ToSjis(std::string_view in) {
    return encodeSjis(in).bytes;
}

int sjisWidth(std::string_view s) {
    int w = 0;
    for (size_t i = 0; i < s.size();) {
        size_t len = charLength(s, i);
        w += charWidth(s, i, len);
        i += len;
    }
    return w;
}

std::string sjisLeft(std::string_view s, int bytes) {
    int w = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t len = charLength(s, i);
        int cw = charWidth(s, i, len);
        // A character that would pass the limit stops the scan: "aあb" with 2 gives "a".
        if (w + cw > bytes)
            break;
        w += cw;
        i += len;
    }
    return std::string(s.substr(0, i));
}

std::string sjisMid(std::string_view s, int bytes) {
    // Uses the same limit as sjisLeft, so with 2 the rest of "aあb" is "あb".
    return std::string(s.substr(sjisLeft(s, bytes).size()));
}

} // namespace velmar::data
