#pragma once
// Shift-JIS (code page 932) at the edges, UTF-8 inside.
//
// Data files, exports and the history database carry CP932 bytes. Everything
// inside the program is UTF-8; widths that the data formats count in bytes are
// measured here as the width the text would have in CP932 (one column for
// ASCII and half-width katakana, two for every other character).

#include <string>
#include <string_view>
#include <vector>

namespace velmar::data {

// Decodes CP932 bytes (by the built-in table of cp932_table.h, the same on
// every platform). Bytes that are not valid CP932 become U+FFFD, so the
// decoder never fails and never reads past the input.
std::string sjisToUtf8(std::string_view cp932);

// UTF-8 encoded as CP932, and whether anything was lost on the way.
struct SjisEncoding {
    std::string bytes;
    bool lossy = false; // a character became "?"
};

// Encodes UTF-8 as CP932. A character without a CP932 form (or a byte of
// malformed UTF-8) becomes "?", which sets `lossy`.
SjisEncoding encodeSjis(std::string_view utf8);
// encodeSjis's bytes, for texts where a "?" is as good as the character.
std::string utf8ToSjis(std::string_view utf8);

// Joins UTF-8 lines, each ended by CR LF, and encodes them as CP932: the
// content of every text file the program writes.
std::string sjisLines(const std::vector<std::string>& lines);

// True for the first byte of a double-byte CP932 character.
bool isSjisLeadByte(unsigned char c);

// Width in CP932 bytes of a UTF-8 text.
int sjisWidth(std::string_view utf8);

// The longest prefix of a UTF-8 text whose CP932 width is at most `bytes`.
// A double-width character that would straddle the limit is left out.
std::string sjisLeft(std::string_view utf8, int bytes);

// The rest of a UTF-8 text after its first `bytes` CP932 columns (the
// complement of sjisLeft).
std::string sjisMid(std::string_view utf8, int bytes);

} // namespace velmar::data
