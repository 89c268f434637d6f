/*
 * Finds a picture's dimensions from its first bytes, without decoding. readImageSize recognises
 * the format by its signature and reads the size at that format's fixed offsets, handing JPEG and
 * WebP to helpers because their layout varies. Each branch checks the length before it reads, and
 * whatever is unknown or cut short gives nullopt. The numbers are what the header claims, so a
 * caller still has to compare them with its limit.
 */
#include "engine/render/ImageHeader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

// Most significant byte first, as in PNG and JPEG: 01 00 gives 256. At most 4 bytes fit the
// result, and the caller makes sure they exist.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Walks from the last byte back, so the first ends up lowest: 01 00 gives 1.
std::uint32_t littleEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = (value << 8) | p[i];
    }
    return value;
}

// Hops from segment to segment until a frame header, which holds the size. Metadata may come
// before it, so the offset is not fixed.
std::optional<ImageSize> jpegSize(const unsigned char* data, std::size_t size) {
    // Skips the two-byte start marker that readImageSize has already matched.
    std::size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            return std::nullopt;
        }
        const unsigned marker = data[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill byte
            continue;
        }
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            at += 2;  // markers without a length
            continue;
        }
        const std::size_t length = bigEndian(data + at + 2, 2);
        // C0 to CF are frame headers except C4, C8 and CC, which share the range but carry no
        // size.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > size) {
                return std::nullopt;
            }
            // After the marker come two length bytes and one precision byte, then height before
            // width.
            return ImageSize{bigEndian(data + at + 7, 2), bigEndian(data + at + 5, 2)};
        }
        // The length counts its own two bytes, so anything below 2 is malformed.
        if (length < 2) {
            return std::nullopt;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

std::optional<ImageSize> webpSize(const unsigned char* data, std::size_t size) {
    // The furthest read below ends at byte 30: chunk starts at 12 and the VP8X height ends 18
    // bytes later.
    if (size < 30) {
        return std::nullopt;
    }
    const unsigned char* chunk = data + 12;
    if (std::memcmp(chunk, "VP8X", 4) == 0) {
        // The extended header stores each side minus one in 24 bits, so a stored 799 means 800
        // pixels.
        return ImageSize{1 + static_cast<long long>(littleEndian(chunk + 12, 3)),
                         1 + static_cast<long long>(littleEndian(chunk + 15, 3))};
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) {
        // Lossless: after the 8-byte chunk header and a signature byte, two 14-bit fields hold
        // width and height, each minus one.
        const std::uint32_t bits = littleEndian(chunk + 9, 4);
        return ImageSize{1 + static_cast<long long>(bits & 0x3FFF),
                         1 + static_cast<long long>((bits >> 14) & 0x3FFF)};
    }
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        // Lossy: the low 14 bits are the size itself, with no one to add; the mask drops the two
        // scaling bits above them.
        return ImageSize{littleEndian(chunk + 14, 2) & 0x3FFF,
                         littleEndian(chunk + 16, 2) & 0x3FFF};
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> readImageSize(const unsigned char* data, std::size_t size) {
    static const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 24 && std::memcmp(data, png, sizeof png) == 0) {
        return ImageSize{bigEndian(data + 16, 4), bigEndian(data + 20, 4)};
    }
    if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
        return jpegSize(data, size);
    }
    if (size >= 10 &&
        (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0)) {
        return ImageSize{littleEndian(data + 6, 2), littleEndian(data + 8, 2)};
    }
    if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
        const std::uint32_t header = littleEndian(data + 14, 4);
        if (header == 12) {  // the old OS/2 header holds 16-bit sizes
            return ImageSize{littleEndian(data + 18, 2), littleEndian(data + 20, 2)};
        }
        // Heights are signed: negative means rows top to bottom.
        const auto height = static_cast<std::int32_t>(littleEndian(data + 22, 4));
        // Widened before taking the absolute value, because the lowest 32-bit number has no
        // positive counterpart in 32 bits.
        return ImageSize{static_cast<std::int32_t>(littleEndian(data + 18, 4)),
                         std::llabs(static_cast<long long>(height))};
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
        return webpSize(data, size);
    }
    return std::nullopt;
}

}  // namespace engine
