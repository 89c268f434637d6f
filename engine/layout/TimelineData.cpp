/*
 * Works out a track's value at a given frame and translates the property and ease names of layout
 * files into enum values. sampleTrack finds the keys around the frame, passes the fraction between
 * them through applyEase and blends their values with the result. The two constant name tables
 * feed both the lookups and the name lists for messages, so a new entry reaches both. Sampling
 * relies on keys already being in ascending frame order.
 */
#include "engine/layout/TimelineData.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/actions/Easing.h"

namespace engine {
namespace {

// The length must match the entries: too many do not compile, while too few leave a null name at
// the end for the lookup to compare with.
constexpr std::array<std::pair<const char*, TimelineProperty>, 11> PROPERTIES{{
    {"position", TimelineProperty::Position},
    {"x", TimelineProperty::PositionX},
    {"y", TimelineProperty::PositionY},
    {"scale", TimelineProperty::Scale},
    {"scaleX", TimelineProperty::ScaleX},
    {"scaleY", TimelineProperty::ScaleY},
    {"rotation", TimelineProperty::Rotation},
    {"opacity", TimelineProperty::Opacity},
    {"visible", TimelineProperty::Visible},
    {"color", TimelineProperty::Color},
    {"anchor", TimelineProperty::AnchorPoint},
}};

constexpr std::array<std::pair<const char*, TimelineEase>, 16> EASES{{
    {"linear", TimelineEase::Linear},
    {"constant", TimelineEase::Constant},
    {"sineIn", TimelineEase::SineIn},
    {"sineOut", TimelineEase::SineOut},
    {"sineInOut", TimelineEase::SineInOut},
    {"quadIn", TimelineEase::QuadIn},
    {"quadOut", TimelineEase::QuadOut},
    {"quadInOut", TimelineEase::QuadInOut},
    {"cubicIn", TimelineEase::CubicIn},
    {"cubicOut", TimelineEase::CubicOut},
    {"cubicInOut", TimelineEase::CubicInOut},
    {"backIn", TimelineEase::BackIn},
    {"backOut", TimelineEase::BackOut},
    {"backInOut", TimelineEase::BackInOut},
    {"bounceOut", TimelineEase::BounceOut},
    {"elasticOut", TimelineEase::ElasticOut},
}};

// Constant gives 0, so the blend in sampleTrack stays on the earlier key's value until the next
// key takes over as the earlier one.
float applyEase(TimelineEase ease, float t) {
    switch (ease) {
        case TimelineEase::Linear:
            return t;
        case TimelineEase::Constant:
            return 0.0f;
        case TimelineEase::SineIn:
            return easing::sineIn(t);
        case TimelineEase::SineOut:
            return easing::sineOut(t);
        case TimelineEase::SineInOut:
            return easing::sineInOut(t);
        case TimelineEase::QuadIn:
            return easing::quadIn(t);
        case TimelineEase::QuadOut:
            return easing::quadOut(t);
        case TimelineEase::QuadInOut:
            return easing::quadInOut(t);
        case TimelineEase::CubicIn:
            return easing::cubicIn(t);
        case TimelineEase::CubicOut:
            return easing::cubicOut(t);
        case TimelineEase::CubicInOut:
            return easing::cubicInOut(t);
        case TimelineEase::BackIn:
            return easing::backIn(t);
        case TimelineEase::BackOut:
            return easing::backOut(t);
        case TimelineEase::BackInOut:
            return easing::backInOut(t);
        case TimelineEase::BounceOut:
            return easing::bounceOut(t);
        case TimelineEase::ElasticOut:
            return easing::elasticOut(t, 0.3f);
    }
    return t;
}

template <class Table>
std::string joinNames(const Table& table) {
    std::string names;
    for (const auto& entry : table) {
        if (!names.empty()) {
            names += ", ";
        }
        names += entry.first;
    }
    return names;
}

}  // namespace

// The result points into `animations`, so adding to that vector can invalidate it. The first match
// wins; no match gives null.
const TimelineAnimation* TimelineData::findAnimation(const std::string& name) const {
    for (const TimelineAnimation& animation : animations) {
        if (animation.name == name) {
            return &animation;
        }
    }
    return nullptr;
}

// readTrack uses this to decide how many numbers a key must hold. A new property that takes more
// than one needs its own case here.
int propertyValueCount(TimelineProperty property) {
    switch (property) {
        case TimelineProperty::Position:
        case TimelineProperty::Scale:
        case TimelineProperty::AnchorPoint:
            return 2;
        case TimelineProperty::Color:
            return 3;
        default:
            return 1;
    }
}

// A track without keys leaves `out` untouched, so the caller has to fill it beforehand or not read
// it.
void sampleTrack(const TimelineTrack& track, float frame, float out[3]) {
    const std::vector<TimelineKey>& keys = track.keys;
    if (keys.empty()) {
        return;
    }
    // Finds the first key strictly after `frame`. With keys at 0, 10 and 20, frame 10 finds the
    // key at 20, so the blend starts from the key at 10 with t = 0.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const TimelineKey& key) { return f < key.frame; });
    if (next == keys.begin()) {
        std::copy(std::begin(keys.front().values), std::end(keys.front().values), out);
        return;
    }
    const TimelineKey& from = *(next - 1);
    // Past the last key its value holds. Visible is a switch, so it keeps the earlier key's value
    // instead of blending.
    if (next == keys.end() || track.property == TimelineProperty::Visible) {
        std::copy(std::begin(from.values), std::end(from.values), out);
        return;
    }
    const TimelineKey& to = *next;
    const float span = static_cast<float>(to.frame - from.frame);
    // With keys at 10 and 20 holding 0 and 100, frame 15 gives t = 5 / 10 = 0.5, and a linear ease
    // then gives 50.
    const float t = span > 0.0f ? (frame - static_cast<float>(from.frame)) / span : 1.0f;
    const float eased = applyEase(from.ease, std::clamp(t, 0.0f, 1.0f));
    for (int i = 0; i < 3; ++i) {
        out[i] = from.values[i] + (to.values[i] - from.values[i]) * eased;
    }
}

std::optional<TimelineProperty> timelinePropertyFromName(const std::string& name) {
    for (const auto& [text, property] : PROPERTIES) {
        if (name == text) {
            return property;
        }
    }
    return std::nullopt;
}

std::optional<TimelineEase> timelineEaseFromName(const std::string& name) {
    for (const auto& [text, ease] : EASES) {
        if (name == text) {
            return ease;
        }
    }
    return std::nullopt;
}

std::string timelinePropertyNames() {
    return joinNames(PROPERTIES);
}

std::string timelineEaseNames() {
    return joinNames(EASES);
}

}  // namespace engine
