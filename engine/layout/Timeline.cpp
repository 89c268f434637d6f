/*
 * Plays keyframe tracks on the nodes below a target. startWithTarget binds each track to the node
 * it names, and from then on step turns elapsed time into a whole frame number, applies the
 * tracks, fires the events passed on the way and handles the end of the range. The goto functions
 * set the range and position and may be called before there is a target; the frame is then applied
 * on start. Handlers may restart or stop the timeline from inside step, so m_generation counts the
 * jumps and step gives up when it has changed.
 */
#include "engine/layout/Timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/scene/Node.h"

namespace engine {

RefPtr<Timeline> Timeline::create(std::shared_ptr<const TimelineData> data) {
    if (!data) {
        return nullptr;
    }
    return makeRef<Timeline>(std::move(data));
}

// The later initialisers read m_data because the parameter has been moved from; m_data must
// therefore stay declared ahead of them in the class.
Timeline::Timeline(std::shared_ptr<const TimelineData> data)
    : m_data(std::move(data)), m_endFrame(m_data->duration), m_speed(m_data->speed) {}

// The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. With
// a duration of 60, -5 gives 0 and 75 gives 60.
int Timeline::clampFrame(int frame) const {
    return std::clamp(frame, 0, std::max(0, m_data->duration));
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
    gotoFrameAndPlay(startFrame, m_data->duration, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    ++m_generation;
    m_startFrame = clampFrame(startFrame);
    // An end before the start shrinks the range to one frame: 30 to 20 becomes 30 to 30.
    m_endFrame = std::max(m_startFrame, clampFrame(endFrame));
    m_currentFrame = m_startFrame;
    // One below the start, so that events on the start frame itself fire in the first step;
    // gotoFrameAndPause uses the frame itself, so they do not.
    m_firedUpTo = m_startFrame - 1;
    m_time = 0.0;
    m_loop = loop;
    m_playing = true;
    applyFrame(m_currentFrame);
}

void Timeline::gotoFrameAndPause(int frame) {
    ++m_generation;
    m_currentFrame = clampFrame(frame);
    m_startFrame = m_currentFrame;
    m_firedUpTo = m_currentFrame;
    m_time = 0.0;
    m_playing = false;
    applyFrame(m_currentFrame);
}

bool Timeline::play(const std::string& animationName, bool loop) {
    const TimelineAnimation* animation = m_data->findAnimation(animationName);
    if (animation == nullptr) {
        std::fprintf(stderr, "[layout] %s: the timeline has no animation \"%s\"\n",
                     m_data->source.c_str(), animationName.c_str());
        return false;
    }
    gotoFrameAndPlay(animation->startFrame, animation->endFrame, loop);
    return true;
}

void Timeline::resume() {
    // A run that has reached its end stays stopped unless it loops; use gotoFrameAndPlay to start
    // it over.
    if (m_currentFrame < m_endFrame || m_loop) {
        m_playing = true;
    }
}

void Timeline::setTimeSpeed(float speed) {
    // Negative, infinite and NaN speeds become 0, which holds the current frame while the timeline
    // still counts as playing.
    m_speed = std::isfinite(speed) && speed >= 0.0f ? speed : 0.0f;
}

bool Timeline::isAnimationInfoExists(const std::string& name) const {
    return m_data->findAnimation(name) != nullptr;
}

const TimelineAnimation* Timeline::getAnimationInfo(const std::string& name) const {
    return m_data->findAnimation(name);
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bindNodes();
    applyFrame(m_currentFrame);
}

void Timeline::stop() {
    // Dropping the bound nodes also breaks a cycle with a layer that keeps its timeline.
    m_bound.clear();
    Action::stop();
}

// The copy shares the constant data and takes over the speed, but not the position, range or
// handlers.
RefPtr<Action> Timeline::clone() const {
    RefPtr<Timeline> copy = makeRef<Timeline>(m_data);
    copy->m_speed = m_speed;
    return copy;
}

Node* Timeline::findNode(const std::string& path) const {
    if (m_target == nullptr) {
        return nullptr;
    }
    if (path.empty() || path == m_target->getName()) {
        return m_target;
    }
    if (Node* node = m_target->getChildByPath(path)) {
        return node;
    }
    // Tracks name nodes of the whole file; run on a part of it, they are found by their own name.
    const std::size_t slash = path.rfind('/');
    return m_target->getDescendantByName(slash == std::string::npos ? path
                                                                    : path.substr(slash + 1));
}

void Timeline::bindNodes() {
    m_bound.clear();
    for (const TimelineTrack& track : m_data->tracks) {
        Node* node = findNode(track.node);
        if (node == nullptr) {
            // Running on a part of the file leaves the other parts' tracks out.
            continue;
        }
        // The track pointer stays valid because m_data is held for the timeline's whole life and
        // is constant.
        m_bound.push_back({&track, RefPtr<Node>(node)});
    }
}

void Timeline::applyFrame(int frame) {
    const float at = static_cast<float>(frame);
    for (const BoundTrack& bound : m_bound) {
        float v[3] = {0.0f, 0.0f, 0.0f};
        sampleTrack(*bound.track, at, v);
        Node& node = *bound.node;
        switch (bound.track->property) {
            case TimelineProperty::Position:
                node.setPosition(Vec2(v[0], v[1]));
                break;
            case TimelineProperty::PositionX:
                node.setPositionX(v[0]);
                break;
            case TimelineProperty::PositionY:
                node.setPositionY(v[0]);
                break;
            case TimelineProperty::Scale:
                node.setScale(v[0], v[1]);
                break;
            case TimelineProperty::ScaleX:
                node.setScaleX(v[0]);
                break;
            case TimelineProperty::ScaleY:
                node.setScaleY(v[0]);
                break;
            case TimelineProperty::Rotation:
                node.setRotation(v[0]);
                break;
            case TimelineProperty::Opacity:
                // Rounded and clamped before the cast: 255.6 rounds to 256, which would wrap to 0
                // and hide the node.
                node.setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(v[0]), 0L, 255L)));
                break;
            case TimelineProperty::Visible:
                node.setVisible(v[0] >= 0.5f);
                break;
            case TimelineProperty::Color: {
                auto channel = [](float c) {
                    return static_cast<unsigned char>(std::clamp(std::lround(c), 0L, 255L));
                };
                node.setColor(Color3B{channel(v[0]), channel(v[1]), channel(v[2])});
                break;
            }
            case TimelineProperty::AnchorPoint:
                node.setAnchorPoint(Vec2(v[0], v[1]));
                break;
        }
    }
}

