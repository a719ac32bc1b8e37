/*
 * Stores passwords as base64 of AES-256-ECB over their Shift-JIS bytes, padded to a multiple of 16
 * with every pad byte holding the pad length. The key is built afresh in a KeyBuffer for each
 * cipher run and wiped when it goes out of scope, and plaintext intermediates live in WipedString
 * so they are wiped as well. Encrypting an empty password gives an empty string, which
 * decryptPassword rejects as too short.
 */
#include "online/password_cipher.h"

#include "data/platform.h"
#include "data/sjis.h"

#include <optional>
#include <utility>

namespace velmar::online {

namespace {

constexpr size_t kBlock = 16;
constexpr std::string_view kPassPhrase = "VRM_Kite";

// The key lives only for one operation and is wiped on every way out.
class KeyBuffer {
  public:
    KeyBuffer() {
        // The pass phrase bytes are XORed into the zeroed 32-byte key, wrapping at 32.
        for (size_t i = 0; i < kPassPhrase.size(); ++i)
            key_[i % sizeof key_] ^= static_cast<unsigned char>(kPassPhrase[i]);
    }
    ~KeyBuffer() { data::platform::wipe(key_, sizeof key_); }
    KeyBuffer(const KeyBuffer&) = delete;
    KeyBuffer& operator=(const KeyBuffer&) = delete;
    const unsigned char (&bytes() const)[32] { return key_; }

  private:
    unsigned char key_[32] = {};
};

// Plain text buffers are wiped as well, so no password stays behind.
struct WipedString {
    std::string s;
    WipedString() = default;
    explicit WipedString(std::string text) : s(std::move(text)) {}
    // A move leaves nothing behind to wipe; there are no copies.
    WipedString(WipedString&& other) noexcept : s(std::exchange(other.s, {})) {}
    WipedString& operator=(WipedString&&) = delete;
    WipedString(const WipedString&) = delete;
    WipedString& operator=(const WipedString&) = delete;
    ~WipedString() {
        // Only size() bytes are wiped, not any unused capacity.
        if (!s.empty())
            data::platform::wipe(s.data(), s.size());
    }
};

// Runs AES-256-ECB over whole blocks; the padding is ours.
Result<WipedString> runCipher(bool encrypt, std::string_view in) {
    // On failure the partly filled output is wiped by its destructor.
    KeyBuffer key;
    WipedString out;
    if (Status ran = data::platform::aes256Ecb(encrypt, key.bytes(), in, out.s); !ran)
        return ran.error();
    // Copying is deleted, so the result is built by the move constructor, which empties out.
    return out;
}

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits of a base64 character; none for any other character.
std::optional<unsigned> base64Value(char c) {
    if (c >= 'A' && c <= 'Z')
        return unsigned(c - 'A');
    if (c >= 'a' && c <= 'z')
        return unsigned(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return unsigned(c - '0' + 52);
    if (c == '+')
        return 62u;
    if (c == '/')
        return 63u;
    return std::nullopt;
}

} // namespace

// Groups of three bytes become four characters; a trailing one or two bytes are zero-filled and
// padded with "==" or "=". The single byte 0x41 gives v = 0x410000, whose top two six-bit fields
// are both 16, so the result is "QQ==".
std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Four characters for every started group of three bytes: 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto byteAt = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned v = byteAt(i) << 16 | byteAt(i + 1) << 8 | byteAt(i + 2);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest == 1) {
        unsigned v = byteAt(i) << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += "==";
    } else if (rest == 2) {
        unsigned v = byteAt(i) << 16 | byteAt(i + 1) << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

// Decodes without validation: bits gather six at a time and a byte comes out whenever eight are
// available; leftover bits are dropped. For "QQ==", the two Q's give acc 1040 with 12 bits, the
// byte out is 1040 >> 4 = 65, and the padding is skipped.
std::string base64Decode(std::string_view text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        const std::optional<unsigned> v = base64Value(c);
        if (!v)
            continue; // line breaks, padding and anything else are skipped
        // Masking to 24 bits stops acc overflowing; fewer than 14 bits are ever pending, so
        // nothing needed is lost.
        acc = (acc << 6 | *v) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(acc >> bits & 0xFF);
        }
    }
    return out;
}

Result<std::string> encryptPassword(std::string_view plainUtf8) {
    if (plainUtf8.empty())
        return std::string();
    WipedString plain{data::utf8ToSjis(plainUtf8)};
    // A 5-byte password gets 11 bytes of value 11, making 16; a 16-byte one gets a whole block of
    // value 16, making 32.
    size_t n = kBlock - plain.s.size() % kBlock; // 1..16: a full block when already aligned
    plain.s.append(n, static_cast<char>(n));
    const Result<WipedString> cipher = runCipher(true, plain.s);
    if (!cipher)
        return Error{ErrorKind::Library, "AES-256-ECB を利用できません"};
    return base64Encode(cipher->s);
}

Result<std::string> decryptPassword(std::string_view stored) {
    std::string bytes = base64Decode(stored);
    // Fewer than 16 decoded bytes cannot hold one block.
    if (bytes.size() < kBlock)
        return Error{ErrorKind::InvalidData, kCipherTooShort};
    // A trailing partial block is dropped rather than rejected.
    bytes.resize(bytes.size() / kBlock * kBlock);
    Result<WipedString> decrypted = runCipher(false, bytes);
    if (!decrypted)
        return Error{ErrorKind::InvalidData, kCipherTooShort};
    WipedString& plain = *decrypted;
    // Only the last byte is read as the pad count; a count outside 1..16 yields an empty password
    // instead of an error.
    unsigned n = static_cast<unsigned char>(plain.s.back());
    if (n < 1 || n > kBlock)
        return std::string();
    plain.s.resize(plain.s.size() - n);
    // The plaintext is converted back from Shift-JIS after the padding is removed.
    return data::sjisToUtf8(plain.s);
}

} // namespace velmar::online
