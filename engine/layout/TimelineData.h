#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// What a timeline animates on a node.
enum class TimelineProperty {
    Position,  // x, y
    PositionX,
    PositionY,
    Scale,  // x, y
    ScaleX,
    ScaleY,
    Rotation,     // degrees, clockwise
    Opacity,      // 0 to 255
    Visible,      // 0 or 1, held until the next key
    Color,        // r, g, b (0 to 255)
    AnchorPoint,  // x, y
};

enum class TimelineEase {
    Linear,
    Constant,  // holds the value until the next key
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    BackIn,
    BackOut,
    BackInOut,
    BounceOut,
    ElasticOut,
};

struct TimelineKey {
    int frame = 0;
    float values[3] = {0.0f, 0.0f, 0.0f};
    TimelineEase ease = TimelineEase::Linear;  // from this key to the next
};

// Keys of one property of one node, in ascending frame order.
struct TimelineTrack {
    std::string node;  // a name or path under the node the timeline runs on; empty: that node
    TimelineProperty property = TimelineProperty::Position;
    std::vector<TimelineKey> keys;
};

struct TimelineEventFrame {
    int frame = 0;
    std::string name;
    std::string node;
};

// A named frame range, played by Timeline::play(name, loop).
struct TimelineAnimation {
    std::string name;
    int startFrame = 0;
    int endFrame = 0;
};

struct TimelineData {
    std::string source;  // the layout file, for messages
    int duration = 0;    // the last frame
    float speed = 1.0f;
    std::vector<TimelineTrack> tracks;
    std::vector<TimelineEventFrame> events;  // ascending frame order
    std::vector<TimelineAnimation> animations;

    const TimelineAnimation* findAnimation(const std::string& name) const;
};

// One value of a property at `frame` (keys interpolated with their ease); `count` values.
void sampleTrack(const TimelineTrack& track, float frame, float out[3]);
int propertyValueCount(TimelineProperty property);
std::optional<TimelineProperty> timelinePropertyFromName(const std::string& name);
std::optional<TimelineEase> timelineEaseFromName(const std::string& name);
// Comma-separated lists of the names, for messages.
std::string timelinePropertyNames();
std::string timelineEaseNames();

}  // namespace engine
