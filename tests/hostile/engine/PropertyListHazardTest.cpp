// Property lists that libplist cannot be trusted with are refused before they reach it: a NUL
// character in a text trips an assertion inside the library, and deep nesting overflows the
// stack while the library parses or frees.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/PropertyList.h"

namespace {

// Builds small XML and binary property lists by hand and checks that parsePropertyList either
// loads them or refuses them with the file name and a reason. xmlDocument wraps a body, nested
// repeats tags, and the two binary builders write objects, an offset table and a trailer, in that
// order, because the trailer has to say where the table starts. The results are rows of one table,
// in which an empty reason marks a list that must load.
std::string xmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>";
}

// An empty closing text has two uses: with an opening tag it leaves the elements unclosed, and
// with "<array/>" it gives a row of siblings that do not nest.
std::string nested(const std::string& open, const std::string& close, int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += open;
    }
    for (int i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

// A binary list of `depth` arrays, each holding the next; object 0 is the outermost.
std::string binaryNested(int depth) {
    std::string bytes = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < depth; ++i) {
        // Taken before the object is appended, so it is where the object starts. Objects before
        // the last take five bytes, a marker and a four-byte reference, which puts object i at 8 +
        // 5 * i.
        offsets.push_back(static_cast<std::uint32_t>(bytes.size()));
        if (i + 1 < depth) {
            bytes += static_cast<char>(0xA1);  // array of one reference
            const std::uint32_t next = static_cast<std::uint32_t>(i + 1);
            for (int b = 3; b >= 0; --b) {
                bytes += static_cast<char>((next >> (8 * b)) & 0xFF);
            }
        } else {
            bytes += static_cast<char>(0xA0);  // empty array
        }
    }
    const std::uint64_t table = bytes.size();
    for (std::uint32_t offset : offsets) {
        for (int b = 3; b >= 0; --b) {
            bytes += static_cast<char>((offset >> (8 * b)) & 0xFF);
        }
    }
    std::string trailer(32, '\0');
    trailer[6] = 4;  // offset size
    trailer[7] = 4;  // reference size
    auto put64 = [&](int at, std::uint64_t v) {
        for (int b = 0; b < 8; ++b) {
            trailer[at + b] = static_cast<char>((v >> (8 * (7 - b))) & 0xFF);
        }
    };
    // Object count, index of the top object and table position, as 64-bit numbers with the highest
    // byte first. For a depth of 200 the last object lies at 1003 and takes one byte, so the table
    // starts at 1004.
    put64(8, static_cast<std::uint64_t>(depth));
    put64(16, 0);
    put64(24, table);
    return bytes + trailer;
}

std::string binaryString(const std::string& text) {
    std::string bytes = "bplist00";
    // The low four bits hold the length, and 15 there announces a separate length, so this works
    // for texts of up to 14 characters. "hello" gives 0x55 and a table at 8 + 1 + 5 = 14, whose
    // single entry is the object's offset 8.
    bytes += static_cast<char>(0x50 | text.size());  // short ASCII string
    bytes += text;
    const std::uint8_t table = static_cast<std::uint8_t>(bytes.size());
    bytes += static_cast<char>(8);
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = 1;  // one object
    trailer[31] = static_cast<char>(table);
    return bytes + trailer;
}

struct HazardCase {
    const char* name;
    std::string bytes;
    const char* reason;  // part of the message; empty: the list loads
};

TEST(PropertyListHazard, RefusedWithAReasonOrLoaded) {
    // The first text passes its length, 20, because a plain C string would end at the NUL and the
    // case would test nothing. The accepted rows guard against refusing too much: &#65; is an
    // ordinary reference, and 1000 empty arrays side by side only reach depth two.
    const std::vector<HazardCase> cases = {
        {"nul in xml string", xmlDocument(std::string("<string>a\0b</string>", 20)), "NUL"},
        {"nul in a sprite-sheet key",
         xmlDocument(std::string("<dict><key>frames</key><dict><key>a") + '\0' +
                     ".png</key><dict/></dict></dict>"),
         "NUL"},
        {"nul character reference", xmlDocument("<string>a&#0;b</string>"), "NUL"},
        {"nul hex reference", xmlDocument("<string>&#x000;</string>"), "NUL"},
        {"deep xml arrays", xmlDocument(nested("<array>", "</array>", 100000)), "deeper"},
        {"deep unclosed xml dicts", xmlDocument(nested("<dict><key>k</key>", "", 100000)),
         "deeper"},
        {"deep binary arrays", binaryNested(100000), "deeper"},
        {"nul in binary string", binaryString(std::string("a\0b", 3)), "NUL"},
        {"ordinary xml", xmlDocument("<dict><key>a</key><string>x&#65;</string></dict>"), ""},
        {"nesting at the limit", xmlDocument(nested("<array>", "</array>", 200)), ""},
        {"binary nesting at the limit", binaryNested(200), ""},
        {"binary text", binaryString("hello"), ""},
        {"empty arrays do not nest",
         xmlDocument("<array>" + nested("<array/>", "", 1000) + "</array>"), ""},
    };
    for (const HazardCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto value = engine::parsePropertyList(c.bytes, &error, "frames.plist");
        if (*c.reason == '\0') {
            EXPECT_TRUE(value.has_value()) << error;
        } else {
            ASSERT_FALSE(value.has_value());
            EXPECT_NE(error.find("frames.plist"), std::string::npos) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

}  // namespace
