#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

// A skeleton drawn through the canvas: bones posed by the named animation playing on track 0,
// each slot's atlas region drawn on its bone. The skeleton's origin is the node's origin (the
// node has no content size, so any anchor leaves it where it is placed). It advances with the
// scheduler while on screen; update(dt) may also be called directly.
//
// The completion listener hears the end of a non-looping animation once, and the end of every
// pass of a looping one. It may set another animation or remove the node.
class SkeletonAnimation : public Node {
public:
    using CompleteListener = std::function<void(int trackIndex, const std::string& animation)>;

    // Null, with a message naming the file and JSON path, when either file cannot be used.
    static RefPtr<SkeletonAnimation> create(const std::string& jsonFile,
                                            const std::string& atlasFile, float scale = 1.0f);
    static RefPtr<SkeletonAnimation> createWithData(std::shared_ptr<const SkeletonData> data);

    using Node::init;
    bool init(const std::string& jsonFile, const std::string& atlasFile, float scale);
    bool initWithData(std::shared_ptr<const SkeletonData> data);

    // Starts `name` from its beginning. Only track 0 exists; another track or an unknown name
    // is refused with a message and the current animation keeps playing.
    bool setAnimation(int trackIndex, const std::string& name, bool loop);
    // Back to the setup pose, nothing playing.
    void clearTracks();
    const std::string& getCurrentAnimationName() const { return m_animationName; }
    bool isLooping() const { return m_loop; }
    // Seconds into the current animation (wrapped for a looping one).
    float getAnimationTime() const;

    // 2 plays twice as fast; negative values count as 0 (paused).
    void setTimeScale(float timeScale);
    float getTimeScale() const { return m_timeScale; }

    void setCompleteListener(CompleteListener listener) {
        m_completeListener = std::move(listener);
    }

    // The bone's transform from its own space to the node's, in the current pose; nullopt for an
    // unknown bone.
    std::optional<AffineTransform> getBoneTransform(const std::string& boneName);
    const SkeletonData& getSkeletonData() const { return *m_data; }

    void update(float dt) override;
    void draw(DrawContext& context, const AffineTransform& nodeToWorld) override;

    SkeletonAnimation() = default;

protected:
    ~SkeletonAnimation() override = default;

private:
    void computePose();

    std::shared_ptr<const SkeletonData> m_data;
    const SkeletonAnimationData* m_animation = nullptr;
    std::string m_animationName;
    bool m_loop = false;
    bool m_completed = false;  // a non-looping animation reports its end once
    float m_time = 0.0f;       // unwrapped
    float m_timeScale = 1.0f;
    CompleteListener m_completeListener;
    std::vector<AffineTransform> m_boneTransforms;
    bool m_poseDirty = true;
};

}  // namespace engine
