/*
 * Sets up the inner and outer hash with their padded key blocks in the constructor, so the message
 * only has to run through the inner one.
 */
#include "game/modulecommon/Hmac.h"

#include <algorithm>
#include <array>

Hmac::Hmac(std::string_view key) {
    // Starts as zeros, so a shorter key, or the digest of an overlong one, is padded up to the
    // block size.
    std::array<std::uint8_t, Sha256::BLOCK_SIZE> block{};
    if (key.size() > Sha256::BLOCK_SIZE) {
        const Sha256::Digest hashedKey = Sha256::hash(key);
        std::copy(hashedKey.begin(), hashedKey.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<std::uint8_t, Sha256::BLOCK_SIZE> innerPad{};
    std::array<std::uint8_t, Sha256::BLOCK_SIZE> outerPad{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        innerPad[i] = block[i] ^ 0x36;
        outerPad[i] = block[i] ^ 0x5c;
    }
    m_inner.add(innerPad.data(), innerPad.size());
    m_outer.add(outerPad.data(), outerPad.size());
}

Sha256::Digest Hmac::getHash() const {
    const Sha256::Digest innerDigest = m_inner.getHash();
    // A copy takes the inner digest, so m_outer still holds just its pad for a later call.
    Sha256 outer = m_outer;
    outer.add(innerDigest.data(), innerDigest.size());
    return outer.getHash();
}

Sha256::Digest Hmac::compute(std::string_view key, std::string_view message) {
    Hmac hmac(key);
    hmac.add(message);
    return hmac.getHash();
}
