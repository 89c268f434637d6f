/*
 * Plays a win celebration as a layer: a counter climbs in phases while a timeline animates the
 * panel that holds it. The three init variants hand a layout file and a phase list to
 * initCelebration, which loads and prepares everything; the touch listener and the opening sounds
 * wait for onEnter. After that update raises the count, enterNextPhase changes frames and sounds
 * between tiers, and endAnimation starts the closing, which animationEndCallback completes on a
 * frame event or a tap. m_state runs from Counting through Closing to Finished, and its guards
 * keep the count, the taps and the timeline from doing the same step twice.
 */
#include "game/hud/BigWinAnimation.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Actions.h"
#include "engine/events/InputEvents.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Director.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/sound/SoundsHandler.h"

namespace {

const char* const BIG_WIN_FILE = "BigWinAnimation.csb";
const char* const MEGA_WIN_FILE = "MegaWinAnimation.csb";
const char* const TOP_WIN_FILE = "TovaluneWinAnimation.csb";
const char* const UPDATE_KEY = "bigWinCountUp";

// Points on one clock that is not reset between phases, so the phases last 5, 10 and 20 seconds.
constexpr float BIG_PHASE_END = 5.0f;
constexpr float MEGA_PHASE_END = 15.0f;
constexpr float TOP_PHASE_END = 35.0f;

// Each look plays its intro once and then repeats its loop. The two ranges need not join up: the
// mega loop steps back from frame 75 to 70, and the top loop jumps ahead from 141 to 160.
constexpr int INTRO_START = 0, INTRO_END = 10, LOOP_START = 10, LOOP_END = 22;
constexpr int MEGA_INTRO_START = 45, MEGA_INTRO_END = 75, MEGA_LOOP_START = 70, MEGA_LOOP_END = 88;
constexpr int TOP_INTRO_START = 95, TOP_INTRO_END = 141, TOP_LOOP_START = 160, TOP_LOOP_END = 178;

// In create, init and initCelebration a bool parameter of the same name hides this helper, so
// sound calls belong in the other methods, which test m_sounds first.
SoundsHandler& sounds() {
    return SoundsHandler::getInstance();
}

}  // namespace

engine::RefPtr<BigWinAnimation> BigWinAnimation::create(int win, DoneCallback done, bool sounds) {
    return engine::createInitialized<BigWinAnimation>(win, std::move(done), sounds);
}

bool BigWinAnimation::init(int win, DoneCallback done, bool sounds) {
    return initCelebration(BIG_WIN_FILE, win, {{BIG_PHASE_END, win}}, std::move(done), sounds);
}

bool BigWinAnimation::initCelebration(const std::string& file, int win, std::vector<Phase> phases,
                                      DoneCallback done, bool sounds) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_done = std::move(done);
    m_win = win;
    m_phases = std::move(phases);
    m_sounds = sounds;
    m_shown = 0;
    m_elapsed = 0.0f;
    m_phase = 0;
    m_state = State::Counting;

    engine::RefPtr<engine::Node> root = engine::LayoutLoader::tryCreateNode(file);
    m_timeline = engine::LayoutLoader::createTimeline(file);
    // Both halves of the layout are required. Giving up here, before anything is attached or
    // scheduled, leaves no timer or callback behind on a half-built layer.
    if (!root || !m_timeline) {
        return false;
    }
    m_panel = root->getChildByName("Panel_1");
    if (!m_panel) {
        return false;
    }
    // From here the layer keeps the layout alive; m_panel and m_counter are plain pointers into it
    // and are valid only as long as it stays attached.
    addChild(root);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::Node* bg = root->getChildByName("bg")) {
        bg->setPositionX(visible.width / 2);
    }
    m_panel->setPositionX(visible.width / 2);
    // The panel starts at scale zero, and no other code in this class scales it, so its appearance
    // is left to the timeline that runs on it.
    m_panel->setScale(0.0f);

    m_counter = m_panel->getChildByName<engine::TextBMFont>("counter");
    if (engine::Node* bounds = m_panel->getChildByName("counterBounds")) {
        m_counterBounds = bounds->getBoundingBox().size;
    }
    // Comes after the bounds are read, because showAmount fits the text into them.
    showAmount(0);

    // The loop range is stored before the intro starts, since startCounterAndLoop reads it when
    // the intro reaches its last frame.
    m_loopStartFrame = LOOP_START;
    m_loopEndFrame = LOOP_END;
    m_panel->runAction(m_timeline);
    playOnce(INTRO_START, INTRO_END);
    m_timeline->setFrameEventCallFunc(
        [this](const engine::TimelineFrameEvent& frame) { onFrameEvent(frame); });
    schedule([this](float dt) { update(dt); }, TICK_INTERVAL, UPDATE_KEY);
    return true;
}

