/*
 * Computes SHA-256 incrementally. add() hashes whole blocks straight from the input and keeps any
 * remainder in m_buffer, so the way the data is split between calls doesn't change the digest.
 * getHash() finishes on a copy by feeding the padding through add(), and processBlock() is the
 * single place where the chaining state advances. Between calls the buffer holds less than one
 * full block.
 */
#include "game/modulecommon/Sha256.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::array<std::uint32_t, 64> ROUND_CONSTANTS = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// `bits` must be from 1 to 31: with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

}  // namespace

void Sha256::reset() {
    m_state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    m_bufferSize = 0;
    m_totalBytes = 0;
}

void Sha256::add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_totalBytes += size;
    // A partial block from an earlier call must be completed first, or the bytes would be hashed
    // out of order. With 60 bytes waiting and 10 arriving, 4 complete the block and 6 are left for
    // the code below.
    if (m_bufferSize > 0) {
        const std::size_t take = std::min(size, BLOCK_SIZE - m_bufferSize);
        std::memcpy(m_buffer.data() + m_bufferSize, bytes, take);
        m_bufferSize += take;
        bytes += take;
        size -= take;
        if (m_bufferSize < BLOCK_SIZE) {
            return;
        }
        processBlock(m_buffer.data());
        m_bufferSize = 0;
    }
    while (size >= BLOCK_SIZE) {
        processBlock(bytes);
        bytes += BLOCK_SIZE;
        size -= BLOCK_SIZE;
    }
    // The buffer is empty at this point, so the tail is copied to its start.
    if (size > 0) {
        std::memcpy(m_buffer.data(), bytes, size);
        m_bufferSize = size;
    }
}

Sha256::Digest Sha256::getHash() const {
    // Padding is applied to a copy so the caller may keep adding.
    Sha256 copy = *this;
    // Taken from this object, not the copy, because the padding bytes added below raise the copy's
    // own count and must not be part of the length.
    const std::uint64_t bitLength = m_totalBytes * 8;
    const std::uint8_t marker = 0x80;
    copy.add(&marker, 1);
    const std::uint8_t zero = 0;
    // Zeros run until 8 bytes of a block remain for the length. After 3 message bytes and the
    // marker, 52 zeros reach 56. After 60 bytes and the marker, 3 zeros fill and process that
    // block, then 56 more go into a new one.
    while (copy.m_bufferSize != BLOCK_SIZE - 8) {
        copy.add(&zero, 1);
    }
    std::uint8_t length[8];
    for (int i = 0; i < 8; ++i) {
        // Most significant byte first: a 3-byte message has 24 bits, so seven zero bytes are
        // followed by 0x18.
        length[i] = static_cast<std::uint8_t>(bitLength >> (56 - 8 * i));
    }
    // These 8 bytes complete the block, so add() processes it and the copy's state is final before
    // it is read.
    copy.add(length, sizeof length);

    Digest digest{};
    for (std::size_t word = 0; word < copy.m_state.size(); ++word) {
        for (int byte = 0; byte < 4; ++byte) {
            // Each state word is written high byte first whatever the machine's byte order:
            // 0x6a09e667 gives 6a, 09, e6, 67.
            digest[word * 4 + byte] =
                static_cast<std::uint8_t>(copy.m_state[word] >> (24 - 8 * byte));
        }
    }
    return digest;
}

std::string Sha256::getHashHex() const {
    return toHex(getHash());
}

Sha256::Digest Sha256::hash(std::string_view data) {
    Sha256 hasher;
    hasher.add(data);
    return hasher.getHash();
}

std::string Sha256::toHex(const Digest& digest) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (const std::uint8_t byte : digest) {
        // The high half comes first, so 0x0f becomes "0f" and every byte takes two digits, leading
        // zeros included.
        hex.push_back(DIGITS[byte >> 4]);
        hex.push_back(DIGITS[byte & 0x0f]);
    }
    return hex;
}

// Reads exactly 64 bytes from `block`, so the caller must have a full block there. All sums wrap
// modulo 2^32, as the algorithm requires and unsigned arithmetic guarantees.
void Sha256::processBlock(const std::uint8_t* block) {
    std::uint32_t schedule[64];
    for (int i = 0; i < 16; ++i) {
        // Building the word from single bytes gives big-endian order on any machine and needs no
        // alignment of the input.
        schedule[i] = (std::uint32_t{block[4 * i]} << 24) |
                      (std::uint32_t{block[4 * i + 1]} << 16) |
                      (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotateRight(schedule[i - 15], 7) ^
                                 rotateRight(schedule[i - 15], 18) ^ (schedule[i - 15] >> 3);
        const std::uint32_t s1 = rotateRight(schedule[i - 2], 17) ^
                                 rotateRight(schedule[i - 2], 19) ^ (schedule[i - 2] >> 10);
        schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
    }

    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotateRight(e, 6) ^ rotateRight(e, 11) ^ rotateRight(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + ROUND_CONSTANTS[i] + schedule[i];
        const std::uint32_t s0 = rotateRight(a, 2) ^ rotateRight(a, 13) ^ rotateRight(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The shift runs from h down to a so that each variable is read before it is overwritten;
        // e and a take in the new sums, which were computed from the old values.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the previous state, not replacing it, chains the blocks, so the digest depends on
    // every block and on their order.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}
