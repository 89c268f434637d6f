/*
 * Checks the SHA-256, HMAC and Base64 code against published vectors and against itself. Binary
 * data travels in std::string, with hex used for expected digests. Where a hash can be computed
 * both in one call and piece by piece, the two ways must agree, including at lengths where padding
 * spills into another block. The tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "game/modulecommon/Base64.h"
#include "game/modulecommon/Hmac.h"
#include "game/modulecommon/Sha256.h"

namespace {

// Serves MACs as well, since the result of Hmac::compute is passed here too.
std::string hexOf(const Sha256::Digest& digest) {
    return Sha256::toHex(digest);
}

// Takes two digits at a time, so "0b0c" gives the bytes 11 and 12. An odd last digit is left out
// by the loop condition, and empty text gives no bytes.
std::string bytesFromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

struct HashVector {
    std::string message;
    std::string digest;
};

// FIPS 180-4 examples (and the NIST long-message vectors).
TEST(Sha256Test, PublishedVectors) {
    // The messages reach different padding paths. The 56-byte one needs 56 + 1 + 8 = 65 bytes with
    // its marker and length, so it takes a second block. The million letters fill exactly 15,625
    // blocks of 64, so the padding gets a block to itself.
    const HashVector vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
         "mnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& vector : vectors) {
        EXPECT_EQ(hexOf(Sha256::hash(vector.message)), vector.digest)
            << "message of " << vector.message.size() << " bytes";
        // The same message again through add() and getHashHex(), which covers the incremental
        // interface and its own hex output.
        Sha256 hasher;
        hasher.add(vector.message);
        EXPECT_EQ(hasher.getHashHex(), vector.digest);
    }
}

// Lengths around the 55/56/64-byte padding edges, fed in random pieces, must match one call.
TEST(Sha256Test, PiecewiseFeedingMatchesOneCall) {
    // A fixed seed makes mt19937 give the same bytes and pieces in each run, so a failure can be
    // repeated.
    std::mt19937 random(20261223);
    // Padding adds at least 9 bytes: 55 + 9 = 64 still fits one block, 56 needs two. One block
    // further on, 119 + 9 = 128 fits two and 120 needs three.
    for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
        std::string message(length, '\0');
        for (auto& c : message) {
            c = static_cast<char>(random() & 0xff);
        }
        Sha256 pieces;
        std::size_t position = 0;
        while (position < length) {
            // Pieces have 0 to 69 bytes. An empty piece must leave the state as it is and the loop
            // simply draws again, while one above 64 bytes is longer than a block. For length 0
            // the loop never runs, so the hash is read without any add().
            const std::size_t piece = std::min<std::size_t>(length - position, random() % 70);
            pieces.add(message.data() + position, piece);
            position += piece;
        }
        EXPECT_EQ(pieces.getHash(), Sha256::hash(message)) << "length " << length;
    }
}

// Reading the hash must not leave padding in the running state. If it did, adding "c" after the
// first read would no longer give the digest of "abc". reset() must bring back the state of the
// empty message.
TEST(Sha256Test, HashCanBeReadMidwayAndFeedingGoesOn) {
    Sha256 hasher;
    hasher.add("ab");
    EXPECT_EQ(hasher.getHash(), Sha256::hash("ab"));
    hasher.add("c");
    EXPECT_EQ(hasher.getHashHex(),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    hasher.reset();
    EXPECT_EQ(hasher.getHash(), Sha256::hash(""));
}

struct HmacVector {
    std::string key;
    std::string data;
    std::string mac;  // hex; test case 5 gives only the first 128 bits
};

// RFC 4231, test cases 1 to 7.
TEST(HmacTest, Rfc4231Vectors) {
    // Keys of 4, 20 and 25 bytes are shorter than the 64-byte block; those of 131 bytes are longer
    // and have to be hashed first.
    const HmacVector vectors[] = {
        {std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {bytesFromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"),
         std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {std::string(20, '\x0c'), "Test With Truncation", "a3b6167473100ee06e0c796c2955552b"},
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {std::string(131, '\xaa'),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    int number = 1;
    for (const auto& vector : vectors) {
        const std::string mac = hexOf(Hmac::compute(vector.key, vector.data));
        // Compares only as many digits as the vector has: 32 for the truncated case, the full 64
        // for the others.
        EXPECT_EQ(mac.substr(0, vector.mac.size()), vector.mac) << "test case " << number;
        ++number;
    }
}

TEST(HmacTest, KeyOfExactlyOneBlockIsUsedAsItIs) {
    // A 64-byte key is not hashed; hashing it would give the MAC under its digest instead.
    const std::string key(64, 'k');
    // The raw 32 bytes of the digest, not its hex text, because those are what HMAC puts in place
    // of a key that is too long.
    const std::string hashedKey = [&] {
        const auto digest = Sha256::hash(key);
        return std::string(digest.begin(), digest.end());
    }();
    EXPECT_NE(Hmac::compute(key, "body"), Hmac::compute(hashedKey, "body"));
    // One byte over the block size, so the key is replaced by its digest. Passing that digest as
    // the key must then give the same MAC, which pins the limit between 64 and 65 bytes.
    const std::string longKey(65, 'k');
    const auto longDigest = Sha256::hash(longKey);
    EXPECT_EQ(Hmac::compute(longKey, "body"),
              Hmac::compute(std::string(longDigest.begin(), longDigest.end()), "body"));
}

TEST(HmacTest, PiecewiseFeedingMatchesOneCall) {
    // Key and data of RFC test case 2, with the data cut in the middle, so the expected value is
    // already known.
    Hmac hmac("Jefe");
    hmac.add("what do ya ");
    hmac.add("want for nothing?");
    EXPECT_EQ(hmac.getHashHex(),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// RFC 4648, section 10.
TEST(Base64Test, PublishedVectorsRoundTrip) {
    // Covers each padding form: one byte left over gives two signs, two bytes give one, and a full
    // group of three gives none.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Base64::encode(plain), encoded);
        // decode() returns an optional, and an empty optional equals no string. The first vector
        // therefore also shows that empty text decodes to an empty result and is not refused.
        EXPECT_EQ(Base64::decode(encoded), plain);
    }
    // All 256 byte values, among them zero and those above 127, which a char may hold as negative.
    // As 256 is 85 times 3 plus 1, the text also ends in padding.
    const std::string allBytes = [] {
        std::string bytes;
        for (int i = 0; i < 256; ++i) {
            bytes.push_back(static_cast<char>(i));
        }
        return bytes;
    }();
    EXPECT_EQ(Base64::decode(Base64::encode(allBytes)), allBytes);
}

TEST(Base64Test, MalformedTextIsRefused) {
    // In turn: a length that is no multiple of four, missing padding, a single symbol whose 6 bits
    // make no byte, a line break, a sign of the URL alphabet, data after padding, and padding in
    // front.
    for (const char* text : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm-v", "Zg==Zg==", "=Zg="}) {
        EXPECT_FALSE(Base64::decode(text).has_value()) << text;
    }
}

}  // namespace
