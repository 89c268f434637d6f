/*
 * Shows the card game on screen: twelve cards lie over twelve layout buttons, and the simulator
 * decides what a tap means. A tap flips its card and onSelect asks findWin for the outcome. A
 * higher-level pair deals the next stage, while a prize pair turns all cards over, counts the win
 * up and closes the game with a single report to the callback. The stage number, the shuffled
 * values and the opened flags are shared by these steps. m_busy keeps taps out while an outcome
 * plays, and the later steps follow one another through delayed actions and the frame update.
 */
#include "game/bonus/screens/MagiLairBonusGame.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/app/TextUtils.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/bonus/screens/BonusResourcePaths.h"
#include "game/modulecommon/ScreenLayout.h"
#include "game/popup/PopupInput.h"
#include "game/sound/SoundsHandler.h"

namespace {

constexpr const char* MUSIC = "magi_bg_sound";
constexpr const char* COUNTER_SOUND = "Counter_Start";
constexpr const char* COUNTER_DONE_SOUND = "Counter_Finish";
constexpr const char* VALUE_FONT = "fonts/gold_font_42pt.fnt";
constexpr float OUTCOME_DELAY = 0.7f;

// Three swells to 1.2 and back at 0.3 seconds each way, 1.8 seconds in all.
engine::RefPtr<engine::ActionInterval> pulse() {
    return engine::Repeat::create(engine::Sequence::create(engine::ScaleTo::create(0.3f, 1.2f),
                                                           engine::ScaleTo::create(0.3f, 1.0f)),
                                  3);
}

}  // namespace

engine::RefPtr<MagiLairCardNode> MagiLairCardNode::create(int roundIndex) {
    engine::RefPtr<MagiLairCardNode> card = engine::makeRef<MagiLairCardNode>();
    return card->init(roundIndex) ? card : nullptr;
}

bool MagiLairCardNode::init(int roundIndex) {
    if (!engine::Node::init()) {
        return false;
    }
    // The round index counts from 0. Round 0 uses "bonusgame1_02.png" for the back and
    // "bonusgame1_01.png" for the face, and both must already be in the sprite frame cache.
    const std::string prefix = "bonusgame1_" + std::to_string(roundIndex);
    engine::RefPtr<engine::Sprite> back =
        engine::Sprite::createWithSpriteFrameName(prefix + "2.png");
    engine::RefPtr<engine::Sprite> face =
        engine::Sprite::createWithSpriteFrameName(prefix + "1.png");
    if (!back || !face) {
        return false;
    }
    m_back = back.get();
    m_face = face.get();
    // Exactly one side is visible from here on; onReplaceImage toggles both and relies on that.
    m_face->setVisible(false);
    addChild(back);
    addChild(face);
    setContentSize(m_back->getContentSize());
    // A centred anchor makes the flip narrow the card about its middle, and lets placeCards use
    // the button's position as the card's centre.
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Size size = getContentSize();
    m_back->setPosition(size.width / 2, size.height / 2);
    m_face->setPosition(size.width / 2, size.height / 2);
    return true;
}

// Puts the value on the face, so it stays hidden until the flip. It adds a child on each call and
// is meant to run once per card, after init.
void MagiLairCardNode::setBonusValue(int value) {
    m_value = value;
    const engine::Size face = m_face->getContentSize();
    if (value < 0) {
        if (auto higher = engine::Sprite::createWithSpriteFrameName("bonusgame1_higherwin.png")) {
            higher->setPosition(face.width / 2, face.height / 2);
            m_face->addChild(higher);
        }
        return;
    }
    // Appended: GCC 12 warns falsely (-Wrestrict) on `"literal" + std::string&&`.
    std::string text = "x";
    text += std::to_string(value);
    engine::RefPtr<engine::TextBMFont> label = engine::TextBMFont::create(text, VALUE_FONT);
    if (label) {
        label->setName("value");
        label->setPosition(face.width / 2 - 2.5f, face.height / 2 - 5.0f);
        m_face->addChild(label);
    }
}

bool MagiLairCardNode::runFlip() {
    // The result tells touchCallback whether the tap opened a new card. It also lets onSuccess
    // call this on all cards without turning the open ones back.
    if (m_flipped) {
        return false;
    }
    runFlipAction(0.2f);
    m_flipped = true;
    return true;
}

