#pragma once
// Builds the fixed-column CP932 lines of the day files in code, so each test
// writes exactly the columns it is about.

#include "data/sjis.h"

#include <string>
#include <string_view>
#include <vector>

namespace velmar::testing {

// A two-digit code field: 1 -> "01".
inline std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// A blank-padded CP932 line; put() writes UTF-8 text (encoded to CP932) at a
// 1-based byte column, growing the line when needed.
class Cp932Line {
  public:
    explicit Cp932Line(int width) : bytes_(static_cast<size_t>(width), ' ') {}
    Cp932Line& put(int col, std::string_view utf8) {
        const std::string s = data::utf8ToSjis(utf8);
        const size_t at = static_cast<size_t>(col - 1);
        if (at + s.size() > bytes_.size())
            bytes_.resize(at + s.size(), ' ');
        bytes_.replace(at, s.size(), s);
        return *this;
    }
    const std::string& str() const { return bytes_; }
    operator std::string() const { return bytes_; }

  private:
    std::string bytes_;
};

// The lines as a file's content: each ended by CR LF.
inline std::string crlfJoin(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace velmar::testing