const std::string& BigWinAnimation::getCounterText() const {
    // The method returns a reference, so the case without a counter needs a string that outlives
    // the call.
    static const std::string none;
    return m_counter ? m_counter->getString() : none;
}

void BigWinAnimation::showAmount(int amount) {
    // The counter is missing when the layout has none and again after onExit; the celebration then
    // runs on without showing a number.
    if (!m_counter) {
        return;
    }
    m_counter->setString(TextUtils::formatWithCommas(amount, -1));
    CommonModuleUtils::autofitString(m_counter, m_counterBounds, 0);
}

// Plays a range once and then passes to the loop of the current look through the last-frame
// callback. A new call replaces that callback, so a tap during an intro can start the next one
// directly.
void BigWinAnimation::playOnce(int start, int end) {
    m_timeline->pause();
    m_timeline->gotoFrameAndPlay(start, end, false);
    m_timeline->setLastFrameCallFunc([this] { startCounterAndLoop(); });
}

void BigWinAnimation::startCounterAndLoop() {
    // The callback goes before the loop starts; left in place, the end of the loop range could
    // call this method again and restart the loop.
    m_timeline->clearLastFrameCallFunc();
    m_timeline->pause();
    m_timeline->gotoFrameAndPlay(m_loopStartFrame, m_loopEndFrame, true);
}

void BigWinAnimation::onEnter() {
    engine::Layer::onEnter();
    engine::TouchListener touches;
    touches.swallowTouches = true;
    touches.onTouchBegan = [this](engine::Touch& touch, engine::EventTouch& event) {
        return onTouchBegan(touch, event);
    };
    m_touchListener = getEventDispatcher().addTouchListener(touches, *this);
    // Sounds start on entering and not in init, so a celebration that is created but never shown
    // stays silent.
    if (m_sounds) {
        m_startSoundId = sounds().playSfx("Big_Win_Start_Sound", false);
        m_counterSoundId = sounds().playSfx("Big_Win_Tovalune_Win_Counter_Sound", true);
        m_coinsFallSoundId = sounds().playSfx("All_Win_Coins_Fall_Sound", true);
        m_crowdSoundId = sounds().playSfx("AllWin_CrowdAndChimes_Sound", true);
    }
}

void BigWinAnimation::onExit() {
    if (m_touchListener != 0) {
        getEventDispatcher().removeEventListener(m_touchListener);
        m_touchListener = 0;
    }
    engine::Layer::onExit();
    // The children go with the exit, and the raw pointers into them are cleared at once. A layer
    // that has left the scene has therefore lost its content and cannot be shown again; create a
    // new one instead.
    removeAllChildrenWithCleanup(true);
    m_counter = nullptr;
    m_panel = nullptr;
}

// Spreads what is left of the phase's amount over the ticks that are left, working both out afresh
// each time, so uneven ticks and rounding correct themselves. For 1000 coins in 5 s at 0.09 s per
// tick, 5 / 0.09 gives 55 steps and the first tick adds 1000 / 55 = 18.
void BigWinAnimation::update(float dt) {
    if (m_state != State::Counting) {
        return;
    }
    const Phase& phase = m_phases[static_cast<std::size_t>(m_phase)];
    const float remaining = phase.endTime - m_elapsed;
    // One step means the whole gap is added at once. This happens when less than two ticks remain,
    // so the count lands exactly on the amount despite the integer division; a small win of 10
    // stays at 0 until only 10 steps are left.
    int steps = 1;
    if (remaining > 0.0f && dt > 0.0f) {
        steps = std::max(1, static_cast<int>(remaining / dt));
    }
    m_elapsed += dt;
    // The lower bound of zero keeps the count from running backwards when a phase's amount lies
    // below what is already shown.
    m_shown += std::max(0, phase.amount - m_shown) / steps;
    // A phase amount above the win can carry the count past it; the number on screen is not
    // updated then, and endAnimation sets it to the exact win.
    if (m_win >= m_shown) {
        showAmount(m_shown);
    }
    const bool lastPhase = m_phase + 1 == getPhaseCount();
    if (!lastPhase && m_shown >= phase.amount) {
        if (m_sounds) {
            sounds().stopSfx(m_counterSoundId, false);
        }
        enterNextPhase();
    }
    // Tested in every phase, not just the last: if an earlier amount already covers the win, the
    // celebration closes there. A win of 0 closes on the first tick.
    if (m_shown >= m_win) {
        endAnimation();
    }
}