void MagiLairCardNode::runFlipAction(float seconds) {
    // The card shrinks to zero width, changes its picture while nothing can be seen of it, and
    // widens again: 0.4 seconds with the 0.2 that runFlip passes.
    runAction(engine::Sequence::create(engine::ScaleTo::create(seconds, 0.0f, 1.0f),
                                       engine::CallFunc::create([this] { onReplaceImage(); }),
                                       engine::ScaleTo::create(seconds, 1.0f, 1.0f)));
}

void MagiLairCardNode::onReplaceImage() {
    m_back->setVisible(!m_back->isVisible());
    m_face->setVisible(!m_face->isVisible());
}

void MagiLairCardNode::runScaleAction() {
    m_face->runAction(pulse());
}

engine::RefPtr<MagiLairBonusGame> MagiLairBonusGame::createWithCallback(
    Finished onFinished, int bet, const std::vector<std::vector<int>>& data) {
    engine::RefPtr<MagiLairBonusGame> game = engine::makeRef<MagiLairBonusGame>();
    return game->init(std::move(onFinished), bet, data) ? game : nullptr;
}

MagiLairBonusGame::~MagiLairBonusGame() {
    engine::SpriteFrameCache::getInstance().removeSpriteFramesFromFile(SHEET);
}

bool MagiLairBonusGame::init(Finished onFinished, int bet,
                             const std::vector<std::vector<int>>& data) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_onFinished = std::move(onFinished);
    m_bet = bet;
    // Kept for the whole game, because the later stages are dealt and labelled from it as well.
    m_data = data;
    std::string error;
    // Loaded before the cards are made, since they find their pictures by frame name in this
    // cache. The destructor removes the same sheet.
    if (!engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile(SHEET, &error)) {
        std::fprintf(stderr, "[bonus] %s: %s\n", SHEET, error.c_str());
        return false;
    }
    const engine::RefPtr<engine::Node> root =
        screen_layout::addLayout(*this, LAYOUT_FILE, screen_layout::RootSize::VisibleScreen);
    if (!root) {
        return false;
    }
    m_background = root->getDescendantByName("bg");
    m_goalLabel = root->getDescendantByName<engine::TextBMFont>("BmpLblGoal");
    m_bonusLabel = root->getDescendantByName<engine::TextBMFont>("BmpLblBonus");
    if (!m_background || !m_goalLabel || !m_bonusLabel) {
        std::fprintf(stderr, "[bonus] %s: no \"bg\", \"BmpLblGoal\" or \"BmpLblBonus\"\n",
                     LAYOUT_FILE);
        return false;
    }
    for (int k = 0; k < 12; ++k) {
        // Card buttons are named from 0, "ButtonCard0" to "ButtonCard11", so a name's number is
        // also the index into the cards and values.
        m_buttons[k] =
            m_background->getDescendantByName<engine::Button>("ButtonCard" + std::to_string(k));
        if (!m_buttons[k]) {
            std::fprintf(stderr, "[bonus] %s: no button \"ButtonCard%d\"\n", LAYOUT_FILE, k);
            return false;
        }
        m_buttons[k]->setTag(k);
        m_buttons[k]->addTouchEventListener(
            [this, k](engine::Widget*, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) {
                    touchCallback(k);
                }
            });
    }
    m_bonusLabel->setString("");
    updateRewardLabel();
    // Needs the buttons found above, whose positions and parents it uses.
    placeCards();
    return true;
}

void MagiLairBonusGame::onEnter() {
    engine::Layer::onEnter();
    m_touchListener = popup_input::addTouchSwallower(*this);
    m_music = SoundsHandler::getInstance().playMusic(MUSIC, true);
}

void MagiLairBonusGame::onExit() {
    popup_input::removeListener(*this, m_touchListener);
    SoundsHandler& sounds = SoundsHandler::getInstance();
    if (m_music >= 0) {
        sounds.stopMusic(m_music);
        m_music = -1;
    }
    // The counting sound loops, so leaving the screen in the middle of the count has to stop it
    // here.
    if (m_counterSound >= 0) {
        sounds.stopSfx(m_counterSound);
        m_counterSound = -1;
    }
    engine::Layer::onExit();
}

MagiLairCardNode* MagiLairBonusGame::getCard(int index) const {
    return index >= 0 && index < 12 ? m_cards[index].get() : nullptr;
}

