/*
 * Turns sprite sheets into named frames and remembers which sheet each name came from. A load
 * reads the property list, settles on a texture, then checks the entries one by one and stores the
 * good ones. Three maps have to agree: the frames by name, the sheet that owns a name, and the
 * names a sheet owns. The add and remove methods update them together, so a sheet can be unloaded
 * without taking frames that another source has since replaced.
 */
#include "engine/sprites/SpriteFrameCache.h"

#include <cstdio>
#include <cstdlib>

#include "engine/files/FileUtils.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Every number in a text such as "{{2,4},{60,80}}", in order.
std::vector<float> numbersIn(const std::string& text) {
    // strtof is tried at the cursor; where it reads nothing, one character is skipped. Braces and
    // commas thus fall away, and "{{2,4},{60,80}}" gives 2, 4, 60, 80. The nesting is not checked,
    // so callers compare the count instead.
    std::vector<float> numbers;
    const char* cursor = text.c_str();
    while (*cursor) {
        char* end = nullptr;
        const float value = std::strtof(cursor, &end);
        if (end != cursor) {
            numbers.push_back(value);
            cursor = end;
        } else {
            ++cursor;
        }
    }
    return numbers;
}

// The pointer leads into the map itself, so it is good only while that map lives and keeps the
// entry.
const Value* member(const ValueMap& map, const char* key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

// Reads one frame entry and gathers its failures in ok, so that several bad keys of an entry are
// all logged before the caller skips it. It holds references and must not outlive the sheet being
// read.
struct FrameReader {
    const std::string& sheet;
    const std::string& frameName;
    const ValueMap& entry;
    std::string* firstError;
    bool ok = true;

    void fail(const std::string& key, const std::string& message) {
        ok = false;
        const std::string text =
            sheet + ": frames." + frameName + (key.empty() ? "" : "." + key) + ": " + message;
        std::fprintf(stderr, "[render] %s\n", text.c_str());
        // Later failures are logged but do not replace the first. An empty firstError also tells
        // the loader that every entry was good.
        if (firstError && firstError->empty()) {
            *firstError = text;
        }
    }
    std::optional<std::vector<float>> numbers(const char* key, std::size_t count, bool required) {
        const Value* value = member(entry, key);
        if (!value) {
            if (required) {
                fail(key, "missing");
            }
            return std::nullopt;
        }
        std::vector<float> found = numbersIn(value->asString());
        // A wrong count fails even for a key that is not required: absent may be fine, malformed
        // is not.
        if (found.size() != count) {
            fail(key, "expected " + std::to_string(count) + " numbers, found " + value->describe());
            return std::nullopt;
        }
        return found;
    }
    // The 0 returned on failure is a filler; the caller has to look at ok before it uses the
    // result.
    float number(const char* key) {
        const Value* value = member(entry, key);
        if (!value || !value->isNumber()) {
            fail(key, value ? "not a number: " + value->describe() : "missing");
            return 0.0f;
        }
        return value->asFloat();
    }
    // A missing key reads as false and is no error.
    bool flag(const char* key) {
        const Value* value = member(entry, key);
        return value && value->asBool();
    }
};

// The slash is kept so that a file name can be appended directly: "ui/shop.plist" gives "ui/", and
// a bare "shop.plist" gives an empty text.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A dot before the last slash belongs to a folder name, so "pack.v2/shop" comes back whole, while
// "ui/shop.plist" becomes "ui/shop".
std::string withoutExtension(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return path;
    }
    return path.substr(0, dot);
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::getInstance() {
    static SpriteFrameCache cache;
    return cache;
}

// The sheet is parsed here just to find its texture; the overload called at the end reads the file
// again and adds the frames.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, std::string* error) {
    std::string readError;
    const FileUtils& files = FileUtils::getInstance();
    std::optional<ValueMap> sheet = files.getValueMapFromFile(plist, &readError);
    if (!sheet) {
        const std::string message = "sprite sheet \"" + plist + "\": " + readError;
        std::fprintf(stderr, "[render] %s\n", message.c_str());
        if (error) {
            *error = message;
        }
        return false;
    }
    // The texture the sheet names, beside the sheet; else the sheet's own name as a picture.
    std::string texture;
    if (const Value* metadata = member(*sheet, "metadata")) {
        const ValueMap& meta = metadata->asValueMap();
        // The first of the two keys with a non-empty text wins, so realTextureFileName takes
        // precedence over textureFileName.
        for (const char* key : {"realTextureFileName", "textureFileName"}) {
            if (const Value* name = member(meta, key); name && !name->asString().empty()) {
                const std::string beside = folderOf(plist) + name->asString();
                // If there is no such file beside the sheet, the name is passed on as written for
                // the texture cache to look up.
                texture = files.isFileExist(beside) ? beside : name->asString();
                break;
            }
        }
    }
    if (texture.empty()) {
        texture = withoutExtension(plist) + ".png";
    }
    return addSpriteFramesWithFile(plist, texture, error);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist,
                                               const std::string& textureFile, std::string* error) {
    std::string readError;
    std::optional<ValueMap> sheet = FileUtils::getInstance().getValueMapFromFile(plist, &readError);
    // Logs, fills the caller's error and returns false, so a failed check can end the load in one
    // statement. The checks that use it come before the first frame is added, which leaves the
    // cache unchanged on those failures.
    auto report = [&](const std::string& message) {
        std::fprintf(stderr, "[render] %s\n", message.c_str());
        if (error) {
            *error = message;
        }
        return false;
    };
    if (!sheet) {
        return report("sprite sheet \"" + plist + "\": " + readError);
    }
    const Value* framesValue = member(*sheet, "frames");
    if (!framesValue || framesValue->getType() != Value::Type::Map) {
        return report(plist + ": frames: missing or not a dictionary");
    }
    // A sheet without metadata or without a format is read as format 0.
    int format = 0;
    if (const Value* metadata = member(*sheet, "metadata")) {
        if (const Value* f = member(metadata->asValueMap(), "format")) {
            format = f->asInt();
        }
    }
    if (format < 0 || format > 3) {
        return report(plist + ": metadata.format: " + std::to_string(format) +
                      " is not a sheet format we read (0 to 3)");
    }
    std::string textureError;
    RefPtr<Texture> texture = TextureCache::getInstance().addImage(textureFile, &textureError);
    if (!texture) {
        return report("sprite sheet \"" + plist + "\": texture: " + textureError);
    }
    // Frame rectangles are in texture pixels, so the bounds are taken in pixels too, not in
    // points.
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());

    std::string firstError;
    for (const auto& [name, value] : framesValue->asValueMap()) {
        FrameReader reader{plist, name, value.asValueMap(), &firstError};
        if (value.getType() != Value::Type::Map) {
            reader.fail("", "not a dictionary: " + value.describe());
            continue;
        }
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        // Format 0 keeps each number under its own key, and all eight are required. The later
        // formats pack them into texts such as "{60,80}", with format 3 using key names of its
        // own.
        if (format == 0) {
            rect = Rect(reader.number("x"), reader.number("y"), reader.number("width"),
                        reader.number("height"));
            offset = Vec2(reader.number("offsetX"), reader.number("offsetY"));
            original = Size(reader.number("originalWidth"), reader.number("originalHeight"));
        } else {
            const bool v3 = format == 3;
            auto r = reader.numbers(v3 ? "textureRect" : "frame", 4, true);
            auto o = reader.numbers(v3 ? "spriteOffset" : "offset", 2, format > 0);
            auto s = reader.numbers(v3 ? "spriteSourceSize" : "sourceSize", 2, format > 0);
            // Rotation is looked up from format 2 on; in format 1 the key is ignored.
            rotated = format >= 2 && reader.flag(v3 ? "textureRotated" : "rotated");
            if (r) {
                rect = Rect((*r)[0], (*r)[1], (*r)[2], (*r)[3]);
            }
            if (o) {
                offset = Vec2((*o)[0], (*o)[1]);
            }
            if (s) {
                original = Size((*s)[0], (*s)[1]);
            }
        }
        // One bad entry is dropped and the loop goes on, so the rest of the sheet still loads.
        if (!reader.ok) {
            continue;
        }
        // The rectangle gives the size of the upright picture, while a rotated one lies on its
        // side in the texture. A rotated 60x80 frame therefore covers 80 pixels across and 60
        // down, and the bounds test has to use those.
        const float across = rotated ? rect.size.height : rect.size.width;
        const float down = rotated ? rect.size.width : rect.size.height;
        // Half a pixel of slack absorbs fractional sizes: in a texture 128 wide, a right edge at
        // 128.5 passes and 129 does not. The left and top edges get no slack.
        if (rect.size.width <= 0.0f || rect.size.height <= 0.0f || rect.origin.x < 0.0f ||
            rect.origin.y < 0.0f || rect.origin.x + across > texW + 0.5f ||
            rect.origin.y + down > texH + 0.5f) {
            reader.fail(format == 3 ? "textureRect" : (format == 0 ? "" : "frame"),
                        "rectangle {" + std::to_string(rect.origin.x) + ", " +
                            std::to_string(rect.origin.y) + ", " + std::to_string(rect.size.width) +
                            ", " + std::to_string(rect.size.height) + "} is not inside the " +
                            std::to_string(texture->getPixelsWide()) + "x" +
                            std::to_string(texture->getPixelsHigh()) + " texture \"" + textureFile +
                            "\"");
            continue;
        }
        // This call has to come before the two lines that record the owner, because it clears any
        // owner the name had. In the other order it would wipe the new record, and unloading the
        // sheet would leave the frame behind.
        addSpriteFrame(SpriteFrame::createWithTexture(texture, rect, rotated, offset, original),
                       name);
        m_frameSheet[name] = plist;
        m_sheetFrames[plist].insert(name);
    }
    m_sheetFrames[plist];  // loaded, even when every entry was bad
    if (error && !firstError.empty()) {
        *error = firstError;
    }
    // False can also mean that some frames were added and others were not; the sheet counts as
    // loaded either way.
    return firstError.empty();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return m_sheetFrames.count(plist) != 0;
}

