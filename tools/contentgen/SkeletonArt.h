#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/contentgen/LevelContent.h"
#include "tools/contentgen/UiArt.h"

namespace contentgen {

// One key of a bone timeline: time, then angle (rotate) or x and y (translate, scale).
struct SkeletonKey {
    double time;
    double a;
    double b = 0;
};

struct SkeletonTimeline {
    std::string bone;
    std::string type;  // "rotate", "translate" or "scale"
    std::vector<SkeletonKey> keys;
};

struct SkeletonAnimationDesign {
    std::string name;
    double duration;
    std::vector<SkeletonTimeline> timelines;
};

struct SkeletonBoneDesign {
    std::string name;
    std::string parent;  // empty for the root
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
};

// A slot shows one region at a fixed size in points, centred on its bone.
struct SkeletonSlotDesign {
    std::string name;
    std::string bone;
    std::string region;
    double width, height;
};

// A skeleton in our format (engine/skeleton/FORMAT.md): the ".json" is the same for every
// resolution class (sizes in points), the ".atlas" and its page are drawn at the class's scale.
struct SkeletonDesign {
    std::string name;
    std::vector<UiPicture> regions;  // design-size pictures packed into the page
    std::vector<SkeletonBoneDesign> bones;
    std::vector<SkeletonSlotDesign> slots;
    std::vector<SkeletonAnimationDesign> animations;
};

// The design of a level's skeleton: every animation it lists, drawn from its symbol.
SkeletonDesign designLevelSkeleton(const LevelSkeleton& skeleton, int cellSize);

std::string skeletonJson(const SkeletonDesign& design);

// Writes NAME.json, NAME.atlas and NAME.png into `folder` at `scale`; counts the page picture.
bool writeSkeleton(const SkeletonDesign& design, const std::filesystem::path& folder, double scale,
                   std::vector<std::string>& errors);

}  // namespace contentgen