engine::Button* MagiLairBonusGame::getCardButton(int index) const {
    return index >= 0 && index < 12 ? m_buttons[index] : nullptr;
}

std::string MagiLairBonusGame::getGoalText() const {
    return m_goalLabel ? m_goalLabel->getString() : "";
}

std::string MagiLairBonusGame::getBonusText() const {
    return m_bonusLabel ? m_bonusLabel->getString() : "";
}

void MagiLairBonusGame::placeCards() {
    MagiLairBonusGameSimulator::selectAndShuffleCards(m_stage, m_opened, m_values, m_data);
    // A stage with fewer than twelve values leaves the last cards blank (never a prize).
    m_values.resize(12, 0);
    // Both lists are brought to the same length, because findWin rejects lists that differ. Two
    // filler zeros make it return 0, which onSelect treats as no match.
    m_opened.resize(12, false);
    for (int k = 0; k < 12; ++k) {
        // Stages count from 1 and the card pictures from 0.
        m_cards[k] = MagiLairCardNode::create(m_stage - 1);
        if (!m_cards[k]) {
            // The slot stays null when a card cannot be made, and touchCallback then ignores its
            // button.
            continue;
        }
        m_cards[k]->setBonusValue(m_values[k]);
        const engine::Vec2 centre = m_buttons[k]->getPosition();
        m_cards[k]->setPosition(centre);
        // Added to the button's own parent so that the copied position means the same place, and
        // one layer higher so that the card covers the button.
        m_buttons[k]->getParent()->addChild(m_cards[k], m_buttons[k]->getLocalZOrder() + 1);
    }
}

void MagiLairBonusGame::touchCallback(int card) {
    // Taps are ignored from the moment a pair is found until the next stage is dealt; after a
    // prize pair they stay ignored.
    if (m_busy || !m_cards[card]) {
        return;
    }
    // A second tap on an open card stops here. Otherwise findWin would look at the same card
    // again.
    if (m_cards[card]->runFlip()) {
        onSelect(card);
    }
}

void MagiLairBonusGame::onSelect(int card) {
    const int result = MagiLairBonusGameSimulator::findWin(card, m_opened, m_values, m_pair);
    SoundsHandler& sounds = SoundsHandler::getInstance();
    // Tested first, because -1 would also satisfy the test for less than 1 below, which stands for
    // no match yet.
    if (result == MagiLairBonusGameSimulator::HIGHER_LEVEL_CARD) {
        m_busy = true;
        // The delay of 0.7 seconds outlasts the 0.4-second flip, so the second card is seen before
        // the outcome starts.
        runAction(engine::Sequence::create(engine::DelayTime::create(OUTCOME_DELAY),
                                           engine::CallFunc::create([this] { onHigherLevel(); })));
        sounds.playSfx("HigherWin_Sound", false);
    } else if (result < 1) {
        sounds.playSfx("IconFlip_Sound", false);
    } else {
        m_matchedValue = result;
        m_busy = true;
        runAction(engine::Sequence::create(engine::DelayTime::create(OUTCOME_DELAY),
                                           engine::CallFunc::create([this] { onSuccess(); })));
        sounds.playSfx("NumbersWin_Sound", false);
    }
}

void MagiLairBonusGame::onHigherLevel() {
    // A pair of higher-level cards in the last stage cannot go further: it ends the game as a
    // prize of nothing, so the round still ends and the chain goes on.
    if (m_stage >= MagiLairBonusGameSimulator::LAST_STAGE) {
        // The total then becomes 0 and the first update already finishes the count, showing 0.
        m_matchedValue = 0;
        onSuccess();
        return;
    }
    ++m_stage;
    for (auto& card : m_cards) {
        if (card) {
            // The old cards leave the scene before placeCards fills the slots with new ones.
            card->removeFromParent();
            card = nullptr;
        }
    }
    // Reads m_stage, so it has to follow the increment, as placeCards does.
    updateRewardLabel();
    placeCards();
    // Cleared last, once the new cards and their values are in place.
    m_busy = false;
}

void MagiLairBonusGame::onSuccess() {
    for (auto& card : m_cards) {
        if (card) {
            // Shows what the untouched cards held; cards that are already open refuse the flip and
            // stay as they are.
            card->runFlip();
        }
    }
    // The two indexes findWin stored for the matching pair; these cards alone pulse.
    for (int index : m_pair) {
        if (index >= 0 && index < 12 && m_cards[index]) {
            m_cards[index]->runScaleAction();
        }
    }
    runAction(
        engine::Sequence::create(engine::DelayTime::create(2.0f),
                                 engine::CallFunc::create([this] { startNumberAnimation(); })));
}

