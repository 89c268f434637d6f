/*
 * Converts between raw bytes and padded Base64 text, three bytes to four characters at a time.
 * Both directions pack a group into the low 24 bits of an integer and slice it from the top.
 * encode() maps six-bit values through ALPHABET and decode() maps them back through valueOf(), so
 * the two must stay exact inverses.
 */
#include "game/modulecommon/Base64.h"

#include <array>
#include <cstdint>

namespace Base64 {
namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns the character's index in ALPHABET, or -1 for anything else, including '='; decode()
// relies on the -1 to reject stray padding.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    return -1;
}

}  // namespace

std::string encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The cast to an unsigned byte comes first because char may be signed, and a byte such as
        // 0xff would otherwise spread ones over the whole group. "Hi!" packs to 0x486921, which
        // splits into 18, 6, 36, 33 and gives "SGkh".
        const std::uint32_t group = (std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16) |
                                    (std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8) |
                                    std::uint32_t{static_cast<std::uint8_t>(bytes[i + 2])};
        text.push_back(ALPHABET[(group >> 18) & 0x3f]);
        text.push_back(ALPHABET[(group >> 12) & 0x3f]);
        text.push_back(ALPHABET[(group >> 6) & 0x3f]);
        text.push_back(ALPHABET[group & 0x3f]);
    }
    const std::size_t rest = bytes.size() - i;
    // One or two leftover bytes are filled up with zero bits: "Hi" gives "SGk=" and "H" gives
    // "SA==".
    if (rest > 0) {
        std::uint32_t group = std::uint32_t{static_cast<std::uint8_t>(bytes[i])} << 16;
        if (rest == 2) {
            group |= std::uint32_t{static_cast<std::uint8_t>(bytes[i + 1])} << 8;
        }
        text.push_back(ALPHABET[(group >> 18) & 0x3f]);
        text.push_back(ALPHABET[(group >> 12) & 0x3f]);
        text.push_back(rest == 2 ? ALPHABET[(group >> 6) & 0x3f] : '=');
        text.push_back('=');
    }
    return text;
}

// Empty text is valid and decodes to an empty string, which differs from nullopt.
std::optional<std::string> decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> values{};
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + j];
            // Padding counts only in the last two places of the final group. In "S===" the second
            // character therefore reaches valueOf() and is rejected.
            if (c == '=' && last && j >= 2) {
                values[j] = 0;
                ++padding;
                continue;
            }
            if (padding > 0) {
                return std::nullopt;  // data after padding
            }
            values[j] = valueOf(c);
            if (values[j] < 0) {
                return std::nullopt;
            }
        }
        const std::uint32_t group = (static_cast<std::uint32_t>(values[0]) << 18) |
                                    (static_cast<std::uint32_t>(values[1]) << 12) |
                                    (static_cast<std::uint32_t>(values[2]) << 6) |
                                    static_cast<std::uint32_t>(values[3]);
        bytes.push_back(static_cast<char>((group >> 16) & 0xff));
        // Each '=' stands for one missing byte: "SGk=" yields two bytes and "SA==" yields one.
        if (padding < 2) {
            bytes.push_back(static_cast<char>((group >> 8) & 0xff));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<char>(group & 0xff));
        }
    }
    return bytes;
}

}  // namespace Base64
