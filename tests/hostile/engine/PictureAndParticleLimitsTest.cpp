// Picture headers and particle emitters claim sizes the game must not try to honour.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/particles/ParticleEmitterConfig.h"
#include "engine/render/Image.h"
#include "engine/render/ImageHeader.h"

namespace {

// Forges the opening bytes of picture files and checks that the engine takes the claimed size from
// them and refuses one that is too large, naming that size. The byte builders feed readImageSize,
// decodeImage and, through a temporary file, loadImageFile; a real picture saved at the limit
// shows the accepted side. The last test does the same for particle emitters, passing maps with
// different maxParticles values to parseParticleEmitter. PNG stores its numbers with the highest
// byte first, so 13 is appended here as 00 00 00 0D.
void putBigEndian(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int b = 3; b >= 0; --b) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * b)) & 0xFF));
    }
}

// A PNG signature and IHDR claiming the size; the rest of the file is missing or junk.
std::vector<unsigned char> pngHeader(std::uint32_t width, std::uint32_t height) {
    std::vector<unsigned char> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length of the IHDR data: four bytes of width, four of height and the five single bytes
    // after them make 13.
    putBigEndian(bytes, 13);
    for (char c : std::string("IHDR")) {
        bytes.push_back(static_cast<unsigned char>(c));
    }
    putBigEndian(bytes, width);
    putBigEndian(bytes, height);
    // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods 0. That
    // ends the header at 29 bytes; the zeros up to 100 fill the place of the checksum and the
    // picture data.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
    bytes.resize(100, 0);
    return bytes;
}

// A start marker, an APP0 segment and a baseline frame header, with no picture data after it. The
// APP0 length of 4 counts its own two bytes, so a reader has to skip just 'J' and 'F' to reach the
// frame marker 0xFFC0. Height comes before width there: 16000 is 0x3E80, stored as 3E 80.
std::vector<unsigned char> jpegHeader(std::uint16_t width, std::uint16_t height) {
    return {0xFF,
            0xD8,
            0xFF,
            0xE0,
            0x00,
            0x04,
            'J',
            'F',
            0xFF,
            0xC0,
            0x00,
            0x11,
            8,
            static_cast<unsigned char>(height >> 8),
            static_cast<unsigned char>(height & 0xFF),
            static_cast<unsigned char>(width >> 8),
            static_cast<unsigned char>(width & 0xFF),
            3};
}

TEST(PictureLimits, HeaderSizesAreReadWithoutDecoding) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        long long width;
        long long height;
    };
    // GIF stores sizes with the low byte first, so 0x40, 0x1F means 0x1F40 = 8000. The PNG width
    // 0xFFFFFFFF would turn into -1 in a 32-bit int, which is why the sizes are compared as long
    // long.
    const std::vector<Case> cases = {
        {"png", pngHeader(100000, 100000), 100000, 100000},
        {"png at the 32-bit limit", pngHeader(0xFFFFFFFFu, 1), 0xFFFFFFFFll, 1},
        {"jpeg", jpegHeader(16000, 16000), 16000, 16000},
        {"gif", {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x1F, 0x01, 0x00}, 8000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto size = engine::readImageSize(c.bytes.data(), c.bytes.size());
        ASSERT_TRUE(size.has_value());
        EXPECT_EQ(size->width, c.width);
        EXPECT_EQ(size->height, c.height);
    }
}

TEST(PictureLimits, OversizedPicturesAreRefusedWithTheirSize) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* says;
    };
    // The 1x8193 row has few pixels in total, so it is refused only if each side has its own
    // limit.
    const std::vector<Case> cases = {
        {"100-byte png claiming 100000x100000", pngHeader(100000, 100000), "100000x100000"},
        {"png 16000 wide", pngHeader(16000, 16000), "16000x16000"},
        {"png one side too tall", pngHeader(1, 8193), "1x8193"},
        {"jpeg 16000x16000", jpegHeader(16000, 16000), "16000x16000"},
    };
    const auto file = std::filesystem::temp_directory_path() /
                      ("hostile-picture-" + std::to_string(::getpid()) + ".png");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(engine::decodeImage(c.bytes, "big.png", &error).has_value());
        EXPECT_NE(error.find("big.png"), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find("scale it down"), std::string::npos) << error;

        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before loadImageFile opens it. Opening also truncates, so the short JPEG does not keep
        // the tail of the PNG before it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()),
                   static_cast<long>(c.bytes.size()));
        // Cleared so that the text found below must come from loadImageFile and not from
        // decodeImage.
        error.clear();
        EXPECT_FALSE(engine::loadImageFile(file.string(), &error).has_value());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::filesystem::remove(file);
}

TEST(PictureLimits, APictureAtTheLimitStillLoads) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("hostile-ok-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(engine::saveImagePng(engine::Image::filled(8192, 2, 1, 2, 3, 255), file.string()));
    std::string error;
    const auto image = engine::loadImageFile(file.string(), &error);
    ASSERT_TRUE(image.has_value()) << error;
    EXPECT_EQ(image->width, 8192);
    std::filesystem::remove(file);
}

engine::ValueMap emitter(const engine::Value& maxParticles) {
    engine::ValueMap map;
    map["maxParticles"] = maxParticles;
    map["particleLifespan"] = engine::Value(1.0);
    return map;
}

TEST(ParticleLimits, MaxParticlesIsRangeCheckedBeforeItBecomesAnInt) {
    struct Case {
        const char* name;
        engine::Value value;
        bool accepted;
    };
    // Converting a floating value to an int that cannot hold it is undefined in C++, so 3.0e9,
    // above 2147483647, has to be caught while it is still a double. 1.0e300 does not even fit a
    // float.
    const std::vector<Case> cases = {
        {"beyond int", engine::Value(3.0e9), false},
        {"beyond float", engine::Value(1.0e300), false},
        {"beyond int as text", engine::Value(std::string("99999999999")), false},
        {"negative beyond int", engine::Value(-3.0e9), false},
        {"above the emitter limit", engine::Value(10001), false},
        {"at the limit", engine::Value(10000), true},
        {"zero", engine::Value(0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto config = engine::parseParticleEmitter(emitter(c.value), "fire.plist", &error);
        EXPECT_EQ(config.has_value(), c.accepted) << error;
        if (!c.accepted) {
            EXPECT_NE(error.find("fire.plist"), std::string::npos) << error;
            EXPECT_NE(error.find("maxParticles"), std::string::npos) << error;
        }
    }
}

}  // namespace
