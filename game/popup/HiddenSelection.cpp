/*
 * Runs the chest pick from building the screen to delivering the result. init() shuffles the
 * offered values, writes each into its chest's "disabled" labels and starts the "appear"
 * animation, which hands over to "loopAnimation". The first completed press shows the opening
 * chest with that number and plays "click"; the end of that animation calls the callback and
 * removes the screen. The timeline's last-frame callback drives these steps, so each one has to
 * install its callback before playing its animation.
 */
#include "game/popup/HiddenSelection.h"

#include <cstdio>
#include <string>
#include <utility>

#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {

constexpr const char* APPEAR_SOUND = "HiddenSelection_Appearance_Sound_ Mono";
constexpr const char* TO_BLACK_AND_WHITE_SOUND = "HiddenSelection_ChestsTransformToBW_Sound_Mono";
constexpr const char* DISAPPEAR_SOUND = "HiddenSelection_Disappear_Sound_Mono";
constexpr const char* OPEN_CHEST_SOUND = "HiddenSelection_OpenChest_Sound_Mono";

void missing(const std::string& name) {
    std::fprintf(stderr, "[popup] %s: no node \"%s\" of the expected kind\n",
                 HiddenSelection::LAYOUT_FILE, name.c_str());
}

// The number is drawn by two labels that must carry the same text. They are handled separately, so
// a missing one is logged and the other is still set; a null holder logs both.
void setBothLabels(engine::Node* holder, const std::string& text) {
    for (const char* name : {"txtNumFreeSpinsStroke", "txtNumFreeSpins"}) {
        auto* label = holder ? holder->getChildByName<engine::Text>(name) : nullptr;
        if (label) {
            label->setString(text);
        } else {
            missing(name);
        }
    }
}

}  // namespace

HiddenSelection* HiddenSelection::displayHiddenSelection(engine::Node* parent, int value1,
                                                         int value2, int value3, int value4,
                                                         int value5, ResultCallback callback) {
    engine::RefPtr<HiddenSelection> screen = engine::createInitialized<HiddenSelection>(
        std::vector<int>{value1, value2, value3, value4, value5}, std::move(callback));
    if (!screen || !parent) {
        std::fprintf(stderr, "[popup] hidden selection not shown (%s)\n",
                     screen ? "no parent" : "it could not be built");
        return nullptr;
    }
    parent->addChild(screen);
    return screen.get();
}

// One generator serves all screens. It is seeded on the first call and then keeps its state, so
// later screens continue the same sequence instead of reseeding.
std::mt19937& HiddenSelection::generator() {
    static std::mt19937 shared = [] {
        std::random_device device("/dev/urandom");
        return std::mt19937(device());
    }();
    return shared;
}

void HiddenSelection::shuffleValues(std::vector<int>& values, std::mt19937& generator) {
    if (values.size() < 2) {
        return;
    }
    // With 5 values at position 1, 4 remain; u = 0.6 gives 2.4, cut to offset 2, so positions 1
    // and 3 swap. Offset 0 leaves a value where it is. The loop stops before the last position,
    // which has nothing left to swap with.
    for (std::size_t position = 0; position + 1 < values.size(); ++position) {
        const std::size_t remaining = values.size() - position;
        const double u = std::generate_canonical<double, 64>(generator);
        std::size_t offset = static_cast<std::size_t>(static_cast<double>(remaining) * u);
        if (offset >= remaining) {
            offset = remaining - 1;  // u is below 1, but rounding may still reach it
        }
        std::swap(values[position], values[position + offset]);
    }
}

// The index counts from 0, so chestNode1 is index 0. Null means either an index out of range or a
// chest whose button was not found in the layout.
engine::Button* HiddenSelection::getChestButton(int index) const {
    return index >= 0 && index < static_cast<int>(m_chestButtons.size()) ? m_chestButtons[index]
                                                                         : nullptr;
}

