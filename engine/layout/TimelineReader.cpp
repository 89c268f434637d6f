/*
 * Builds a TimelineData from its JSON object, checking each part as it goes. Only an object of the
 * wrong kind or an unusable duration gives up the whole timeline; elsewhere a bad track, key,
 * event or animation is left out and reading goes on, so one pass can report many problems. The
 * duration is read first because events and animations are checked against it. The result keeps
 * the orders that playback needs: keys strictly ascending within a track, and events sorted by
 * frame.
 */
#include "engine/layout/TimelineReader.h"

#include <algorithm>

#include "engine/layout/JsonValues.h"

namespace engine {
namespace {

using json::JsonNode;

// A value that is not an integer and a negative one both come back empty, so callers need a single
// test before using the frame.
std::optional<int> readFrame(const JsonNode& node) {
    const std::optional<int> frame = node.requireInt();
    if (frame && *frame < 0) {
        node.error("frames count from 0; found " + std::to_string(*frame));
        return std::nullopt;
    }
    return frame;
}

// The track is built locally and joins `data` only at the end, so an early return leaves no
// half-read track behind.
void readTrack(const JsonNode& object, TimelineData& data) {
    if (!object.requireObject()) {
        return;
    }
    layoutjson::warnUnknownKeys(object, {"node", "property", "keys", "comment"}, {});
    TimelineTrack track;
    track.node = object["node"].stringOr("");
    const std::optional<std::string> propertyName = object["property"].requireString();
    if (!propertyName) {
        return;
    }
    const auto property = timelinePropertyFromName(*propertyName);
    if (!property) {
        object["property"].error("unknown property \"" + *propertyName + "\"; use one of " +
                                 timelinePropertyNames());
        return;
    }
    track.property = *property;
    const int count = propertyValueCount(*property);
    const JsonNode keys = object["keys"];
    if (!keys.requireArray()) {
        return;
    }
    for (rapidjson::SizeType i = 0; i < keys.size(); ++i) {
        const JsonNode key = keys.at(i);
        if (!key.requireObject()) {
            continue;
        }
        layoutjson::warnUnknownKeys(key, {"frame", "value", "ease"}, {});
        TimelineKey parsed;
        const auto frame = readFrame(key["frame"]);
        if (!frame) {
            continue;
        }
        parsed.frame = *frame;
        // Compares with the last key that was kept, not the last one read, and refuses equal
        // frames too. Frames 0, 10, 10, 5, 20 keep 0, 10 and 20. sampleTrack's binary search
        // depends on this order.
        if (!track.keys.empty() && parsed.frame <= track.keys.back().frame) {
            key["frame"].error("keys must go in ascending frame order; frame " +
                               std::to_string(parsed.frame) + " comes after frame " +
                               std::to_string(track.keys.back().frame));
            continue;
        }
        const JsonNode value = key["value"];
        if (count == 1) {
            // true and false become 1 and 0, which suits "visible", but any property that takes
            // one number accepts them as well.
            if (value.exists() && value.value()->IsBool()) {
                parsed.values[0] = value.value()->GetBool() ? 1.0f : 0.0f;
            } else if (auto number = value.requireNumber()) {
                parsed.values[0] = static_cast<float>(*number);
            } else {
                continue;
            }
        } else {
            // The length must match exactly: a "color" with two numbers loses that key rather than
            // having the third filled in.
            if (!value.isArray() || value.size() != static_cast<rapidjson::SizeType>(count)) {
                value.error("\"" + *propertyName + "\" takes " + std::to_string(count) +
                            " numbers, e.g. " + (count == 2 ? "[1, 1]" : "[255, 255, 255]"));
                continue;
            }
            // The loop does not stop at the first bad number, so each of them is checked. The 0
            // put in its place never reaches the track, because the key is then skipped.
            bool good = true;
            for (int v = 0; v < count; ++v) {
                const auto number = value.at(static_cast<rapidjson::SizeType>(v)).requireNumber();
                good = good && number.has_value();
                parsed.values[v] = number ? static_cast<float>(*number) : 0.0f;
            }
            if (!good) {
                continue;
            }
        }
        // A missing ease means linear. An unknown one is reported, but the key is kept and also
        // falls back to linear, since its value is still usable.
        if (JsonNode ease = key["ease"]; ease.exists()) {
            const auto name = ease.requireString();
            const auto parsedEase = name ? timelineEaseFromName(*name) : std::nullopt;
            if (name && !parsedEase) {
                ease.error("unknown ease \"" + *name + "\"; use one of " + timelineEaseNames());
            }
            parsed.ease = parsedEase.value_or(TimelineEase::Linear);
        }
        track.keys.push_back(parsed);
    }
    // Reached both by an empty "keys" array and by one whose keys were all rejected above.
    if (track.keys.empty()) {
        object.report().warn(object.path(), "a track without keys animates nothing");
        return;
    }
    data.tracks.push_back(std::move(track));
}

}  // namespace

std::shared_ptr<const TimelineData> readTimeline(const JsonNode& object,
                                                 const std::string& source) {
    if (!object.requireObject()) {
        return nullptr;
    }
    layoutjson::warnUnknownKeys(
        object, {"duration", "speed", "tracks", "events", "animations", "comment"}, {});
    auto data = std::make_shared<TimelineData>();
    data->source = source;
    // The one member the timeline cannot do without: the range checks below have no meaning if it
    // is absent.
    const auto duration = readFrame(object["duration"]);
    if (!duration) {
        return nullptr;
    }
    data->duration = *duration;
    data->speed = layoutjson::numberOr(object["speed"], 1.0f);
    if (data->speed < 0.0f) {
        object["speed"].error("the speed cannot be negative");
    }
    // The three lists are optional; a missing one just leaves its vector empty.
    if (JsonNode tracks = object["tracks"]; tracks.exists() && tracks.requireArray()) {
        for (rapidjson::SizeType i = 0; i < tracks.size(); ++i) {
            readTrack(tracks.at(i), *data);
        }
    }
    if (JsonNode events = object["events"]; events.exists() && events.requireArray()) {
        for (rapidjson::SizeType i = 0; i < events.size(); ++i) {
            const JsonNode event = events.at(i);
            if (!event.requireObject()) {
                continue;
            }
            layoutjson::warnUnknownKeys(event, {"frame", "name", "node"}, {});
            const auto frame = readFrame(event["frame"]);
            const auto name = event["name"].requireString();
            if (!frame || !name) {
                continue;
            }
            // The last frame itself is allowed: with a duration of 60, an event at 60 stays and
            // one at 61 is dropped.
            if (*frame > data->duration) {
                event["frame"].error("frame " + std::to_string(*frame) +
                                     " is after the last frame " + std::to_string(data->duration) +
                                     "; raise \"duration\" or move the event");
                continue;
            }
            data->events.push_back({*frame, *name, event["node"].stringOr("")});
        }
        // The file may list events in any order. The sort is stable, so events on the same frame
        // stay in the order the file gives them.
        std::stable_sort(data->events.begin(), data->events.end(),
                         [](const auto& a, const auto& b) { return a.frame < b.frame; });
    }
    if (JsonNode animations = object["animations"];
        animations.exists() && animations.requireArray()) {
        for (rapidjson::SizeType i = 0; i < animations.size(); ++i) {
            const JsonNode animation = animations.at(i);
            if (!animation.requireObject()) {
                continue;
            }
            layoutjson::warnUnknownKeys(animation, {"name", "start", "end"}, {});
            const auto name = animation["name"].requireString();
            const auto start = readFrame(animation["start"]);
            const auto end = readFrame(animation["end"]);
            // All three members are read before this test, so a bad name does not hide a bad
            // frame.
            if (!name || !start || !end) {
                continue;
            }
            // readFrame has already ruled out negative frames, so only the upper bounds are left
            // to check. A range of one frame, with start equal to end, is accepted.
            if (*start > *end || *end > data->duration) {
                animation.error("needs 0 <= start <= end <= duration (" +
                                std::to_string(data->duration) + "), found " +
                                std::to_string(*start) + " to " + std::to_string(*end));
                continue;
            }
            // The first animation of a name wins. Only accepted ones are searched, so an entry
            // rejected above does not use up its name.
            if (data->findAnimation(*name) != nullptr) {
                animation["name"].error("a second animation named \"" + *name +
                                        "\"; names must be unique");
                continue;
            }
            data->animations.push_back({*name, *start, *end});
        }
    }
    return data;
}

}  // namespace engine
