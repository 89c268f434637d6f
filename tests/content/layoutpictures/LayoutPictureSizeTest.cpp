// A Sprite node draws its picture at the picture's own size from the node's corner, whatever
// size the layout gives it (only ImageViews stretch their picture into their size). A sprite
// whose layout size differs from its picture is therefore drawn off its place: this lists every
// such sprite of the packaged layouts against the pictures of the full-size ("HDR") class,
// where one picture pixel is one layout unit.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The width and height from a PNG file's header; none for a missing or non-PNG file.
std::optional<PixelSize> pngSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 24> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return std::nullopt;
    }
    static const std::array<unsigned char, 8> SIGNATURE = {0x89, 'P',  'N',  'G',
                                                           '\r', '\n', 0x1a, '\n'};
    if (!std::equal(SIGNATURE.begin(), SIGNATURE.end(), head.begin())) {
        return std::nullopt;
    }
    auto big = [&](int at) {
        return static_cast<int>((std::uint32_t(head[at]) << 24) |
                                (std::uint32_t(head[at + 1]) << 16) |
                                (std::uint32_t(head[at + 2]) << 8) | std::uint32_t(head[at + 3]));
    };
    return PixelSize{big(16), big(20)};
}

struct Mismatch {
    std::string file;
    std::string node;
    std::string picture;
    double layoutWidth = 0;
    double layoutHeight = 0;
    PixelSize pictureSize;
};

std::string describe(const Mismatch& m) {
    std::ostringstream out;
    out << m.file << " " << m.node << " (" << m.picture << "): layout size " << m.layoutWidth << "x"
        << m.layoutHeight << ", picture " << m.pictureSize.width << "x" << m.pictureSize.height;
    return out.str();
}

// Where a layout's pictures are found: the shared folder, and for a level's own layouts also
// that level's folder.
std::vector<fs::path> pictureFolders(const fs::path& layout) {
    const fs::path generated = SLOTS_CONTENT_DIR;
    std::vector<fs::path> folders;
    const fs::path parent = layout.parent_path();
    if (parent.parent_path().filename() == "levels") {
        folders.push_back(generated / "levels" / parent.filename() / "gfx" / "HDR");
    }
    folders.push_back(generated / "gfx" / "HDR");
    return folders;
}

void collect(const rapidjson::Value& node, const std::string& path, const std::string& file,
             const std::vector<fs::path>& folders, std::vector<Mismatch>& out,
             std::vector<std::string>& missing) {
    if (!node.IsObject()) {
        return;
    }
    std::string name = "[?]";
    if (node.HasMember("name") && node["name"].IsString() && node["name"].GetStringLength() > 0) {
        name = node["name"].GetString();
    } else if (node.HasMember("kind") && node["kind"].IsString()) {
        name = std::string("[") + node["kind"].GetString() + "]";
    }
    const std::string here = path + "/" + name;
    const bool sprite = node.HasMember("kind") && node["kind"].IsString() &&
                        std::string(node["kind"].GetString()) == "Sprite";
    if (sprite && node.HasMember("size") && node["size"].IsArray() && node["size"].Size() == 2 &&
        node["size"][0].IsNumber() && node["size"][1].IsNumber() && node.HasMember("picture") &&
        node["picture"].IsString()) {
        const std::string picture = node["picture"].GetString();
        std::optional<PixelSize> size;
        for (const fs::path& folder : folders) {
            if ((size = pngSize(folder / picture))) {
                break;
            }
        }
        const double w = node["size"][0].GetDouble();
        const double h = node["size"][1].GetDouble();
        if (!size) {
            missing.push_back(file + " " + here + ": " + picture);
        } else if (w != size->width || h != size->height) {
            out.push_back({file, here, picture, w, h, *size});
        }
    }
    if (node.HasMember("children") && node["children"].IsArray()) {
        for (const rapidjson::Value& child : node["children"].GetArray()) {
            collect(child, here, file, folders, out, missing);
        }
    }
}

std::vector<fs::path> packagedLayouts() {
    const fs::path content = SLOTS_PACKAGED_CONTENT_DIR;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Sprites whose size is meant to differ from their picture's. None so far: a new entry names
// the file and node path and says why the picture may sit off its box there.
const std::set<std::string> DELIBERATE = {};

TEST(LayoutPictureSize, EverySpriteIsAsLargeAsItsPicture) {
    std::vector<Mismatch> mismatches;
    std::vector<std::string> missing;
    int layouts = 0;
    for (const fs::path& file : packagedLayouts()) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        rapidjson::Document document;
        document.Parse(text.c_str(), text.size());
        if (document.HasParseError() || !document.IsObject() || !document.HasMember("format") ||
            !document["format"].IsString() ||
            std::string(document["format"].GetString()) != "slots-layout" ||
            !document.HasMember("root")) {
            continue;  // not a layout (level definitions and settings share the folder)
        }
        ++layouts;
        const std::string shown =
            fs::relative(file, fs::path(SLOTS_PACKAGED_CONTENT_DIR)).generic_string();
        collect(document["root"], "", shown, pictureFolders(file), mismatches, missing);
    }
    EXPECT_GT(layouts, 30) << "the packaged layouts were not found";
    for (const std::string& m : missing) {
        ADD_FAILURE() << "picture not generated: " << m;
    }
    for (const Mismatch& m : mismatches) {
        if (!DELIBERATE.count(m.file + " " + m.node)) {
            ADD_FAILURE() << describe(m);
        }
    }
}

// The check itself: a sprite sized off its picture is found, one sized to it is not.
TEST(LayoutPictureSize, TheCheckNamesFileNodeAndBothSizes) {
    const fs::path folder = fs::path(SLOTS_CONTENT_DIR) / "gfx" / "HDR";
    const std::optional<PixelSize> coin = pngSize(folder / "ui/coin.png");
    ASSERT_TRUE(coin);
    const std::string layout =
        R"({"kind": "Node", "name": "root", "children": [
             {"kind": "Sprite", "name": "fits", "picture": "ui/coin.png", "size": [)" +
        std::to_string(coin->width) + ", " + std::to_string(coin->height) + R"(]},
             {"kind": "Node", "children": [
               {"kind": "Sprite", "name": "off", "picture": "ui/coin.png", "size": [10, 20]}]},
             {"kind": "ImageView", "name": "stretched", "picture": "ui/coin.png", "size": [10, 20]},
             {"kind": "Sprite", "name": "gone", "picture": "ui/no_such.png", "size": [1, 1]}]})";
    rapidjson::Document document;
    document.Parse(layout.c_str());
    ASSERT_FALSE(document.HasParseError());
    std::vector<Mismatch> mismatches;
    std::vector<std::string> missing;
    collect(document, "", "test.json", {folder}, mismatches, missing);
    ASSERT_EQ(mismatches.size(), 1u);
    EXPECT_EQ(describe(mismatches[0]),
              "test.json /root/[Node]/off (ui/coin.png): layout size 10x20, "
              "picture " +
                  std::to_string(coin->width) + "x" + std::to_string(coin->height));
    EXPECT_EQ(missing, std::vector<std::string>{"test.json /root/gone: ui/no_such.png"});
}

}  // namespace
