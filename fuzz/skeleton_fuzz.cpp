// Any bytes as a skeleton: what comes before a line "---" is read as an ".atlas" file and the
// rest as the ".json" skeleton. Neither reader may crash, and a skeleton they accept must play all
// its animations without crashing.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

std::string writeTemporary(const std::string& name, const std::string& text) {
    const auto path =
        std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// The picture the corpus's atlases name, beside the temporary atlas, so accepted skeletons
// get as far as playing.
void providePicture() {
    static const bool copied = [] {
        std::error_code ignored;
        std::filesystem::copy_file(
            std::string(SLOTS_SOURCE_DIR) + "/tests/engine/skeleton/data/parts.png",
            std::filesystem::temp_directory_path() / "parts.png",
            std::filesystem::copy_options::overwrite_existing, ignored);
        return true;
    }();
    (void)copied;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    providePicture();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n---\n");
    const std::string atlasText = split == std::string::npos ? "" : input.substr(0, split);
    const std::string jsonText = split == std::string::npos ? input : input.substr(split + 5);

    engine::SkeletonData atlasOnly;
    std::string error;
    engine::parseSkeletonAtlas(atlasText, "fuzz.atlas", atlasOnly, &error);

    const std::string atlas = writeTemporary("fuzz-skeleton.atlas", atlasText);
    const std::string json = writeTemporary("fuzz-skeleton.json", jsonText);
    auto skeleton = engine::loadSkeletonData(json, atlas, 1.0f, &error);
    if (skeleton) {
        auto animation = engine::SkeletonAnimation::createWithData(skeleton);
        for (const auto& [name, unused] : skeleton->animations) {
            if (animation && animation->setAnimation(0, name, true)) {
                for (int frame = 0; frame < 10; ++frame) {
                    animation->update(0.05f);
                }
            }
        }
    }
    std::filesystem::remove(atlas);
    std::filesystem::remove(json);
    return 0;
}
