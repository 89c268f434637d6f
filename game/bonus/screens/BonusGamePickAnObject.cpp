/*
 * Runs the pick-an-object game on screen, from loading the layout to reporting the prize. init
 * fixes which object hides which prize before anything is shown, and the idle animation then waits
 * for a tap. clickCallback takes the first pick and starts a chain: pick animation, reveal,
 * two-second pause, close. The chain is driven by the timeline's last-frame callbacks, and without
 * a timeline it goes straight to the pause. close hands the chosen prize to the callback and
 * removes the layer.
 */
#include "game/bonus/screens/BonusGamePickAnObject.h"

#include <cstdio>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/screens/BonusResourcePaths.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {

constexpr const char* MUSIC = "Bonus_Game_Pick_An_Object_Bg";
constexpr const char* WIN_SOUND = "PickAnObject_Win_Sound";
// The timeline's frames of each object's pick: object i (from 0) plays 50 + 60 i to 100 + 60 i,
// then a seven-frame reveal.
constexpr int FIRST_PICK_FRAME = 50;
constexpr int PICK_FRAMES_APART = 60;
constexpr int PICK_LENGTH = 50;
// The distance from first to last frame, both played. The first object's pick runs from 50 to 100
// and its reveal from 101 to 107; the second's pick starts at 110.
constexpr int REVEAL_LENGTH = 6;

}  // namespace

engine::RefPtr<BonusGamePickAnObject> BonusGamePickAnObject::createWithCallback(
    Finished onFinished, const std::vector<int>& prizes) {
    engine::RefPtr<BonusGamePickAnObject> game = engine::makeRef<BonusGamePickAnObject>();
    return game->init(std::move(onFinished), prizes) ? game : nullptr;
}

bool BonusGamePickAnObject::init(Finished onFinished, const std::vector<int>& prizes) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_onFinished = std::move(onFinished);
    m_prizes = prizes;
    // Five objects, five prizes: a table of another length is cut or padded with nothing.
    m_prizes.resize(OBJECT_COUNT, 0);
    // Shuffled after the resize, so padding zeros can land on any object, and before the labels
    // are written, so label i shows m_prizes[i].
    BonusGamePickAnObjectSimulator::shuffle(m_prizes);

    engine::LayoutFile layout = engine::LayoutLoader::load(LAYOUT_FILE);
    if (!layout.ok) {
        std::fprintf(stderr, "[bonus] %s\n", layout.message.c_str());
        return false;
    }
    addChild(layout.root);
    engine::Node* background = layout.root->getDescendantByName("bg");
    m_panel = layout.root->getDescendantByName("panel");
    if (!background || !m_panel) {
        std::fprintf(stderr, "[bonus] %s: no \"bg\" or \"panel\"\n", LAYOUT_FILE);
        return false;
    }
    screen_layout::centreOnScreen(background);
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        // Layout names count from 1 and the arrays from 0: i = 0 looks for "object1Node",
        // "m_objectBtn1" and "rewardLabel1".
        const std::string index = std::to_string(i + 1);
        engine::Node* object = m_panel->getDescendantByName("object" + index + "Node");
        m_buttons[i] =
            object ? object->getDescendantByName<engine::Button>("m_objectBtn" + index) : nullptr;
        m_labels[i] =
            object ? object->getDescendantByName<engine::Text>("rewardLabel" + index) : nullptr;
        if (!m_buttons[i] || !m_labels[i]) {
            std::fprintf(stderr, "[bonus] %s: object %s has no button or label\n", LAYOUT_FILE,
                         index.c_str());
            return false;
        }
        m_buttons[i]->addTouchEventListener(
            [this](engine::Widget* sender, engine::Widget::TouchEventType type) {
                // A tap counts when the touch ends on the button; the other touch events are
                // ignored.
                if (type == engine::Widget::TouchEventType::Ended) {
                    clickCallback(sender);
                }
            });
        m_labels[i]->setString(TextUtils::formatWithCommas(m_prizes[i], -1));
    }
    autoFitLabels();
    if (layout.timeline) {
        m_timeline = engine::Timeline::create(layout.timeline);
        layout.root->runAction(m_timeline);
        // The idle frames 0 to 40 repeat until a pick, whose frames begin at 50.
        m_timeline->gotoFrameAndPlay(0, 40, true);
    }
    return true;
}

void BonusGamePickAnObject::onEnter() {
    engine::Layer::onEnter();
    m_touchListener = popup_input::addTouchSwallower(*this);
    m_music = SoundsHandler::getInstance().playMusic(MUSIC, true);
}

