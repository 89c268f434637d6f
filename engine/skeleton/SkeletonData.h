#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Texture.h"

namespace engine {

// The format is described in engine/skeleton/FORMAT.md. Angles are degrees counter-clockwise,
// positions in points, y up.

// Most bones (and slots) a skeleton and most regions an atlas may have: far beyond any
// character or tile rig, a bound for hostile files only. Names are looked up through indexes, so
// loading is n log n in the counts.
inline constexpr unsigned MAX_SKELETON_BONES = 16384;
inline constexpr std::size_t MAX_ATLAS_REGIONS = 16384;

// A bone's local pose: placed in its parent by position, rotation and scale.

struct SkeletonBonePose {
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

struct SkeletonBoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone; -1 for a root
    SkeletonBonePose setup;
};

// A picture carried by a bone, drawn in the order the slots are listed.
struct SkeletonSlotData {
    std::string name;
    int bone = 0;
    int region = -1;          // index in SkeletonData::regions; -1 draws nothing
    SkeletonBonePose offset;  // of the picture's centre within the bone
    Size size;                // points; the region's size unless the slot gives one
    Color4B color;
};

struct SkeletonAtlasRegion {
    std::string name;
    int page = 0;
    Rect pixels;  // in the page texture, y down
    bool rotated = false;
};

template <class T>
struct SkeletonKey {
    float time = 0.0f;
    T value{};
};

// Keyed values of one bone, added to (rotation, position) or multiplied with (scale) its
// setup pose; linear between keys, held before the first and after the last.
struct SkeletonBoneTimeline {
    int bone = 0;
    std::vector<SkeletonKey<float>> rotate;
    std::vector<SkeletonKey<Vec2>> translate;
    std::vector<SkeletonKey<Vec2>> scale;
};

struct SkeletonAnimationData {
    std::string name;
    float duration = 0.0f;
    std::vector<SkeletonBoneTimeline> timelines;
};

struct SkeletonData {
    std::string jsonFile;
    std::string atlasFile;
    float scale = 1.0f;
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    std::map<std::string, SkeletonAnimationData> animations;
    std::vector<RefPtr<Texture>> pages;
    std::vector<SkeletonAtlasRegion> regions;
    // Name to index of `bones` and `regions`, kept by the loaders as they add them (the first
    // of a name wins). Data assembled by hand may leave them empty: lookups then walk the list.
    std::map<std::string, int, std::less<>> boneIndex;
    std::map<std::string, int, std::less<>> regionIndex;

    // -1 when there is no such bone (region).
    int findBone(const std::string& name) const;
    int findRegion(const std::string& name) const;
    const SkeletonAnimationData* findAnimation(const std::string& name) const;
};

// Regions of an ".atlas" text file (pages are loaded through the texture cache, beside the
// atlas first). Problems are reported as "file: line N: message".
bool parseSkeletonAtlas(const std::string& text, const std::string& atlasFile, SkeletonData& data,
                        std::string* error);

// A skeleton ".json" and its ".atlas" through the search paths. Problems name the file and the
// JSON path ("hero.json: animations.idle.bones.arm.rotate[2].time: ...").
std::shared_ptr<const SkeletonData> loadSkeletonData(const std::string& jsonFile,
                                                     const std::string& atlasFile, float scale,
                                                     std::string* error);

// Skeletons loaded once per (json, atlas, scale): levels preload theirs before play.
class SkeletonDataCache {
public:
    static SkeletonDataCache& getInstance();
    std::shared_ptr<const SkeletonData> load(const std::string& jsonFile,
                                             const std::string& atlasFile, float scale,
                                             std::string* error = nullptr);
    void clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    std::map<std::string, std::shared_ptr<const SkeletonData>> m_entries;
};

}  // namespace engine