bool BigWinAnimation::onTouchBegan(engine::Touch&, engine::EventTouch&) {
    switch (m_state) {
        case State::Counting:
            if (m_phase + 1 < getPhaseCount()) {
                skipToEndOfPhase();
            } else {
                endAnimation();
            }
            break;
        case State::Closing:
            // Finished on the next frame: a listener that leaves during its own touch no longer
            // swallows it, and this tap must not also press what lies below.
            scheduleOnce([this](float) { animationEndCallback(); }, 0.0f, "bigWinFinish");
            break;
        case State::Finished:
            break;
    }
    return true;
}

// Moves the clock along with the count, so the next phase keeps its full length. A tap at 2 s in a
// mega win sets the clock to 5 s, which leaves 10 s, or 111 ticks of 0.09 s, for the mega phase.
void BigWinAnimation::skipToEndOfPhase() {
    const Phase& phase = m_phases[static_cast<std::size_t>(m_phase)];
    m_elapsed = phase.endTime;
    m_shown = phase.amount;
    showAmount(m_shown);
    enterNextPhase();
}

// Call this only when a later phase exists, as both callers check: the transitions set m_phase
// without comparing it to the phase list, and update uses it as an index.
void BigWinAnimation::enterNextPhase() {
    if (m_phase == 0) {
        startMegaWinTransition();
    } else {
        startTovaluneWinTransition();
    }
}

void BigWinAnimation::startMegaWinTransition() {
    if (m_sounds) {
        sounds().stopSfx(m_startSoundId, false);
        sounds().stopSfx(m_counterSoundId, false);
        // The new ids replace the old ones, so later stops reach the sounds of the current tier.
        // The looping background below keeps no id and plays until endAnimation stops all effects.
        m_startSoundId = sounds().playSfx("Mega_Win_Start_Sound", false);
        m_counterSoundId = sounds().playSfx("Mega_Win_Counter_Sound", true);
        sounds().playSfx("Tovalune_Win_BackgroundFireworks_Soundwav", true);
    }
    m_phase = 1;
    m_loopStartFrame = MEGA_LOOP_START;
    m_loopEndFrame = MEGA_LOOP_END;
    playOnce(MEGA_INTRO_START, MEGA_INTRO_END);
    playTovaluneWinParticles();
}

void BigWinAnimation::startTovaluneWinTransition() {
    if (m_sounds) {
        sounds().stopSfx(m_startSoundId, false);
        sounds().stopSfx(m_counterSoundId, false);
        m_startSoundId = sounds().playSfx("Tovalune_Win_Start_Sound", false);
        m_counterSoundId = sounds().playSfx("Big_Win_Tovalune_Win_Counter_Sound", true);
        sounds().playSfx("Tovalune_Win_gem_Sound", true);
    }
    m_phase = 2;
    m_loopStartFrame = TOP_LOOP_START;
    m_loopEndFrame = TOP_LOOP_END;
    playOnce(TOP_INTRO_START, TOP_INTRO_END);
    playTovaluneWinParticles();
}

// Starts three endless firework loops on the layer, placed relative to the visible size. A top win
// gets here twice, so the loops of the mega phase go on beside the new ones until endAnimation
// stops them.
void BigWinAnimation::playTovaluneWinParticles() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width, h = visible.height;
    addParticleEffectAction("tova_lune_win_fireworks_left.plist", 0.2f, {0.3f * w, 0.8f * h});
    addParticleEffectAction("tova_lune_win_fireworks_left.plist", 0.4f, {0.8f * w, 0.8f * h});
    addParticleEffectAction("tova_lune_win_fireworks_right.plist", 1.0f, {0.9f * w, 0.7f * h});
}

void BigWinAnimation::addParticleEffectAction(const std::string& file, float delay,
                                              const engine::Vec2& position) {
    // One round lasts the delay plus 2 s, so delays of 0.2, 0.4 and 1.0 repeat every 2.2, 2.4 and
    // 3.0 s and the bursts drift apart. The file name and position are captured by value because
    // the action outlives this call.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::CallFunc::create([this, file, position] { playParticleEffect(file, position); }),
        engine::DelayTime::create(2.0f))));
}

void BigWinAnimation::playParticleEffect(const std::string& file, const engine::Vec2& position) {
    if (m_sounds) {
        sounds().playSfx("Tovalune_Win_SingleFirework_Sound", false);
    }
    engine::RefPtr<engine::ParticleSystem> burst = engine::ParticleSystem::create(file);
    if (!burst) {
        return;  // the emitter file is reported by the loader; the celebration goes on
    }
    // Bursts keep coming for as long as the loops run; without the automatic removal the spent
    // emitters would pile up as children.
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(position);
    addChild(burst);
}

