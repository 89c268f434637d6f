#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// SHA-256 (FIPS 180-4), fed piece by piece. Used to sign analytics requests; small enough to
// keep our own rather than pull a crypto library into the game for one digest.
class Sha256 {
public:
    static constexpr std::size_t DIGEST_SIZE = 32;
    static constexpr std::size_t BLOCK_SIZE = 64;
    using Digest = std::array<std::uint8_t, DIGEST_SIZE>;

    Sha256() { reset(); }

    void reset();
    void add(const void* data, std::size_t size);
    void add(std::string_view text) { add(text.data(), text.size()); }

    // The digest of everything added so far; more may be added afterwards.
    Digest getHash() const;
    // The same as 64 lower-case hex digits.
    std::string getHashHex() const;

    static Digest hash(std::string_view data);
    static std::string toHex(const Digest& digest);

private:
    void processBlock(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state{};
    std::array<std::uint8_t, BLOCK_SIZE> m_buffer{};
    std::size_t m_bufferSize = 0;
    std::uint64_t m_totalBytes = 0;
};
