#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/layout/TimelineData.h"

namespace engine {

// A frame event of a timeline as its handler sees it.
struct TimelineFrameEvent {
    std::string name;
    int frame = 0;
    Node* node = nullptr;  // the node the event is placed on (the timeline's node by default)
};

// The animation of a layout file: keyed properties of named nodes over frames (60 a second at
// speed 1), played over a frame range once or looping. It is an action: run it on the node the
// tracks are found under (`node->runAction(timeline)`), and the Director's step drives it. It
// never finishes by itself; it stays paused at the end of a range played once.
//
// Reaching the last frame of the range calls the last-frame hook (every time round when looping)
// and frame events fire as their frames are reached. Hooks may play another range, clear
// themselves or remove the node: the rest of that step is then dropped.
class Timeline : public Action {
public:
    static constexpr float FRAMES_PER_SECOND = 60.0f;

    static RefPtr<Timeline> create(std::shared_ptr<const TimelineData> data);

    // From `startFrame` to the last frame of the timeline.
    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPause(int frame);
    // Plays a named animation; false (and nothing changes) when there is none of that name.
    bool play(const std::string& animationName, bool loop);
    void pause() {
        m_playing = false;
        ++m_generation;
    }
    void resume();
    bool isPlaying() const { return m_playing; }
    bool isLooping() const { return m_loop; }

    int getCurrentFrame() const { return m_currentFrame; }
    int getStartFrame() const { return m_startFrame; }
    int getEndFrame() const { return m_endFrame; }
    int getDuration() const { return m_data->duration; }

    void setTimeSpeed(float speed);
    float getTimeSpeed() const { return m_speed; }

    void setLastFrameCallFunc(std::function<void()> callback) { m_lastFrame = std::move(callback); }
    void clearLastFrameCallFunc() { m_lastFrame = nullptr; }
    void setFrameEventCallFunc(std::function<void(const TimelineFrameEvent&)> callback) {
        m_frameEvent = std::move(callback);
    }
    void clearFrameEventCallFunc() { m_frameEvent = nullptr; }

    bool isAnimationInfoExists(const std::string& name) const;
    const TimelineAnimation* getAnimationInfo(const std::string& name) const;
    const TimelineData& getData() const { return *m_data; }

    // Action
    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    RefPtr<Action> clone() const override;

    explicit Timeline(std::shared_ptr<const TimelineData> data);

protected:
    ~Timeline() override = default;

private:
    struct BoundTrack {
        const TimelineTrack* track = nullptr;
        RefPtr<Node> node;
    };

    void bindNodes();
    Node* findNode(const std::string& path) const;
    void applyFrame(int frame);
    // Fires the events of frames (from, to]; false when a handler changed the playback.
    bool fireEvents(int from, int to);
    int clampFrame(int frame) const;

    std::shared_ptr<const TimelineData> m_data;
    std::vector<BoundTrack> m_bound;
    bool m_playing = false;
    bool m_loop = false;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_currentFrame = 0;
    int m_firedUpTo = -1;  // events of frames up to this one have fired in this round
    double m_time = 0.0;   // frames since the start of the range, fractional
    float m_speed = 1.0f;
    std::uint64_t m_generation = 0;  // bumped by every play or pause from outside a step
    std::function<void()> m_lastFrame;
    std::function<void(const TimelineFrameEvent&)> m_frameEvent;
};

}  // namespace engine