// Starts the closing, whether the count has arrived or a tap cut it short; the state guard lets
// this happen once.
void BigWinAnimation::endAnimation() {
    if (m_state != State::Counting) {
        return;
    }
    m_state = State::Closing;
    // Ends the firework loops, which run on the layer itself. The timeline runs on the panel and
    // is not affected, so it can still play the closing.
    stopAllActions();
    if (m_sounds) {
        sounds().stopSfx(m_counterSoundId, false);
        sounds().stopSfx(m_coinsFallSoundId, false);
        sounds().stopSfx(m_crowdSoundId, false);
        // Reaches the looping backgrounds whose ids were not kept. The finish sound has to start
        // after this call, or it would be stopped too.
        sounds().stopAllSfxs(false);
        sounds().playSfx("Big_win_Mega_Win_Finish_Sound", false);
    }
    m_shown = m_win;
    showAmount(m_win);
    if (getPhaseCount() == 3) {
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        playParticleEffect("tova_lune_win_fireworks_up.plist", {visible.width / 2, 0.0f});
        if (m_sounds) {
            sounds().playSfx("Tovalune_Win_FireBlast_Sound", false);
        }
    }
    // Tapping during an intro leaves its callback pending, and that would pull the timeline out of
    // the closing and back into the loop.
    m_timeline->clearLastFrameCallFunc();
    m_timeline->pause();
    m_timeline->gotoFrameAndPlay(CLOSING_START_FRAME, false);
    unschedule(UPDATE_KEY);
}

void BigWinAnimation::onFrameEvent(const engine::TimelineFrameEvent& frame) {
    if (frame.name == "closing_animation") {
        if (m_sounds) {
            sounds().playSfx("All_Wins_Disapear_Sound", false);
        }
    } else if (frame.name == "last_frame") {
        animationEndCallback();
    }
}

// Hands control back to the owner and removes the layer. The callback runs first, while the layer
// is still attached to its parent.
void BigWinAnimation::animationEndCallback() {
    if (m_state == State::Finished) {
        return;  // a tap and the closing's last frame must not both hand over
    }
    m_state = State::Finished;
    // Removal can drop the last outside reference, and the callback may remove the layer itself;
    // this reference keeps the object alive to the end of the method.
    engine::RefPtr<BigWinAnimation> keepAlive(this);
    if (m_sounds) {
        sounds().stopSfx(m_startSoundId, false);
    }
    unschedule(UPDATE_KEY);
    // Moving the callback out first leaves the member empty before foreign code runs, and whatever
    // it captured is released when this method returns.
    DoneCallback done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        done();
    }
    removeFromParentAndCleanup(true);
}

engine::RefPtr<MegaWinAnimation> MegaWinAnimation::create(int win, int bigAmount, int megaAmount,
                                                          DoneCallback done, bool sounds) {
    return engine::createInitialized<MegaWinAnimation>(win, bigAmount, megaAmount, std::move(done),
                                                       sounds);
}

bool MegaWinAnimation::init(int win, int bigAmount, int megaAmount, DoneCallback done,
                            bool sounds) {
    m_bigWinAmount = bigAmount;
    // The first phase counts to the mega amount, not the big one. With a mega amount of 2000 and a
    // win of 5000, the count reaches 2000 by 5 s and 5000 by 15 s.
    return initCelebration(MEGA_WIN_FILE, win, {{BIG_PHASE_END, megaAmount}, {MEGA_PHASE_END, win}},
                           std::move(done), sounds);
}

engine::RefPtr<TovaluneWinAnimation> TovaluneWinAnimation::create(int win, int bigAmount,
                                                                  int megaAmount, int topAmount,
                                                                  DoneCallback done, bool sounds) {
    return engine::createInitialized<TovaluneWinAnimation>(win, bigAmount, megaAmount, topAmount,
                                                           std::move(done), sounds);
}

bool TovaluneWinAnimation::init(int win, int bigAmount, int megaAmount, int topAmount,
                                DoneCallback done, bool sounds) {
    m_bigWinAmount = bigAmount;
    return initCelebration(
        TOP_WIN_FILE, win,
        {{BIG_PHASE_END, megaAmount}, {MEGA_PHASE_END, topAmount}, {TOP_PHASE_END, win}},
        std::move(done), sounds);
}
