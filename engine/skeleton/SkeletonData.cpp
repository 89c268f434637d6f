/*
 * Loads skeletons from two files, a line-based text atlas and a JSON description, into a
 * SkeletonData that is handed out as const. loadSkeletonData() parses the atlas first, since slots
 * look up regions by name and take their default size from them, then reads bones, slots and
 * animations in that order, because the later two refer to bones by index. The atlas parser stops
 * at its first error, while the JSON readers note problems in a shared report and carry on, so one
 * failed load can list several. SkeletonDataCache sits in front and keeps the successful results.
 */
#include "engine/skeleton/SkeletonData.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/files/FileUtils.h"
#include "engine/json/ConfigReader.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

using json::ConfigReport;
using json::JsonNode;

// Optional finite number: absent gives the fallback, anything else wrong is reported.
float numberOr(const JsonNode& node, float fallback) {
    if (!node.exists()) {
        return fallback;
    }
    std::optional<double> value = node.requireNumber();
    if (!value) {
        return fallback;
    }
    // A double can be infinite or NaN, and either would spread through every transform computed
    // from it.
    if (!std::isfinite(*value)) {
        node.error("must be a finite number");
        return fallback;
    }
    return static_cast<float>(*value);
}

// Used for bones and for slot offsets alike. Absent fields give the neutral pose, which is why the
// scales default to 1 and not 0.
SkeletonBonePose readPose(const JsonNode& node) {
    SkeletonBonePose pose;
    pose.x = numberOr(node["x"], 0.0f);
    pose.y = numberOr(node["y"], 0.0f);
    pose.rotation = numberOr(node["rotation"], 0.0f);
    pose.scaleX = numberOr(node["scaleX"], 1.0f);
    pose.scaleY = numberOr(node["scaleY"], 1.0f);
    return pose;
}