void BonusGamePickAnObject::onExit() {
    popup_input::removeListener(*this, m_touchListener);
    // A negative id means no music is playing. Resetting it keeps a later exit from stopping the
    // same id again.
    if (m_music >= 0) {
        SoundsHandler::getInstance().stopMusic(m_music);
        m_music = -1;
    }
    engine::Layer::onExit();
}

engine::Button* BonusGamePickAnObject::getObjectButton(int object) const {
    return object >= 1 && object <= OBJECT_COUNT ? m_buttons[object - 1] : nullptr;
}

void BonusGamePickAnObject::clickCallback(engine::Node* sender) {
    // The flag is set by the first accepted tap and not cleared again, so a game pays for one
    // object.
    if (m_busy) {
        return;
    }
    for (int i = 0; i < OBJECT_COUNT; ++i) {
        // A sender that is none of the five buttons runs through the loop without effect and
        // leaves the game open for a pick.
        if (m_buttons[i] != sender) {
            continue;
        }
        m_busy = true;
        SoundsHandler::getInstance().playSfx(WIN_SOUND, false);
        m_chosenPrize = m_prizes[i];
        // For the third object i is 2, so its pick plays from 170 to 220 and the reveal follows
        // from 221.
        const int start = FIRST_PICK_FRAME + PICK_FRAMES_APART * i;
        playClickAnimation(start, start + PICK_LENGTH);
        return;
    }
}

// Plays the pick and then passes the next seven frames to endAnimation. Without a timeline the
// reveal step is called directly, so the prize is still paid.
void BonusGamePickAnObject::playClickAnimation(int startFrame, int endFrame) {
    if (!m_timeline) {
        endAnimation(endFrame + 1, endFrame + 1 + REVEAL_LENGTH);
        return;
    }
    // Set before the play starts, so that the end of this range is what triggers the reveal.
    m_timeline->setLastFrameCallFunc([this, endFrame] {
        m_timeline->clearLastFrameCallFunc();
        endAnimation(endFrame + 1, endFrame + 1 + REVEAL_LENGTH);
    });
    m_timeline->gotoFrameAndPlay(startFrame, endFrame, false);
}

void BonusGamePickAnObject::endAnimation(int startFrame, int endFrame) {
    // The common end of both paths below: fit the labels, leave the prize in view for two seconds,
    // then close.
    const auto revealed = [this] {
        autoFitLabels();
        runAction(engine::Sequence::create(engine::DelayTime::create(2.0f),
                                           engine::CallFunc::create([this] { close(); })));
    };
    if (!m_timeline) {
        revealed();
        return;
    }
    m_timeline->setLastFrameCallFunc([this, revealed] {
        m_timeline->clearLastFrameCallFunc();
        revealed();
    });
    m_timeline->gotoFrameAndPlay(startFrame, endFrame, false);
}

void BonusGamePickAnObject::autoFitLabels() {
    for (engine::Text* label : m_labels) {
        // The parent's size is the room a label has, so one without a parent cannot be fitted and
        // is left alone.
        if (label && label->getParent()) {
            CommonModuleUtils::autofitString(label, label->getParent()->getContentSize(), 0);
        }
    }
}

void BonusGamePickAnObject::close() {
    // Drops a delayed close that is still waiting, so a direct call does not leave a second one
    // behind.
    stopAllActions();
    // Holds the layer until the end of this function, since the callback or the removal may
    // release the last other reference.
    engine::RefPtr<BonusGamePickAnObject> self(this);
    if (m_onFinished) {
        // A game closed before a pick reports 0, the initial value of m_chosenPrize.
        m_onFinished(m_chosenPrize, 0);
    }
    removeFromParent();
}

engine::RefPtr<BonusGamePickAnObject> BonusGamePickAnObjectHandler::showBonusGame(
    engine::Node* parent, int bet, BonusGamePickAnObject::Finished onFinished,
    const std::string& levelPath, const std::string& resolution,
    const std::vector<float>& multipliers) {
    // Must come before the game is created, because init loads the layout by its bare file name
    // through the search paths.
    bonus_paths::addSearchPath(RESOURCE_FOLDER, levelPath, resolution);
    engine::RefPtr<BonusGamePickAnObject> game = BonusGamePickAnObject::createWithCallback(
        std::move(onFinished), BonusGamePickAnObjectSimulator::buildPrizes(bet, multipliers));
    // Without a parent the game is returned unattached, and the caller's reference is what keeps
    // it alive.
    if (game && parent) {
        parent->addChild(game);
    }
    return game;
}
