/*
 * Finds a WAV file's length by walking its chunks: "fmt " gives the bytes per second, "data" the
 * number of sample bytes, and the length is their quotient. "fmt " has to come first.
 */
#include "engine/audio/WavInfo.h"

#include <cstdint>

namespace engine {

namespace {

// Lowest byte first. The caller makes sure that four bytes are there.
std::uint32_t read32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

}  // namespace

std::optional<double> wavDurationSeconds(std::string_view header, std::size_t fileSize) {
    if (header.size() < 12 || header.substr(0, 4) != "RIFF" || header.substr(8, 4) != "WAVE") {
        return std::nullopt;
    }
    std::uint32_t byteRate = 0;
    std::size_t at = 12;
    while (at + 8 <= header.size()) {
        std::string_view id = header.substr(at, 4);
        std::uint32_t size = read32(header, at + 4);
        std::size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > header.size()) {
                return std::nullopt;
            }
            byteRate = read32(header, body + 8);
        } else if (id == "data") {
            if (byteRate == 0) {
                return std::nullopt;
            }
            // At 176400 bytes per second, a chunk declared as 352800 bytes lasts 2 s; if only
            // 88200 bytes follow in the file, the result is 0.5 s.
            std::size_t available = fileSize > body ? fileSize - body : 0;
            std::size_t dataBytes = size < available ? size : available;
            return static_cast<double>(dataBytes) / byteRate;
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1u);
    }
    return std::nullopt;
}

}  // namespace engine
