/*
 * Plays one skeletal animation on a scene node and draws its slots. update() advances a clock,
 * reports finished passes and marks the pose stale; computePose() later samples the timelines at
 * that clock and chains the bone transforms, so several steps between two draws cost a single
 * pose. draw() and getBoneTransform() both go through it and share m_boneTransforms. One of the
 * init functions must have succeeded first, because the playback and drawing methods dereference
 * m_data.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/Canvas.h"

namespace engine {
namespace {

template <class T>
T lerp(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

// Linear between keys, held outside them; `fallback` when there are none.
template <class T>
T sample(const std::vector<SkeletonKey<T>>& keys, float time, const T& fallback) {
    if (keys.empty()) {
        return fallback;
    }
    // Besides holding the first value, this keeps the search below from returning the first key,
    // so there is a key before `next`.
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    // Keys rise in time (the loader checks it): a binary search, not a walk per bone per frame.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time,
                         [](float t, const SkeletonKey<T>& key) { return t < key.time; });
    if (next == keys.end()) {
        return keys.back().value;
    }
    const SkeletonKey<T>& before = *(next - 1);
    // The divisor is positive, since before.time <= time < next->time. With keys 10 at 0 s and 30
    // at 2 s, time 0.5 gives t = 0.25 and the value 15; exactly on a key t is 0 and that key's own
    // value comes out.
    const float t = (time - before.time) / (next->time - before.time);
    return lerp(before.value, next->value, t);
}

// The rightmost factor acts first: a point is scaled along the bone's own axes, then turned, then
// moved. Another order would let the scale stretch the offset or skew the rotation.
AffineTransform poseTransform(const SkeletonBonePose& pose) {
    // Counter-clockwise angles, y up: the engine's rotation helper turns clockwise.
    return AffineTransform::translation(pose.x, pose.y) *
           AffineTransform::rotationDegreesClockwise(-pose.rotation) *
           AffineTransform::scaling(pose.scaleX, pose.scaleY);
}

unsigned char multiply(unsigned char a, unsigned char b) {
    // Multiplies channels as fractions of 255, rounded to nearest: 255 leaves the other value as
    // it is, and 200 with 100 gives (20000 + 127) / 255 = 78.
    return static_cast<unsigned char>((static_cast<int>(a) * b + 127) / 255);
}

}  // namespace

RefPtr<SkeletonAnimation> SkeletonAnimation::create(const std::string& jsonFile,
                                                    const std::string& atlasFile, float scale) {
    return createInitialized<SkeletonAnimation>(jsonFile, atlasFile, scale);
}

RefPtr<SkeletonAnimation> SkeletonAnimation::createWithData(
    std::shared_ptr<const SkeletonData> data) {
    RefPtr<SkeletonAnimation> node = makeRef<SkeletonAnimation>();
    // On failure the only reference goes out of scope here and takes the half-made node with it.
    return node->initWithData(std::move(data)) ? node : nullptr;
}

bool SkeletonAnimation::init(const std::string& jsonFile, const std::string& atlasFile,
                             float scale) {
    std::string error;
    std::shared_ptr<const SkeletonData> data =
        SkeletonDataCache::getInstance().load(jsonFile, atlasFile, scale, &error);
    if (!data) {
        std::fprintf(stderr, "[skeleton] %s\n", error.c_str());
        return false;
    }
    return initWithData(std::move(data));
}

bool SkeletonAnimation::initWithData(std::shared_ptr<const SkeletonData> data) {
    // Rejecting null here is what lets the other methods use m_data unchecked.
    if (!data || data->bones.empty()) {
        return false;
    }
    m_data = std::move(data);
    // One slot per bone, sized once; computePose() writes into it by bone index and never resizes
    // it.
    m_boneTransforms.assign(m_data->bones.size(), AffineTransform());
    m_poseDirty = true;
    scheduleUpdate();
    return true;
}

bool SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    if (trackIndex != 0) {
        std::fprintf(stderr, "[skeleton] %s: only track 0 plays animations, not track %d\n",
                     m_data->jsonFile.c_str(), trackIndex);
        return false;
    }
    const SkeletonAnimationData* animation = m_data->findAnimation(name);
    if (!animation) {
        std::fprintf(stderr, "[skeleton] %s: no animation named \"%s\"\n", m_data->jsonFile.c_str(),
                     name.c_str());
        return false;
    }
    // Points into m_data, which is const and held by this node, so the pointer stays good as long
    // as m_data does.
    m_animation = animation;
    m_animationName = name;
    m_loop = loop;
    // Cleared so that restarting, even with the same name, reports its end again.
    m_completed = false;
    m_time = 0.0f;
    m_poseDirty = true;
    return true;
}

void SkeletonAnimation::clearTracks() {
    m_animation = nullptr;
    m_animationName.clear();
    m_time = 0.0f;
    m_poseDirty = true;
}

float SkeletonAnimation::getAnimationTime() const {
    if (!m_animation) {
        return 0.0f;
    }
    const float duration = m_animation->duration;
    // With a duration of 2, an unwrapped time of 6.5 wraps to 0.5. A looping animation of zero
    // length cannot be wrapped and takes the clamp below, which gives 0.
    if (m_loop && duration > 0.0f) {
        return std::fmod(m_time, duration);
    }
    return std::min(m_time, duration);
}

void SkeletonAnimation::setTimeScale(float timeScale) {
    // An infinite or NaN scale would spoil m_time for good, so it falls back to normal speed.
    m_timeScale = std::isfinite(timeScale) ? std::max(0.0f, timeScale) : 1.0f;
}

void SkeletonAnimation::update(float dt) {
    // Written as a negated comparison so that NaN is refused along with negative steps.
    if (!m_animation || !(dt >= 0.0f) || !std::isfinite(dt)) {
        return;
    }
    const float before = m_time;
    m_time += dt * m_timeScale;
    m_poseDirty = true;
    const float duration = m_animation->duration;
    bool completed = false;
    // Passes are counted by whole durations: with duration 2, going from 1.5 to 2.5 moves the
    // floor from 0 to 1 and reports an end, and going from 1.5 to 6.5 moves it from 0 to 3 and
    // still reports one. With zero duration there is nothing to count, so m_completed limits it to
    // a single report.
    if (m_loop) {
        // Once per step even when a long step spans several passes.
        completed = duration > 0.0f ? std::floor(m_time / duration) > std::floor(before / duration)
                                    : !m_completed;
        m_completed = m_completed || completed;
    } else if (!m_completed && m_time >= duration) {
        completed = true;
        m_completed = true;
    }
    if (completed && m_completeListener) {
        // The listener may switch animations or remove this node: keep both alive for the call.
        RefPtr<SkeletonAnimation> keepAlive(this);
        CompleteListener listener = m_completeListener;
        // Copied because a setAnimation() call in the listener overwrites m_animationName while
        // the argument still refers to it.
        const std::string name = m_animationName;
        listener(0, name);
    }
}

void SkeletonAnimation::computePose() {
    if (!m_poseDirty) {
        return;
    }
    m_poseDirty = false;
    const float time = getAnimationTime();
    std::vector<SkeletonBonePose> poses;
    poses.reserve(m_data->bones.size());
    for (const SkeletonBoneData& bone : m_data->bones) {
        // Starting from the setup pose leaves bones without a timeline at rest.
        poses.push_back(bone.setup);
    }
    if (m_animation) {
        for (const SkeletonBoneTimeline& timeline : m_animation->timelines) {
            SkeletonBonePose& pose = poses[static_cast<std::size_t>(timeline.bone)];
            const SkeletonBonePose& setup =
                m_data->bones[static_cast<std::size_t>(timeline.bone)].setup;
            // Keys are relative to the setup pose: rotation and translation add to it, scale
            // multiplies it. Hence the fallbacks of 0 and 1, which change nothing. Angles blend as
            // plain numbers, so 350 to 370 turns 20 degrees, while 350 to 10 turns back through
            // 180.
            pose.rotation = setup.rotation + sample(timeline.rotate, time, 0.0f);
            const Vec2 offset = sample(timeline.translate, time, Vec2());
            pose.x = setup.x + offset.x;
            pose.y = setup.y + offset.y;
            const Vec2 scale = sample(timeline.scale, time, Vec2(1.0f, 1.0f));
            pose.scaleX = setup.scaleX * scale.x;
            pose.scaleY = setup.scaleY * scale.y;
        }
    }
    // The data's scale enters once, above the parentless bones, and reaches every bone, offset and
    // slot through the chain.
    const AffineTransform root = AffineTransform::scaling(m_data->scale, m_data->scale);
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const int parent = m_data->bones[i].parent;
        // Parents come before their children in the file.
        const AffineTransform& parentTransform =
            parent >= 0 ? m_boneTransforms[static_cast<std::size_t>(parent)] : root;
        // The parent's entry was already rewritten in this pass; a child placed before its parent
        // would pick up the previous pose.
        m_boneTransforms[i] = parentTransform * poseTransform(poses[i]);
    }
}

std::optional<AffineTransform> SkeletonAnimation::getBoneTransform(const std::string& boneName) {
    const int bone = m_data->findBone(boneName);
    if (bone < 0) {
        return std::nullopt;
    }
    // Brings the transforms up to date first, so the answer is right even between an update and
    // the next draw.
    computePose();
    return m_boneTransforms[static_cast<std::size_t>(bone)];
}

void SkeletonAnimation::draw(DrawContext& context, const AffineTransform& nodeToWorld) {
    Canvas* canvas = Canvas::from(context);
    if (!canvas) {
        return;
    }
    computePose();
    const Color3B tint = getDisplayedColor();
    const unsigned char opacity = getDisplayedOpacity();
    for (const SkeletonSlotData& slot : m_data->slots) {
        // A slot without a region or without area draws nothing.
        if (slot.region < 0 || slot.size.width <= 0.0f || slot.size.height <= 0.0f) {
            continue;
        }
        const SkeletonAtlasRegion& region = m_data->regions[static_cast<std::size_t>(slot.region)];
        const Texture& page = *m_data->pages[static_cast<std::size_t>(region.page)];
        // Read from the right: slot space to bone space, to node space, to world.
        const AffineTransform transform = nodeToWorld *
                                          m_boneTransforms[static_cast<std::size_t>(slot.bone)] *
                                          poseTransform(slot.offset);
        const Color4B color{multiply(slot.color.r, tint.r), multiply(slot.color.g, tint.g),
                            multiply(slot.color.b, tint.b), multiply(slot.color.a, opacity)};
        // Centred on the slot's origin, so a 40 by 20 slot spans -20..20 and -10..10 and turns
        // about its middle.
        const Rect box(-slot.size.width * 0.5f, -slot.size.height * 0.5f, slot.size.width,
                       slot.size.height);
        canvas->drawTexture(page, TextureRegion{region.pixels, region.rotated}, box, transform,
                            color);
    }
}

}  // namespace engine