std::optional<Color4B> parseHexColor(const std::string& text) {
    // With exactly eight hex digits established, std::stoul cannot throw, and signs, blanks or a
    // 0x prefix, which it would accept, are ruled out.
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long value = std::stoul(text, nullptr, 16);
    // Each cast keeps the low eight bits of the shifted value: ff8000c0 gives red 255, green 128,
    // blue 0 and alpha 192.
    return Color4B{static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                   static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

// Keys in ascending time from zero; `read` fills one key's value.
template <class T, class Read>
std::vector<SkeletonKey<T>> readKeys(const JsonNode& node, Read read, float& duration) {
    std::vector<SkeletonKey<T>> keys;
    if (!node.exists() || !node.requireArray()) {
        return keys;
    }
    for (rapidjson::SizeType i = 0; i < node.size(); ++i) {
        const JsonNode key = node.at(i);
        if (!key.requireObject()) {
            continue;
        }
        const JsonNode timeNode = key["time"];
        // The first key may leave out its time and start at 0. A later key that does so is caught
        // by the order check below, as 0 is not later than the key before.
        const float time = numberOr(timeNode, 0.0f);
        // Strictly rising times are what the binary search in sample() relies on.
        if (time < 0.0f) {
            timeNode.error("must not be negative");
        } else if (!keys.empty() && time <= keys.back().time) {
            timeNode.error("must be later than the key before");
        }
        // A key with a bad time is still stored so that its value is checked too; the error
        // already reported makes the whole load fail, so the list is not used for playback.
        keys.push_back(SkeletonKey<T>{time, read(key)});
        // Only ever raised, so the caller can pass the same variable for several lists and end up
        // with the latest key of them all.
        duration = std::max(duration, time);
    }
    return keys;
}

// The path JsonNode gives a member, for members reached without looking them up.
std::string memberPath(const JsonNode& object, const std::string& name) {
    // For example "animations" and "walk" give "animations.walk"; at the root, where the path is
    // empty, the name stands alone.
    return object.path().empty() ? name : object.path() + "." + name;
}

// Through the index the loaders keep, else along the list (data built by hand).
template <class Entry>
int lookUp(const std::vector<Entry>& list, const std::map<std::string, int, std::less<>>& index,
           const std::string& name) {
    // An empty index beside a filled list means nobody built one, and only then is the list
    // walked. Code that fills an index must therefore enter every item, because a name missing
    // from a non-empty index counts as unknown.
    if (!index.empty() || list.empty()) {
        auto it = index.find(name);
        return it == index.end() ? -1 : it->second;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void readBones(const JsonNode& bones, SkeletonData& data) {
    if (!bones.requireArray()) {
        return;
    }
    if (bones.size() == 0) {
        bones.error("a skeleton needs at least one bone");
    }
    if (bones.size() > MAX_SKELETON_BONES) {
        bones.error("a skeleton may have at most " + std::to_string(MAX_SKELETON_BONES) +
                    " bones, found " + std::to_string(bones.size()));
        // Stops before reading any entry, so an oversized file costs one message and no further
        // work.
        return;
    }
    for (rapidjson::SizeType i = 0; i < bones.size(); ++i) {
        const JsonNode bone = bones.at(i);
        if (!bone.requireObject()) {
            continue;
        }
        SkeletonBoneData entry;
        entry.name = bone["name"].requireString().value_or("");
        // The bone itself is not in the index yet, so a hit is an earlier bone with the same name.
        if (data.findBone(entry.name) >= 0) {
            bone["name"].error("another bone has the name \"" + entry.name + "\"");
        }
        const JsonNode parent = bone["parent"];
        if (parent.exists()) {
            const std::string parentName = parent.requireString().value_or("");
            // Only bones already read can be found. A parent's index is thus always lower than its
            // child's, which lets the pose be computed in one forward pass and rules out cycles, a
            // bone naming itself included.
            entry.parent = data.findBone(parentName);
            if (entry.parent < 0) {
                parent.error("no bone named \"" + parentName + "\" comes before this one");
            }
        }
        entry.setup = readPose(bone);
        // Takes the position in data.bones and not `i`: the two drift apart once an entry that is
        // not an object has been skipped. It must run before the push_back, while size() is still
        // the new bone's index.
        data.boneIndex.emplace(entry.name, static_cast<int>(data.bones.size()));
        data.bones.push_back(std::move(entry));
    }
}

void readSlots(const JsonNode& slots, SkeletonData& data) {
    if (!slots.exists() || !slots.requireArray()) {
        return;
    }
    if (slots.size() > MAX_SKELETON_BONES) {
        slots.error("a skeleton may have at most " + std::to_string(MAX_SKELETON_BONES) +
                    " slots, found " + std::to_string(slots.size()));
        return;
    }
    for (rapidjson::SizeType i = 0; i < slots.size(); ++i) {
        const JsonNode slot = slots.at(i);
        if (!slot.requireObject()) {
            continue;
        }
        SkeletonSlotData entry;
        entry.name = slot["name"].stringOr("");
        const std::string boneName = slot["bone"].requireString().value_or("");
        entry.bone = data.findBone(boneName);
        if (entry.bone < 0) {
            slot["bone"].error("no bone named \"" + boneName + "\"");
            // A valid-looking index lets the rest of the slot be checked; the error reported above
            // still fails the load.
            entry.bone = 0;
        }
        const JsonNode regionNode = slot["region"];
        // The region is optional: a slot without one is kept but not drawn.
        if (regionNode.exists()) {
            const std::string regionName = regionNode.requireString().value_or("");
            entry.region = data.findRegion(regionName);
            if (entry.region < 0) {
                regionNode.error("the atlas \"" + data.atlasFile + "\" has no region \"" +
                                 regionName + "\"");
            }
        }
        entry.offset = readPose(slot);
        // The region's size is the default for width and height. A 64 by 32 region with only
        // "width": 128 in the slot gives 128 by 32, as the two are not kept in proportion.
        if (entry.region >= 0) {
            entry.size = data.regions[static_cast<std::size_t>(entry.region)].pixels.size;
        }
        entry.size.width = numberOr(slot["width"], entry.size.width);
        entry.size.height = numberOr(slot["height"], entry.size.height);
        // Zero passes here; such a slot is skipped when drawing.
        if (entry.size.width < 0.0f || entry.size.height < 0.0f) {
            slot.error("width and height must not be negative");
        }
        const JsonNode colorNode = slot["color"];
        if (colorNode.exists()) {
            const std::string text = colorNode.requireString().value_or("");
            std::optional<Color4B> color = parseHexColor(text);
            if (color) {
                entry.color = *color;
            } else {
                colorNode.error("must be eight hex digits RRGGBBAA, not \"" + text + "\"");
            }
        }
        data.slots.push_back(std::move(entry));
    }
}

void readAnimations(const JsonNode& animations, SkeletonData& data) {
    if (!animations.exists() || !animations.requireObject()) {
        return;
    }
    // Members are walked in place: looking each name up again would be quadratic.
    const rapidjson::Value& all = *animations.value();
    for (auto member = all.MemberBegin(); member != all.MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        // Checked before parsing, so problems inside a repeated animation are not reported either.
        if (data.animations.count(name) != 0) {
            continue;  // a repeated name: the first is kept
        }
        // Built from the member at hand with its full path, so messages from deeper nodes still
        // name the right place.
        const JsonNode animation(&member->value, memberPath(animations, name), animations.report());
        if (!animation.requireObject()) {
            continue;
        }
        SkeletonAnimationData entry;
        entry.name = name;
        // Collects the latest key time over every bone and channel of this animation.
        float lastKey = 0.0f;
        const JsonNode bones = animation["bones"];
        if (bones.exists() && bones.requireObject()) {
            const rapidjson::Value& byBone = *bones.value();
            for (auto keyed = byBone.MemberBegin(); keyed != byBone.MemberEnd(); ++keyed) {
                const std::string boneName(keyed->name.GetString(), keyed->name.GetStringLength());
                const JsonNode timelines(&keyed->value, memberPath(bones, boneName),
                                         bones.report());
                SkeletonBoneTimeline timeline;
                timeline.bone = data.findBone(boneName);
                // Timelines are stored by bone index, which playback uses without a range check,
                // so one for an unknown bone must not get through.
                if (timeline.bone < 0) {
                    timelines.error("no bone named \"" + boneName + "\"");
                    continue;
                }
                if (!timelines.requireObject()) {
                    continue;
                }
                // The three channels are independent: each has its own key times and may be
                // missing, which leaves an empty list and the bone's setup value. Defaults inside
                // a key are neutral too, 0 for angle and offset and 1 for scale.
                timeline.rotate = readKeys<float>(
                    timelines["rotate"],
                    [](const JsonNode& key) { return numberOr(key["angle"], 0.0f); }, lastKey);
                timeline.translate = readKeys<Vec2>(
                    timelines["translate"],
                    [](const JsonNode& key) {
                        return Vec2(numberOr(key["x"], 0.0f), numberOr(key["y"], 0.0f));
                    },
                    lastKey);
                timeline.scale = readKeys<Vec2>(
                    timelines["scale"],
                    [](const JsonNode& key) {
                        return Vec2(numberOr(key["x"], 1.0f), numberOr(key["y"], 1.0f));
                    },
                    lastKey);
                entry.timelines.push_back(std::move(timeline));
            }
        }
        // With a last key at 1.2 s and no "duration", the animation lasts 1.2 s. A "duration" of 2
        // holds the last keys for another 0.8 s before the end or the next pass.
        entry.duration = numberOr(animation["duration"], lastKey);
        // A shorter duration would leave the last keys out of reach. An absent one equals lastKey
        // and cannot fail here.
        if (entry.duration < lastKey) {
            animation["duration"].error("is shorter than the last key (" + std::to_string(lastKey) +
                                        " s)");
        }
        data.animations.emplace(name, std::move(entry));
    }
}

// Looks for the picture next to the atlas first, so an atlas and its pages can be moved together,
// then falls back to the bare name. The result is null when neither can be loaded.
RefPtr<Texture> loadPage(const std::string& atlasFile, const std::string& page) {
    const std::string atlasPath = FileUtils::getInstance().fullPathForFilename(atlasFile);
    std::error_code ec;
    if (!atlasPath.empty()) {
        const std::filesystem::path beside = std::filesystem::path(atlasPath).parent_path() / page;
        // The error_code overload returns false for a missing or unreadable path where the other
        // one could throw.
        if (std::filesystem::is_regular_file(beside, ec)) {
            if (RefPtr<Texture> texture = TextureCache::getInstance().addImage(beside.string())) {
                return texture;
            }
        }
    }
    return TextureCache::getInstance().addImage(page);
}

}  // namespace

int SkeletonData::findBone(const std::string& name) const {
    return lookUp(bones, boneIndex, name);
}

int SkeletonData::findRegion(const std::string& name) const {
    return lookUp(regions, regionIndex, name);
}

const SkeletonAnimationData* SkeletonData::findAnimation(const std::string& name) const {
    // The pointer returned refers to an entry of this object, so the caller must keep the
    // SkeletonData alive while using it.
    auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

bool parseSkeletonAtlas(const std::string& text, const std::string& atlasFile, SkeletonData& data,
                        std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Returns false so that each check can report and leave in one statement; `error` may be null.
    auto fail = [&](const std::string& message) {
        if (error) {
            *error = atlasFile + ": line " + std::to_string(lineNumber) + ": " + message;
        }
        return false;
    };
    while (std::getline(lines, line)) {
        // Counted before anything is skipped, so messages give the line as an editor shows it,
        // blank lines and comments included.
        ++lineNumber;
        std::istringstream words(line);
        std::string keyword;
        // The extraction fails on a blank line. A carriage return left by Windows line ends counts
        // as white space, so it neither makes a word nor sticks to the last one.
        if (!(words >> keyword) || keyword[0] == '#') {
            continue;
        }
        if (keyword == "page") {
            std::string page;
            if (!(words >> page)) {
                return fail("\"page\" needs a picture file");
            }
            // Loaded right away because the regions that follow are checked against its pixel
            // size.
            RefPtr<Texture> texture = loadPage(atlasFile, page);
            if (!texture) {
                return fail("the page picture \"" + page + "\" cannot be loaded");
            }
            data.pages.push_back(texture);
        } else if (keyword == "region") {
            SkeletonAtlasRegion region;
            float x = 0, y = 0, w = 0, h = 0;
            if (!(words >> region.name >> x >> y >> w >> h)) {
                return fail("\"region\" needs a name, x, y, width and height");
            }
            std::string flag;
            if (words >> flag) {
                if (flag != "rotated") {
                    return fail("unknown region flag \"" + flag + "\"");
                }
                region.rotated = true;
            }
            // Must come before the use of pages.back(), which is undefined on an empty list.
            if (data.pages.empty()) {
                return fail("region \"" + region.name + "\" comes before any \"page\"");
            }
            const Texture& page = *data.pages.back();
            // Width and height describe the upright picture, and a rotated region lies on its side
            // in the page. One of 30 by 10 marked rotated therefore covers 10 pixels across and 30
            // down, and that footprint has to fit.
            const float across = region.rotated ? h : w;
            const float down = region.rotated ? w : h;
            if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + across > page.getPixelsWide() ||
                y + down > page.getPixelsHigh()) {
                return fail("region \"" + region.name + "\" lies outside its page \"" +
                            page.getName() + "\"");
            }
            if (data.regions.size() >= MAX_ATLAS_REGIONS) {
                return fail("more than " + std::to_string(MAX_ATLAS_REGIONS) + " regions");
            }
            if (data.findRegion(region.name) >= 0) {
                return fail("region \"" + region.name + "\" is listed twice");
            }
            // The page just checked against is the last one, so its index is the count minus one;
            // with two pages loaded this is 1.
            region.page = static_cast<int>(data.pages.size()) - 1;
            // Keeps the upright width and height even when rotated, so a slot's default size needs
            // no swap; draw() passes the flag on with the rectangle.
            region.pixels = Rect(x, y, w, h);
            data.regionIndex.emplace(region.name, static_cast<int>(data.regions.size()));
            data.regions.push_back(std::move(region));
        } else {
            return fail("unknown keyword \"" + keyword + "\"");
        }
    }
    return true;
}

std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& jsonFile,
                                                     const std::string& atlasFile, float scale,
                                                     std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<const SkeletonData> {
        if (error) {
            *error = message;
        }
        return nullptr;
    };
    // The negated comparison refuses NaN as well as zero and negative scales, before any file is
    // opened.
    if (!(scale > 0.0f) || !std::isfinite(scale)) {
        return fail(jsonFile + ": the scale must be a positive number");
    }
    // Filled through this mutable pointer and returned as pointer to const, so nodes sharing the
    // data cannot alter it for one another.
    auto data = std::make_shared<SkeletonData>();
    data->jsonFile = jsonFile;
    data->atlasFile = atlasFile;
    data->scale = scale;

    std::string readError;
    std::optional<std::string> atlasText =
        FileUtils::getInstance().getStringFromFile(atlasFile, &readError);
    if (!atlasText) {
        return fail(atlasFile + ": cannot be read" + (readError.empty() ? "" : ": " + readError));
    }
    std::string atlasError;
    if (!parseSkeletonAtlas(*atlasText, atlasFile, *data, &atlasError)) {
        return fail(atlasError);
    }

    std::optional<std::string> jsonText =
        FileUtils::getInstance().getStringFromFile(jsonFile, &readError);
    if (!jsonText) {
        return fail(jsonFile + ": cannot be read" + (readError.empty() ? "" : ": " + readError));
    }
    // Gathers the problems found by the JSON readers and puts the file's name to them.
    ConfigReport report(jsonFile);
    rapidjson::Document document;
    if (!json::parseDocument(*jsonText, document, report)) {
        return fail(report.toString());
    }
    const JsonNode root = JsonNode::root(document, report);
    // A root that is not an object is reported by the call itself, and the check of the report
    // below turns that into a failure.
    if (root.requireObject()) {
        readBones(root["bones"], *data);
        readSlots(root["slots"], *data);
        readAnimations(root["animations"], *data);
    }
    if (!report.ok()) {
        return fail(report.toString());
    }
    return data;
}

SkeletonDataCache& SkeletonDataCache::getInstance() {
    // Created on the first call and shared by the whole program.
    static SkeletonDataCache cache;
    return cache;
}

std::shared_ptr<const SkeletonData> SkeletonDataCache::load(const std::string& jsonFile,
                                                            const std::string& atlasFile,
                                                            float scale, std::string* error) {
    // The scale is part of the key because it is stored in the data, so one file pair at scales 1
    // and 2 makes two entries. The line breaks keep the names apart: without them "ab" with "c"
    // and "a" with "bc" would give the same key.
    const std::string key = jsonFile + '\n' + atlasFile + '\n' + std::to_string(scale);
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // A hit hands out the same object again and leaves `error` untouched.
        return it->second;
    }
    std::shared_ptr<const SkeletonData> data = loadSkeletonData(jsonFile, atlasFile, scale, error);
    if (data) {
        m_entries.emplace(key, data);  // failures are retried: the file may be downloaded later
    }
    return data;
}

}  // namespace engine