// A frame added directly belongs to no sheet, so the name is taken from the sheet that had it.
// Unloading that sheet later leaves the new frame in place. A null frame is ignored and does not
// remove an existing one.
void SpriteFrameCache::addSpriteFrame(const RefPtr<SpriteFrame>& frame, const std::string& name) {
    if (!frame) {
        return;
    }
    m_frames[name] = frame;
    if (auto owner = m_frameSheet.find(name); owner != m_frameSheet.end()) {
        m_sheetFrames[owner->second].erase(name);
        m_frameSheet.erase(owner);
    }
}

// The caller gets a borrowed pointer. To keep the frame beyond its removal or replacement in the
// cache, it must take a reference of its own.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second.get();
}

// The name is also struck from its sheet's set, so that unloading the sheet later cannot remove a
// new frame under the same name.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    m_frames.erase(name);
    if (auto owner = m_frameSheet.find(name); owner != m_frameSheet.end()) {
        m_sheetFrames[owner->second].erase(name);
        m_frameSheet.erase(owner);
    }
}

// If sheets A and B both hold "coin" and B was loaded last, the name is in B's set alone, and
// removing A keeps it. The set is erased after the loop because the loop walks it.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = m_sheetFrames.find(plist);
    if (sheet == m_sheetFrames.end()) {
        return;
    }
    for (const std::string& name : sheet->second) {
        m_frames.erase(name);
        m_frameSheet.erase(name);
    }
    m_sheetFrames.erase(sheet);
}

// A count of 1 is the cache's own reference. The name is copied and the iterator moved on before
// the removal, since erasing destroys the key and invalidates an iterator to that entry. A sheet
// that loses all its frames this way is still reported as loaded.
void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second->getReferenceCount() == 1) {
            const std::string name = it->first;
            ++it;
            removeSpriteFrameByName(name);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    m_frames.clear();
    m_frameSheet.clear();
    m_sheetFrames.clear();
}

// The names come out sorted, as the map keeps them in key order.
std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    names.reserve(m_frames.size());
    for (const auto& [name, frame] : m_frames) {
        names.push_back(name);
    }
    return names;
}

}  // namespace engine
