#include "data/sjis.h"

#include <gtest/gtest.h>

using namespace velmar::data;

namespace {

// CP932 bytes of a code written as one number (0x8740 -> "\x87\x40").
std::string bytesOf(unsigned code) {
    std::string b;
    if (code > 0xFF)
        b += static_cast<char>(code >> 8);
    b += static_cast<char>(code & 0xFF);
    return b;
}

} // namespace

TEST(Sjis, RoundTripsThe932Extensions) {
    // Characters that plain Shift_JIS converters reject or map elsewhere.
    struct Case {
        const char* text;
        unsigned code;
    };
    const Case cases[] = {
        {"①", 0x8740},  {"Ⅰ", 0x8754},  {"～", 0x8160}, {"∥", 0x8161},  {"－", 0x817C},
        {"￢", 0x81CA}, {"髙", 0xFBFC}, {"ｶ", 0xB6},    {"東", 0x938C}, {"ﾟ", 0xDF},
    };
    for (const Case& c : cases) {
        const SjisEncoding encoded = encodeSjis(c.text);
        EXPECT_EQ(encoded.bytes, bytesOf(c.code)) << c.text;
        EXPECT_FALSE(encoded.lossy) << c.text;
        EXPECT_EQ(sjisToUtf8(bytesOf(c.code)), c.text) << std::hex << c.code;
    }
    const std::string text = "①Ⅰ～∥－￢髙 ｶﾀｶﾅ 東京";
    const std::string bytes = utf8ToSjis(text);
    EXPECT_EQ(sjisToUtf8(bytes), text);
    EXPECT_EQ(static_cast<int>(bytes.size()), sjisWidth(text));
}

TEST(Sjis, CharactersWithSeveralCodesEncodeToOne) {
    // The extensions repeat characters: each code decodes, and the character
    // encodes to its one preferred code (never a NEC-selected IBM one).
    struct Case {
        unsigned code;
        const char* text;
        unsigned encoded;
    };
    const Case cases[] = {
        {0xEEF9, "￢", 0x81CA}, {0xFA54, "￢", 0x81CA}, {0xFA4A, "Ⅰ", 0x8754},
        {0x879A, "∵", 0x81E6},  {0xFA5B, "∵", 0x81E6},  {0xED40, "纊", 0xFA5C},
        {0xEEEF, "ⅰ", 0xFA40},  {0x8790, "≒", 0x81E0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sjisToUtf8(bytesOf(c.code)), c.text) << std::hex << c.code;
        EXPECT_EQ(utf8ToSjis(c.text), bytesOf(c.encoded)) << c.text;
    }
}

TEST(Sjis, LookalikesEncodeToTheCodePagesForms) {
    // Characters that have no code of their own but one the code page
    // stands for: they encode (not lossy), and decode as the code page's.
    struct Case {
        const char* text;
        unsigned code;
        const char* decoded;
    };
    const Case cases[] = {
        {"¥", 0x5C, "\\"},   {"‾", 0x7E, "~"},     {"—", 0x815C, "―"},
        {"−", 0x817C, "－"}, {"〜", 0x8160, "～"}, {"‖", 0x8161, "∥"},
        {"¢", 0x8191, "￠"}, {"£", 0x8192, "￡"},  {"¬", 0x81CA, "￢"},
    };
    for (const Case& c : cases) {
        const SjisEncoding encoded = encodeSjis(c.text);
        EXPECT_EQ(encoded.bytes, bytesOf(c.code)) << c.text;
        EXPECT_FALSE(encoded.lossy) << c.text;
        EXPECT_EQ(sjisToUtf8(bytesOf(c.code)), c.decoded) << c.text;
    }
}

TEST(Sjis, UnencodableCharactersAreReported) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"a\xF0\x9F\x98\x80", "a?"}, // emoji, outside the code page
        {"€1", "?1"},                // not in CP932
        {"한", "?"},                 // Hangul
        {"\xC0\xAF", "??"},          // overlong "/"
        {"\xED\xA0\x80"
         "x",
         "???x"}, // a surrogate in UTF-8
        {"\xE6\x9D"
         "A",
         "??A"},       // a cut-off character
        {"\x80", "?"}, // a stray continuation byte
    };
    for (const Case& c : cases) {
        const SjisEncoding encoded = encodeSjis(c.text);
        EXPECT_EQ(encoded.bytes, c.bytes) << c.text;
        EXPECT_TRUE(encoded.lossy) << c.text;
        EXPECT_EQ(utf8ToSjis(c.text), c.bytes) << c.text;
    }
    const SjisEncoding plain = encodeSjis("東京 ABC ｶﾅ");
    EXPECT_EQ(plain.bytes, "\x93\x8C\x8B\x9E ABC \xB6\xC5");
    EXPECT_FALSE(plain.lossy);
}

TEST(Sjis, EveryCharacterOfTheTableEncodesBack) {
    // Whatever a code decodes to encodes again, to a code decoding the same.
    int checked = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!isSjisLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string text = sjisToUtf8(bytesOf(lead << 8 | trail));
            if (text == "\xEF\xBF\xBD")
                continue;
            const SjisEncoding encoded = encodeSjis(text);
            const std::string& again = encoded.bytes;
            ASSERT_FALSE(encoded.lossy) << std::hex << (lead << 8 | trail);
            ASSERT_EQ(again.size(), 2u) << std::hex << (lead << 8 | trail);
            ASSERT_EQ(sjisToUtf8(again), text) << std::hex << (lead << 8 | trail);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 9604);
}

TEST(Sjis, InvalidBytesNeverFail) {
    EXPECT_EQ(sjisToUtf8(std::string("A\x81", 2)), "A\xEF\xBF\xBD");
    EXPECT_EQ(sjisToUtf8(std::string("\xFF"
                                     "B",
                                     2)),
              "\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(sjisToUtf8(std::string("\x80\xA0\xFD", 3)), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // A lead byte whose second byte is no trail byte takes it along.
    EXPECT_EQ(sjisToUtf8(std::string("\x81\x20"
                                     "C",
                                     3)),
              "\xEF\xBF\xBD"
              "C");
    EXPECT_EQ(sjisToUtf8(std::string("\x85\x40", 2)), "\xEF\xBF\xBD");
    const SjisEncoding emoji = encodeSjis("a\xF0\x9F\x98\x80");
    EXPECT_EQ(emoji.bytes, "a?");
    EXPECT_TRUE(emoji.lossy);
}

TEST(Sjis, WidthsAndCuts) {
    struct Case {
        std::string text;
        int bytes;
        std::string left;
    };
    const Case cases[] = {
        {"京都11", 4, "京都"}, {"京都11", 3, "京"}, {"ﾁﾘ  ", 2, "ﾁﾘ"},
        {"ab東", 3, "ab"},     {"", 5, ""},         {"UAE ", 4, "UAE "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sjisLeft(c.text, c.bytes), c.left) << c.text;
        EXPECT_EQ(sjisLeft(c.text, c.bytes) + sjisMid(c.text, c.bytes), c.text);
    }
    EXPECT_EQ(sjisWidth("ﾀｽ芝"), 4);
}
