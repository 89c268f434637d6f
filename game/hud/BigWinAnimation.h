#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/events/EventDispatcher.h"
#include "engine/layout/Timeline.h"
#include "engine/scene/Layer.h"

namespace engine {
class Node;
class TextBMFont;
}  // namespace engine

// The full-screen big-win celebration: a large counter that counts the win up within fixed
// times, phase by phase, switching to a grander look each time the count passes the next
// tier's amount; a tap skips to the end of the phase (or closes, or finishes the closing).
// When it has finished it calls `done` once and removes itself from its parent.
//
// The phases (end time from the start of the celebration, amount counted towards):
//   big win:  counting 5 s -> win
//   mega win: big 5 s -> mega amount, mega 15 s -> win        (MegaWinAnimation)
//   top win:  big 5 s -> mega, mega 15 s -> top, top 35 s -> win (TovaluneWinAnimation)
// The layout file's timeline runs on its child "Panel_1": intro 0-10, loop 10-22, mega intro
// 45-75 and loop 70-88, top intro 95-141 and loop 160-178, closing from 190 to the end with the
// frame events "closing_animation" and "last_frame". Main thread only.
class BigWinAnimation : public engine::Layer {
public:
    using DoneCallback = std::function<void()>;

    static constexpr float TICK_INTERVAL = 0.09f;
    static constexpr int CLOSING_START_FRAME = 190;

    // Null when the layout file or its timeline cannot be loaded.
    static engine::RefPtr<BigWinAnimation> create(int win, DoneCallback done, bool sounds);

    enum class State { Counting, Closing, Finished };

    // The count-up tick (scheduled every TICK_INTERVAL while on screen).
    void update(float dt) override;
    // A tap anywhere; always claims the touch so nothing below hears it.
    bool onTouchBegan(engine::Touch& touch, engine::EventTouch& event);

    void startCounterAndLoop();
    void startMegaWinTransition();
    void startTovaluneWinTransition();
    void playTovaluneWinParticles();
    void addParticleEffectAction(const std::string& file, float delay,
                                 const engine::Vec2& position);
    void playParticleEffect(const std::string& file, const engine::Vec2& position);
    void onFrameEvent(const engine::TimelineFrameEvent& frame);
    void endAnimation();
    void animationEndCallback();

    // For the screens' tests and tools.
    State getState() const { return m_state; }
    // 0 for the first phase; the last is getPhaseCount() - 1.
    int getPhase() const { return m_phase; }
    int getPhaseCount() const { return static_cast<int>(m_phases.size()); }
    int getShownAmount() const { return m_shown; }
    float getElapsed() const { return m_elapsed; }
    const std::string& getCounterText() const;
    engine::Timeline* getTimeline() const { return m_timeline.get(); }

    void onEnter() override;
    void onExit() override;

    BigWinAnimation() = default;
    using engine::Layer::init;
    bool init(int win, DoneCallback done, bool sounds);

protected:
    ~BigWinAnimation() override = default;

    struct Phase {
        float endTime;  // seconds from the start
        int amount;     // counted towards by then
    };
    // Loads `file` and sets up the counter and the intro; the phases are in order.
    bool initCelebration(const std::string& file, int win, std::vector<Phase> phases,
                         DoneCallback done, bool sounds);

private:
    void showAmount(int amount);
    void playOnce(int start, int end);
    // Leaves the current phase for the next one (the look of the next tier).
    void enterNextPhase();
    // A tap in a phase that is not the last: its end time and amount at once.
    void skipToEndOfPhase();

    int m_win = 0;
    int m_shown = 0;
    float m_elapsed = 0.0f;
    std::vector<Phase> m_phases;
    int m_phase = 0;
    State m_state = State::Counting;
    bool m_sounds = false;
    DoneCallback m_done;

    engine::TextBMFont* m_counter = nullptr;  // under "Panel_1", owned by the layout
    engine::Size m_counterBounds;
    engine::Node* m_panel = nullptr;
    engine::RefPtr<engine::Timeline> m_timeline;
    int m_loopStartFrame = 10;
    int m_loopEndFrame = 22;
    engine::ListenerId m_touchListener = 0;

    int m_startSoundId = -1;
    int m_counterSoundId = -1;
    int m_coinsFallSoundId = -1;
    int m_crowdSoundId = -1;
};

// Two tiers: big, then mega from the mega-win amount on.
class MegaWinAnimation : public BigWinAnimation {
public:
    static engine::RefPtr<MegaWinAnimation> create(int win, int bigAmount, int megaAmount,
                                                   DoneCallback done, bool sounds);
    void startLoopAnimation() { startCounterAndLoop(); }

    MegaWinAnimation() = default;
    using BigWinAnimation::init;
    bool init(int win, int bigAmount, int megaAmount, DoneCallback done, bool sounds);

protected:
    ~MegaWinAnimation() override = default;
    // Kept as the caller gave it; the counting starts from 0 whatever it is.
    int m_bigWinAmount = 0;
};

// Three tiers: big, mega from the mega-win amount, top from the top amount.
class TovaluneWinAnimation : public MegaWinAnimation {
public:
    static engine::RefPtr<TovaluneWinAnimation> create(int win, int bigAmount, int megaAmount,
                                                       int topAmount, DoneCallback done,
                                                       bool sounds);

    TovaluneWinAnimation() = default;
    using MegaWinAnimation::init;
    bool init(int win, int bigAmount, int megaAmount, int topAmount, DoneCallback done,
              bool sounds);

protected:
    ~TovaluneWinAnimation() override = default;
};
