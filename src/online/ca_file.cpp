/*
 * Accepts a CA file only when it holds at least one PEM certificate with a plausible shape.
 * checkCaFile finds each BEGIN/END CERTIFICATE block, pemBodyBytes decodes its Base64 body to DER,
 * and isCertificate checks the outline of SEQUENCE headers and lengths through sequenceAt. The
 * certificate's fields and signature are not read. The first block that passes makes the file
 * acceptable.
 */
#include "online/ca_file.h"

#include "data/file_io.h"
#include "data/utf8_path.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmar::online {

namespace {

// Base64 of a PEM body; blanks and line ends are skipped, anything else
// outside the alphabet makes it no certificate.
std::optional<std::string> pemBodyBytes(std::string_view text) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    // Once any '=' has been seen, only blanks, line ends or more '=' may follow.
    bool padded = false;
    for (const char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z') {
            v = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            v = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            v = c - '0' + 52;
        } else if (c == '+') {
            v = 62;
        } else if (c == '/') {
            v = 63;
        } else if (c == '=') {
            padded = true;
            continue;
        } else if (c == '\r' || c == '\n' || c == ' ' || c == '\t') {
            continue;
        } else {
            return std::nullopt;
        }
        if (padded) {
            return std::nullopt; // data after the padding
        }
        // Each symbol adds 6 bits, and four symbols fill 24 bits, which are emitted as three
        // bytes, high byte first.
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>(bits >> 16 & 0xFF);
            out += static_cast<char>(bits >> 8 & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A single leftover symbol holds 6 bits, less than a byte, so the text is not Base64.
    if (count == 1) {
        return std::nullopt;
    }
    // Two leftovers give 12 bits, which is one byte. Three give 18 bits, which are two bytes. For
    // example, in TWE= the symbols are 19, 22 and 4, so bits is 79236, bits >> 10 is 77 ('M') and
    // bits >> 2 & 0xFF is 97 ('a').
    if (count == 2) {
        out += static_cast<char>(bits >> 4 & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>(bits >> 10 & 0xFF);
        out += static_cast<char>(bits >> 2 & 0xFF);
    }
    return out;
}

// A DER SEQUENCE header at `at`: the length of its contents and where they
// start, or nothing when the bytes are no SEQUENCE.
std::optional<std::pair<std::size_t, std::size_t>> sequenceAt(std::string_view der,
                                                              std::size_t at) {
    // A length byte below 0x80 is the length itself. A length byte of 0x81 to 0x84 gives the count
    // of big-endian length bytes that follow, so 30 82 01 0A means 266 content bytes starting at
    // at + 4. Other long forms, and contents that run past the end, are refused.
    if (at + 2 > der.size() || static_cast<unsigned char>(der[at]) != 0x30) {
        return std::nullopt;
    }
    const auto first = static_cast<unsigned char>(der[at + 1]);
    std::size_t start = at + 2;
    std::size_t length = first;
    if (first & 0x80) {
        const std::size_t octets = first & 0x7F;
        if (octets == 0 || octets > 4 || start + octets > der.size()) {
            return std::nullopt;
        }
        length = 0;
        for (std::size_t i = 0; i < octets; ++i) {
            length = length << 8 | static_cast<unsigned char>(der[start + i]);
        }
        start += octets;
    }
    if (start + length > der.size()) {
        return std::nullopt;
    }
    return std::pair{length, start};
}

// An X.509 certificate's outline: one SEQUENCE filling the whole body, whose
// first element (the signed part) and then the signature algorithm are
// SEQUENCEs as well.
bool isCertificate(std::string_view der) {
    const auto outer = sequenceAt(der, 0);
    // Trailing bytes after the outer SEQUENCE reject the body. The third header must start right
    // where the signed part's contents end.
    if (!outer || outer->second + outer->first != der.size()) {
        return false;
    }
    const auto signedPart = sequenceAt(der, outer->second);
    return signedPart && sequenceAt(der, signedPart->second + signedPart->first).has_value();
}

} // namespace

Status checkCaFile(const std::filesystem::path& file) {
    if (file.empty()) {
        return Ok{};
    }
    const std::string name = data::utf8Of(file);
    std::error_code ec;
    // A missing path, a folder, or a failed status query (reported through ec, not thrown) all
    // give the not-found message.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return Error{ErrorKind::Certificate, "CA証明書ファイルが見つかりません: " + name};
    }
    // A file that cannot be read ends in the same error as a file without a certificate.
    const auto bytes = data::readFile(file);
    constexpr std::string_view kBegin = "-----BEGIN CERTIFICATE-----";
    constexpr std::string_view kEnd = "-----END CERTIFICATE-----";
    if (bytes) {
        const std::string_view text = *bytes;
        // A block that fails to decode or fails the outline check is passed over, and the search
        // resumes after its BEGIN marker.
        for (std::size_t at = text.find(kBegin); at != std::string_view::npos;
             at = text.find(kBegin, at + kBegin.size())) {
            const std::size_t body = at + kBegin.size();
            const std::size_t end = text.find(kEnd, body);
            // With no END after this BEGIN, no later BEGIN can have one either, so the search
            // stops.
            if (end == std::string_view::npos) {
                break;
            }
            const auto der = pemBodyBytes(text.substr(body, end - body));
            if (der && isCertificate(*der)) {
                return Ok{};
            }
        }
    }
    return Error{ErrorKind::Certificate,
                 "CA証明書ファイルに証明書（PEM形式）がありません: " + name};
}

} // namespace velmar::online
