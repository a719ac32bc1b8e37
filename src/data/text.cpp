/*
 * Parses numbers from fixed-width fields, pads and trims text by CP932 width, and splits, edits
 * and formats strings for display. The try forms return none on bad input, and intOf and floatOf
 * turn that into 0.
 */
#include "data/text.h"

#include "data/sjis.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace velmar::data {

std::optional<int32_t> tryIntOf(std::string_view t) {
    size_t i = 0;
    // Only leading spaces are skipped; any other character, trailing spaces included, makes the
    // text no number.
    while (i < t.size() && t[i] == ' ')
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        neg = t[i] == '-';
        ++i;
    }
    // An empty text or a lone sign is no number.
    if (i == t.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
        // The bound allows 2147483648 for "-2147483648" and stops before int64_t could overflow.
        if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            return std::nullopt;
    }
    if (neg)
        v = -v;
    // A positive 2147483648 is still refused here.
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        return std::nullopt;
    return static_cast<int32_t>(v);
}

int32_t intOf(std::string_view t) {
    return tryIntOf(t).value_or(0);
}

std::optional<double> tryFloatOf(std::string_view t) {
    t = trimmed(t);
    if (t.empty())
        return std::nullopt;
    size_t i = 0;
    if (t[0] == '+' || t[0] == '-')
        ++i;
    bool digits = false, dot = false;
    // Accepts forms like "5.", ".5" and "-3"; exponents and a second dot are refused.
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digits = true;
        else if (t[i] == '.' && !dot)
            dot = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    // strtod needs a terminated string.
    std::string s(t);
    const double value = std::strtod(s.c_str(), nullptr);
    // A digit string too long for a double, giving infinity, is no number.
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

double floatOf(std::string_view t) {
    return tryFloatOf(t).value_or(0.0);
}

std::string plainNumber(std::string_view t) {
    return std::to_string(intOf(t));
}

std::string zeroPad2(int n) {
    return (n <= 9 ? "0" : "") + std::to_string(n);
}
std::string blankPad2(int n) {
    return (n <= 9 ? " " : "") + std::to_string(n);
}

std::string zeroPad(std::string_view t, int w) {
    int have = sjisWidth(t);
    // Width counts CP932 columns; a text already as wide or wider is returned unchanged, not cut.
    return std::string(have < w ? size_t(w - have) : 0, '0') + std::string(t);
}

std::string padLeft(std::string_view t, int w) {
    int have = sjisWidth(t);
    return std::string(have < w ? size_t(w - have) : 0, ' ') + std::string(t);
}

std::string padRight(std::string_view t, int w) {
    int have = sjisWidth(t);
    return std::string(t) + std::string(have < w ? size_t(w - have) : 0, ' ');
}

std::string dropLast(std::string_view t, int n) {
    // Walk back n UTF-8 characters.
    size_t end = t.size();
    for (int k = 0; k < n; ++k) {
        if (end == 0)
            return {};
        --end;
        // Steps over continuation bytes to the start of the character; asking for more characters
        // than the text has gives an empty string.
        while (end > 0 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
            --end;
    }
    return std::string(t.substr(0, end));
}

std::string circledNumber(int n) {
    static const char* const circled[] = {"①", "②", "③", "④", "⑤", "⑥", "⑦", "⑧", "⑨",
                                          "⑩", "⑪", "⑫", "⑬", "⑭", "⑮", "⑯", "⑰", "⑱"};
    return (n >= 1 && n <= 18) ? circled[n - 1] : std::string();
}

std::string withBackslash(std::string_view p) {
    std::string s(p);
    if (s.empty() || s.back() != '\\')
        s += '\\';
    return s;
}

std::string_view trimmed(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= 0x20)
        --e;
    return t.substr(b, e - b);
}

std::string trim(std::string_view t) {
    return std::string(trimmed(t));
}

std::string fieldOf(std::string_view sep, std::string_view line, int n) {
    std::string s(line);
    // With a comma as separator, runs of commas collapse, so in "a,,b" field 1 is "b".
    if (sep == ",") {
        size_t p;
        while ((p = s.find(",,")) != std::string::npos)
            s.erase(p, 1);
    }
    s = trim(s);
    if (sep.empty())
        return s;
    std::string_view rest(s);
    for (int k = 0;; ++k) {
        size_t p = rest.find(sep);
        // An index past the last field, or a negative one, gives the last field: "a,b,c" with 5
        // gives "c".
        if (p == std::string_view::npos)
            return std::string(rest);
        if (k == n)
            return std::string(rest.substr(0, p));
        rest.remove_prefix(p + sep.size());
    }
}

// Keeps empty fields: "a,,b" gives three, and an empty line gives one empty field.
std::vector<std::string> splitFields(std::string_view line, char d) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = line.find(d, start);
        if (p == std::string_view::npos) {
            out.emplace_back(line.substr(start));
            return out;
        }
        out.emplace_back(line.substr(start, p - start));
        start = p + 1;
    }
}

std::string format01(double v) {
    // Round half away from zero at the first decimal, as the display format does.
    double r = std::round(v * 10.0) / 10.0;
    // For example, -0.04 rounds to -0.0, and assigning 0.0 drops the sign.
    if (r == 0.0)
        r = 0.0; // no "-0.0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", r);
    return buf;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    // An empty pattern would match everywhere, so the text is returned as it is.
    if (from.empty())
        return text;
    size_t p = 0;
    while ((p = text.find(from, p)) != std::string::npos) {
        text.replace(p, from.size(), to);
        // Moving past the inserted text keeps a replacement that contains the pattern from being
        // matched again.
        p += to.size();
    }
    return text;
}

} // namespace velmar::data