bool HiddenSelection::init(std::vector<int> values, ResultCallback callback) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_values = std::move(values);
    m_callback = std::move(callback);
    m_root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreenLaidOut);
    if (!m_root) {
        return false;
    }

    // The shuffle must come before the loop below, which writes m_values[i] into chest i + 1;
    // shuffling later would make getValues() disagree with the labels.
    shuffleValues(m_values, generator());

    engine::Node* centre = m_root->getDescendantByName("Center");
    if (!centre) {
        missing("Center");
        return false;
    }
    for (std::size_t i = 0; i < m_values.size(); ++i) {
        const std::string nodeName = "chestNode" + std::to_string(i + 1);
        engine::Node* chest = centre->getChildByName(nodeName);
        auto* button = chest ? chest->getChildByName<engine::Button>("closedChest") : nullptr;
        if (!button) {
            missing(nodeName + "/closedChest");
            // The null entry keeps indices in step with chest numbers: without chestNode3, index 2
            // is null and index 3 is still chestNode4.
            m_chestButtons.push_back(nullptr);
            continue;
        }
        m_chestButtons.push_back(button);
        button->addTouchEventListener(
            [this](engine::Widget* sender, engine::Widget::TouchEventType type) {
                onBoxPressed(sender, type);
            });
        setBothLabels(chest->getChildByName("disabled"),
                      TextUtils::formatWithCommas(m_values[i], -1));
    }

    m_timeline = engine::LayoutLoader::createTimeline(LAYOUT_FILE);
    if (!m_timeline) {
        return false;
    }
    m_root->runAction(m_timeline);
    m_timeline->setFrameEventCallFunc(
        [this](const engine::TimelineFrameEvent& event) { onFrameEvent(event); });
    // "appear" plays once and then gives way to the loop. The callback is dropped first so that it
    // does not fire again at the end of a loop pass.
    m_timeline->setLastFrameCallFunc([this] {
        m_timeline->clearLastFrameCallFunc();
        m_timeline->play("loopAnimation", true);
    });
    SoundsHandler::getInstance().playSfx(APPEAR_SOUND, false);
    m_timeline->play("appear", false);
    return true;
}

// The touch swallower is added on entering and removed on leaving the scene, so a screen that is
// taken out and put back gets a fresh one.
void HiddenSelection::onEnter() {
    engine::Layer::onEnter();
    m_touchSwallower = popup_input::addTouchSwallower(*this);
}

void HiddenSelection::onExit() {
    popup_input::removeListener(*this, m_touchSwallower);
    engine::Layer::onExit();
}

void HiddenSelection::onFrameEvent(const engine::TimelineFrameEvent& event) {
    if (event.name == "ChestsTransformToBW") {
        SoundsHandler::getInstance().playSfx(TO_BLACK_AND_WHITE_SOUND, false);
    } else if (event.name == "closing") {
        SoundsHandler::getInstance().playSfx(DISAPPEAR_SOUND, false);
    }
}

void HiddenSelection::onBoxPressed(engine::Widget* chestButton,
                                   engine::Widget::TouchEventType type) {
    // Only a finished press counts, so beginning or cancelling a touch does not use up the single
    // choice. m_chosen is set before anything else happens, which blocks the other chests during
    // the animation.
    if (type != engine::Widget::TouchEventType::Ended || m_chosen) {
        return;
    }
    m_chosen = true;
    SoundsHandler::getInstance().playSfx(OPEN_CHEST_SOUND, false);
    engine::Node* chest = chestButton->getParent();
    engine::Node* centre = m_root->getDescendantByName("Center");
    engine::Node* opening = centre ? centre->getChildByName("chestOpenAnimation") : nullptr;
    // The number is read back from the chest's own label and not from m_values, so the opening
    // chest and the callback both use the text the chest was given.
    std::string shown;
    if (engine::Node* disabled = chest ? chest->getChildByName("disabled") : nullptr) {
        if (auto* label = disabled->getChildByName<engine::Text>("txtNumFreeSpins")) {
            shown = label->getString();
        }
    }
    if (opening) {
        // The shared opening animation is moved onto the pressed chest, which is then hidden so
        // that the two do not overlap.
        opening->setPosition(chest->getPosition());
        opening->setVisible(true);
        setBothLabels(opening, shown);
    } else {
        missing("Center/chestOpenAnimation");
    }
    chest->setVisible(false);
    const int chosen = static_cast<int>(CommonModuleUtils::getNumberFromFormattedString(shown));

    // Replaces whatever last-frame callback is set. If a chest is pressed while "appear" is still
    // running, this also keeps the loop from starting over the "click" animation.
    m_timeline->setLastFrameCallFunc([this, chosen] {
        engine::RefPtr<HiddenSelection> self(this);
        m_timeline->clearLastFrameCallFunc();
        if (m_callback) {
            // The callback is moved into a local before the call, so the member is already empty
            // if the receiver reaches this screen again. `self` keeps the screen alive until
            // removeFromParent() has returned.
            ResultCallback callback = std::move(m_callback);
            m_callback = nullptr;
            callback(chosen);
        }
        removeFromParent();
    });
    m_timeline->play("click", false);
}
