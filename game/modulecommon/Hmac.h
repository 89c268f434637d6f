#pragma once

#include <string>
#include <string_view>

#include "game/modulecommon/Sha256.h"

// HMAC (RFC 2104) over SHA-256, fed piece by piece: the analytics service checks every
// request body against this signature under the game's secret key. Keys longer than one
// block are hashed first, as the RFC says.
class Hmac {
public:
    explicit Hmac(std::string_view key);

    void add(const void* data, std::size_t size) { m_inner.add(data, size); }
    void add(std::string_view text) { m_inner.add(text); }

    Sha256::Digest getHash() const;
    std::string getHashHex() const { return Sha256::toHex(getHash()); }

    static Sha256::Digest compute(std::string_view key, std::string_view message);

private:
    Sha256 m_inner;
    Sha256 m_outer;
};