// Fires the events after from, up to and including to, in the order of the data. Returns false
// when a handler has jumped, stopped the timeline or cleared the handler, and the caller must then
// leave its state alone.
bool Timeline::fireEvents(int from, int to) {
    if (!m_frameEvent || to <= from) {
        return true;
    }
    const std::uint64_t generation = m_generation;
    for (const TimelineEventFrame& frame : m_data->events) {
        if (frame.frame <= from || frame.frame > to) {
            continue;
        }
        Node* node = findNode(frame.node);
        TimelineFrameEvent event{frame.name, frame.frame, node != nullptr ? node : m_target};
        RefPtr<Timeline> self(this);
        auto handler = m_frameEvent;  // the handler may replace itself
        if (handler) {
            handler(event);
        }
        if (generation != m_generation || m_target == nullptr || !m_frameEvent) {
            return false;
        }
    }
    return true;
}

void Timeline::step(float dt) {
    if (!m_playing || m_target == nullptr || !(dt > 0.0f)) {
        return;
    }
    RefPtr<Timeline> self(this);  // a hook may stop the action and drop the last reference
    const std::uint64_t generation = m_generation;
    const int length = m_endFrame - m_startFrame;
    m_time += static_cast<double>(dt) * FRAMES_PER_SECOND * m_speed;
    // A small tolerance: sixty steps of 1/60 s reach frame 60, not 59.
    const int reached = static_cast<int>(std::floor(m_time + 1e-4));
    // A long step lands on the last frame and not past it. For the range 10 to 40 and m_time 34.2,
    // reached is 34 and the frame is 40.
    const int frame = m_startFrame + std::min(reached, length);
    // The second test lets the start frame through: the frame number has not changed yet, but its
    // events are still due.
    if (frame != m_currentFrame || m_firedUpTo < m_currentFrame) {
        m_currentFrame = frame;
        applyFrame(frame);
        const int firedFrom = m_firedUpTo;
        // Moved on before the handlers run, so that a jump made by one of them is not overwritten
        // afterwards.
        m_firedUpTo = frame;
        if (!fireEvents(firedFrom, frame)) {
            return;
        }
    }
    if (reached < length) {
        return;
    }
    // The last frame of the range.
    if (m_loop && length > 0) {
        // Carries the overshoot into the next round: 34.2 with length 30 leaves 4.2. The last
        // frame stays on screen until the next step, which then fires events from the start frame
        // on. A length of 0 goes to the other branch, as fmod by 0 gives NaN.
        m_time = std::fmod(m_time - length, static_cast<double>(length));
        m_currentFrame = m_startFrame;
        m_firedUpTo = m_startFrame - 1;
    } else {
        // Cleared before the hook runs, so a hook that calls play keeps the timeline running.
        m_playing = false;
    }
    if (m_lastFrame) {
        auto hook = m_lastFrame;  // the hook may clear or replace itself
        hook();
        if (generation != m_generation || m_target == nullptr) {
            return;
        }
    }
}

}  // namespace engine