// Clears the table for the count: cards, caption and goal text are hidden, and the empty bonus
// label takes over. From scheduleUpdate on, update runs once a frame.
void MagiLairBonusGame::startNumberAnimation() {
    for (auto& card : m_cards) {
        if (card) {
            card->setVisible(false);
        }
    }
    if (engine::Node* text = m_background->getDescendantByName("bonusgame1_text")) {
        text->setVisible(false);
    }
    m_goalLabel->setVisible(false);
    m_counter = 0;
    m_total = static_cast<long long>(m_bet) * m_matchedValue;
    m_bonusLabel->setVisible(true);
    m_bonusLabel->setString("");
    m_counterSound = SoundsHandler::getInstance().playSfx(COUNTER_SOUND, true);
    scheduleUpdate();
}

void MagiLairBonusGame::update(float) {
    // Forty steps; a total under forty still gets there, one coin a frame.
    m_counter += std::max(1LL, m_total / 40);
    // The division rounds down, so the count may need more than forty frames. A total of 1000
    // rises by 25 and ends in the fortieth; a total of 79 rises by 1 and takes 79.
    if (m_counter < m_total) {
        m_bonusLabel->setString(TextUtils::formatWithCommas(m_counter, -1));
        return;
    }
    // Writes the total and not the counter, which may have passed it: 100001 rises by 2500 and the
    // counter ends at 102500.
    m_bonusLabel->setString(TextUtils::formatWithCommas(m_total, -1));
    // Without this the next frame would finish the count again and queue another ending.
    unscheduleUpdate();
    SoundsHandler& sounds = SoundsHandler::getInstance();
    if (m_counterSound >= 0) {
        sounds.stopSfx(m_counterSound);
        m_counterSound = -1;
    }
    sounds.playSfx(COUNTER_DONE_SOUND, false);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f),
                                       engine::CallFunc::create([this] { endNumberAnimation(); })));
}

void MagiLairBonusGame::endNumberAnimation() {
    // The label pulses for 1.8 seconds and rests for 0.1 before the game closes.
    m_bonusLabel->runAction(
        engine::Sequence::create(pulse(), engine::DelayTime::create(0.1f),
                                 engine::CallFunc::create([this] { closedDialog(); })));
}

void MagiLairBonusGame::closedDialog() {
    // The callback must run once per game, so a repeated call ends here.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Keeps the game alive through the callback and its own removal, as either may drop the last
    // other reference.
    engine::RefPtr<MagiLairBonusGame> self(this);
    if (m_onFinished) {
        // The second value is the matched multiplier times 12, the same detail the simulator
        // gives. A game without a prize reports 0 for both.
        m_onFinished(static_cast<int>(m_total), m_matchedValue * 12);
    }
    removeFromParent();
}

void MagiLairBonusGame::updateRewardLabel() {
    int low = 0;
    int high = 0;
    // Uses the same data and fallback as the deal, so the label fits the cards in play. The
    // built-in first stage gives 2 and 5.
    MagiLairBonusGameSimulator::getMinMaxRewardForLevel(m_stage, low, high, m_data);
    m_goalLabel->setString("Level " + std::to_string(m_stage) + ": Win " +
                           TextUtils::formatWithCommas(low, -1) + "x to " +
                           TextUtils::formatWithCommas(high, -1) + "x Credits!");
}

engine::RefPtr<MagiLairBonusGame> MagiLairGameScreen::showMagiLairBonusGame(
    engine::Node* parent, int bet, MagiLairBonusGame::Finished onFinished,
    const std::string& levelPath, const std::string& resolution,
    const std::vector<std::vector<int>>& data) {
    // The search paths come first, because creating the game loads its sprite sheet and layout by
    // bare name.
    bonus_paths::addSearchPath(RESOURCE_FOLDER, levelPath, resolution);
    engine::RefPtr<MagiLairBonusGame> game =
        MagiLairBonusGame::createWithCallback(std::move(onFinished), bet, data);
    // A failed creation returns null and leaves the parent untouched.
    if (game && parent) {
        parent->addChild(game);
    }
    return game;
}
