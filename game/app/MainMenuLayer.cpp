/*
 * Builds the home screen from two layout files and keeps it in step with touches, timers and
 * events. init makes the background, the level row and the panels; afterwards scrolling shifts the
 * background, a named one-second poll switches the wheel button between countdown and ready, and
 * custom events drive the credits count and the rebuilding of the row. A tap on a level goes to
 * the level catalogue, whose callbacks may come later, so they hold the button and a life token of
 * the layer. Nodes found by name are raw pointers into trees owned by m_layout and m_background,
 * and a panel, button or label absent from the layout is skipped.
 */
#include "game/app/MainMenuLayer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/events/InputEvents.h"
#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/Texture.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "game/app/CoinAnimationRequest.h"
#include "game/app/TextUtils.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/hud/NumberAnimator.h"
#include "game/levels/LevelButton.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/modulecommon/RateModule.h"
#include "game/modules/BonusGameWheelSpinHandler.h"
#include "game/sound/SoundsHandler.h"

namespace {

const char* const LAYOUT_FILE = "MainMenuLayer.csb";
const char* const BACKGROUND_FILE = "MainMenuBG.csb";
const char* const BACKGROUND_SHADE_KEY = "backgroundShade";
// Names the scheduled poll of the wheel button: init and spinNowButtonPressed start it under this
// key, and checkAndUpdateSpinNowButton cancels it by the same key.
const char* const SPIN_NOW_KEY = "checkAndUpdateSpinNowButton";
constexpr int BACKGROUND_LOOP_END = 100;

void playClick() {
    SoundsHandler::getInstance().playButtonClickSfx();
}

// The label's text fitted into the bounding box of the node `boundsName` beside it.
void fitInto(engine::Text* label, engine::Node* parent, const char* boundsName) {
    // The bounds node is a sibling of the label under the same parent. If the parent, the label or
    // the bounds node is absent, the text is left as it is.
    engine::Node* bounds = parent ? parent->getChildByName(boundsName) : nullptr;
    if (label && bounds) {
        CommonModuleUtils::autofitString(label, bounds->getBoundingBox().size, 0);
    }
}

// The background tiles cover the screen; drawn as plain copies when their pictures have no
// transparency, which the CPU renderer does several times faster than blending them. True when
// the tile is drawn so.
bool copyWhenOpaque(engine::Node* tile) {
    // A node that is not a sprite, or a sprite without a texture, ends up with a null texture here
    // and keeps its normal drawing.
    auto* sprite = dynamic_cast<engine::Sprite*>(tile);
    const engine::Texture* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture) {
        return false;
    }
    // The picture holds four bytes per pixel with alpha last, so the loop looks at bytes 3, 7, 11
    // and so on. A single alpha of 254 is enough to keep the tile blended. An opaque picture is
    // read to its end, so the cost grows with its size.
    const std::vector<std::uint8_t>& rgba = texture->getImage().rgba;
    for (std::size_t alpha = 3; alpha < rgba.size(); alpha += 4) {
        if (rgba[alpha] != 255) {
            return false;
        }
    }
    // A picture without pixels passes the loop untested, so it has to be turned away here, or it
    // would count as opaque.
    if (rgba.empty()) {
        return false;
    }
    sprite->setBlendMode(engine::BlendMode::None);
    return true;
}

// Gives the nearest even number not below n: 1 becomes 2, 2 stays 2. The remainder is compared
// with 0 because in C++ it is -1 for negative odd numbers.
int roundUpToEven(int n) {
    return n % 2 == 0 ? n : n + 1;
}

// The odd counterpart: 1 stays 1, 2 becomes 3. For the same n the two results are always
// neighbours, n and n + 1 in one order or the other, which keeps the background tiles side by
// side.
int roundUpToOdd(int n) {
    return n % 2 != 0 ? n : n + 1;
}

}  // namespace

engine::RefPtr<MainMenuLayer> MainMenuLayer::create(PlayerProgressManager& playerProgress,
                                                    MainMenuSources sources) {
    return engine::createInitialized<MainMenuLayer>(playerProgress, std::move(sources));
}

// The order matters: the progress and the sources are stored first because the row and the panels
// read them, and the layout is sized and laid out before positions are taken from it. The
// background becomes a child before the layout, so the row and the panels come after it.
bool MainMenuLayer::init(PlayerProgressManager& playerProgress, MainMenuSources sources) {
    if (!engine::Layer::init()) {
        return false;
    }
    m_playerProgress = &playerProgress;
    m_sources = std::move(sources);
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();

    createBg();

    m_layout = engine::LayoutLoader::createNode(LAYOUT_FILE);
    m_layout->setContentSize(visible);
    engine::doLayout(m_layout.get());
    addChild(m_layout);

    m_scroller = m_layout->getChildByName<engine::ScrollView>("levelButtonScroller");
    if (m_scroller) {
        m_scroller->addEventListener(
            [this](engine::ScrollView* sender, engine::ScrollView::EventType type) {
                onScrollCallback(sender, type);
            });
        // Marks where the row begins; createLevelButtons moves it to the computed gap and takes
        // the height of the row from it.
        m_firstButtonPlaceholder = m_scroller->getChildByName("levelButton0Placeholder");
    }
    createLevelButtons(LevelConfigHandler::getActiveLevelCount(), visible);
    createPanels();

    engine::EventDispatcher& events = getEventDispatcher();
    m_foregroundListener = events.addCustomEventListener(
        events::APP_COMES_FOREGROUND, [this](engine::EventCustom&) { onAppComesForeground(); }, 2,
        *this);
    m_creditsListener = events.addCustomEventListener(
        events::PLAYER_CREDITS_UPDATED,
        [this](engine::EventCustom& event) { onCreditsUpdated(event); }, 1, *this);
    m_coinsAnimationListener = events.addCustomEventListener(
        events::ANIMATION_CONTAINER_COINS_ANIMATION_EVENT,
        [this](engine::EventCustom& event) { onShowCoinsAnimation(event); }, 1, *this);
    engine::KeyboardListener keys;
    keys.onKeyReleased = [this](engine::KeyCode key, engine::EventKeyboard& event) {
        onKeyReleased(key, event);
    };
    m_keyboardListener = events.addKeyboardListener(keys, *this);

    m_creditsAnimator = NumberAnimator::create();
    // createPanels has already shown the right state once, so the first tick a second later only
    // has to keep it up to date.
    schedule([this](float dt) { checkAndUpdateSpinNowButton(dt); }, 1.0f, SPIN_NOW_KEY);
    return true;
}

MainMenuLayer::~MainMenuLayer() {
    engine::EventDispatcher& events = getEventDispatcher();
    // The callbacks hold a bare pointer to this layer, so they must not stay registered after it.
    // An id of 0 means the listener was never added, as when init returned early.
    for (engine::ListenerId id :
         {m_foregroundListener, m_creditsListener, m_coinsAnimationListener, m_keyboardListener}) {
        if (id != 0) {
            events.removeEventListener(id);
        }
    }
}

void MainMenuLayer::createBg() {
    m_background = engine::LayoutLoader::createNode(BACKGROUND_FILE);
    m_background->setAnchorPoint({0.0f, 0.0f});
    m_background->setPosition(0.0f, 0.0f);
    m_backgroundTile1 = m_background->getChildByName("m_bg1");
    m_backgroundTile2 = m_background->getChildByName("m_bg2");
    if (copyWhenOpaque(m_backgroundTile1) && copyWhenOpaque(m_backgroundTile2)) {
        // The timeline fades the tiles over the black below them; a copy ignores opacity, so
        // the same shade is given as a tint (a fade over black is a tint by the opacity).
        schedule(
            [this](float) {
                // Both tiles are known to exist here, since copyWhenOpaque returned true for each.
                // The opacity is read anew on every call because the timeline keeps changing it:
                // 128 gives the tint (128, 128, 128), about half brightness, and 255 leaves the
                // colours as they are.
                for (engine::Node* tile : {m_backgroundTile1, m_backgroundTile2}) {
                    const std::uint8_t shade = tile->getOpacity();
                    tile->setColor(engine::Color3B{shade, shade, shade});
                }
            },
            BACKGROUND_SHADE_KEY);
    }
    addChild(m_background);
    m_backgroundTimeline = engine::LayoutLoader::createTimeline(BACKGROUND_FILE);
    // Without a timeline the background simply stands still. Otherwise it is attached to the node
    // first and then loops over frames 0 to 100.
    if (m_backgroundTimeline) {
        m_background->runAction(m_backgroundTimeline);
        m_backgroundTimeline->gotoFrameAndPlay(0, BACKGROUND_LOOP_END, true);
    }
}

// Lays the buttons out from left to right, moving on only when a button has really been made, so a
// skipped level leaves no gap. It adds to the scroller without removing earlier buttons; a caller
// that rebuilds the row must take those out first, as reloadLevelButtons does.
void MainMenuLayer::createLevelButtons(int count, const engine::Size& visibleSize) {
    if (!m_scroller) {
        return;
    }
    const float buttonWidth = static_cast<float>(m_levelButtonWidth);
    // With 2.2 buttons of 497 units on a screen, the rest of the width is shared among 3.2 gaps. A
    // width of 1280 leaves 1280 - 1093.4 = 186.6, so each gap is about 58.3 units and the third
    // button shows only in part, which hints that the row scrolls.
    const float spacing =
        (visibleSize.width - m_buttonsPerScreen * buttonWidth) / (m_buttonsPerScreen + 1.0f);
    engine::Vec2 position(spacing, 0.0f);
    if (m_firstButtonPlaceholder) {
        m_firstButtonPlaceholder->setPositionX(spacing);
        position = m_firstButtonPlaceholder->getPosition();
    }
    // Keeps the number asked for, not the number made: levels skipped below still count here, so
    // m_levelButtons can be shorter.
    m_levelButtonCount = count;
    m_levelButtons.clear();
    for (int index = 0; index < count; ++index) {
        const int level = LevelConfigHandler::getLevelIdForIndex(index);
        // A negative id means there is no level for this index.
        if (level < 0) {
            continue;
        }
        const bool comingSoon = LevelConfigHandler::isComingSoonEnabled(level);
        if (!comingSoon && m_sources.hasBrokenFiles && m_sources.hasBrokenFiles(level)) {
            continue;  // its loader has said which file is broken; the row closes up
        }
        // A coming-soon entry uses one shared picture and skips both the broken-file test and the
        // file check below. Any other level needs a picture that exists, or it gets no button.
        const std::string picture =
            comingSoon ? m_sources.gfxPath + COMING_SOON_PICTURE
                       : (m_sources.levelButtonImagePath ? m_sources.levelButtonImagePath(level)
                                                         : std::string());
        if (!comingSoon && !engine::FileUtils::getInstance().isFileExist(picture)) {
            continue;
        }
        const std::string fallback = !comingSoon && m_sources.packagedLevelButtonImagePath
                                         ? m_sources.packagedLevelButtonImagePath(level)
                                         : std::string();
        engine::RefPtr<LevelButton> button =
            LevelButton::create(level, picture, m_sources.gfxPath, *m_playerProgress, fallback);
        if (!button) {
            continue;
        }
        button->setAnchorPoint({0.0f, 0.0f});
        button->setPosition(position);
        // Advances by the button's own width, not the nominal 497, so a picture of another size
        // does not overlap its neighbour.
        position.x += spacing + button->getContentSize().width;
        if (!comingSoon) {
            // The bare pointer is enough because the listener belongs to the button it points to.
            // A coming-soon button gets no listener, so tapping it opens nothing.
            LevelButton* pressed = button.get();
            button->addTouchEventListener(
                [this, pressed](engine::Widget*, engine::Widget::TouchEventType type) {
                    if (type == engine::Widget::TouchEventType::Ended) {
                        levelButtonPressed(*pressed);
                    }
                });
        }
        // The offset keeps level tags in a range of their own: level 7 gets tag 1007.
        button->setTag(level + LEVEL_BUTTON_TAG_BASE);
        m_scroller->addChild(button);
        m_levelButtons.push_back(button.get());
    }
    // By now position.x includes the gap after the last button, which becomes the right margin.
    // Three buttons of 497 at a width of 1280 give 58.3 + 3 * 555.3, cut to 1724. A short or empty
    // row is widened to the screen, so the row is never narrower than the view.
    m_rowWidth = static_cast<int>(std::max(position.x, visibleSize.width));
    m_scroller->setScrollBarEnabled(false);
    m_scroller->setInnerContainerSize(
        engine::Size(static_cast<float>(m_rowWidth), visibleSize.height));
    m_scroller->setContentSize(visibleSize);
    adjustBGPositionForScrolling();
}

// Takes the old buttons out of the scroller while the list still points to them, since
// createLevelButtons clears that list and they could no longer be found. A button held by a
// pending catalogue callback lives on outside the row. The closing event is the one the scene
// posts on entering, so its listeners also run after a rebuild.
void MainMenuLayer::reloadLevelButtons() {
    if (m_scroller) {
        for (LevelButton* button : m_levelButtons) {
            m_scroller->removeChild(button, true);
        }
    }
    m_levelButtons.clear();
    m_levelStarting = false;
    createLevelButtons(LevelConfigHandler::getActiveLevelCount(),
                       engine::Director::getInstance()->getVisibleSize());
    getEventDispatcher().dispatchCustomEvent(events::MAINMENU_LOADED_EVENT);
}

// Puts the background where onScrollCallback would put it for an unscrolled row: 0 * 0.6 - 240.
void MainMenuLayer::adjustBGPositionForScrolling() {
    if (m_background) {
        m_background->setPositionX(BACKGROUND_X);
    }
}

// Works in two steps: it first limits how far the row is pulled, then places the background from
// the limited position, so the parallax never runs past the ends of the row.
void MainMenuLayer::onScrollCallback(engine::ScrollView* sender, engine::ScrollView::EventType) {
    if (!sender) {
        return;
    }
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    engine::Vec2 content = sender->getInnerContainerPosition();
    // The row may go 400 units past either end. For a view of 1280 and a row of 3000 the range is
    // -2120 to 400, so a position of -2500 is put back to -2120. The inner minimum keeps the lower
    // bound from exceeding the upper one, which std::clamp requires, even while the row width is
    // still 0.
    const float lowest = visibleWidth - static_cast<float>(m_rowWidth) - SCROLL_OVERPULL;
    const float clamped = std::clamp(content.x, std::min(lowest, SCROLL_OVERPULL), SCROLL_OVERPULL);
    // Written only when it differs, so if the write itself raises a scroll event, the nested call
    // finds the position in range and does not write again.
    if (clamped != content.x) {
        content.x = clamped;
        sender->setInnerContainerPosition(content);
    }
    if (!m_background) {
        return;
    }
    // The background moves at 0.6 of the row's speed. At the furthest pull to the right, 400 * 0.6
    // cancels the -240 offset and its left edge meets the edge of the view.
    const float backgroundX = content.x * PARALLAX + BACKGROUND_X;
    m_background->setPositionX(backgroundX);
    for (auto [tile, roundUp] : {std::pair{m_backgroundTile1, &roundUpToEven},
                                 std::pair{m_backgroundTile2, &roundUpToOdd}}) {
        if (!tile) {
            continue;
        }
        const float width = tile->getContentSize().width;
        if (width <= 0.0f) {
            continue;
        }
        // Finds the tile slot under the left edge of the view; one tile takes the even slot and
        // the other the odd one of this slot and the next. With tiles 1000 wide and the background
        // at -1440 the index is 1, so the first tile goes to 2000 and the second to 1000. Together
        // they fill the view as long as a tile is at least as wide as it.
        const int index = static_cast<int>(std::floor(-backgroundX / width));
        tile->setPositionX(static_cast<float>(roundUp(index)) * width);
    }
}

// Connects a named button to a member function, run when the touch ends on it. A null panel, an
// absent child or a child that is not a widget leaves nothing connected, so callers need not
// check. The click, if wanted, starts before the handler runs.
void MainMenuLayer::attachButton(engine::Node* panel, const char* name,
                                 void (MainMenuLayer::*handler)(), bool clickSound) {
    auto* button = panel ? panel->getChildByName<engine::Widget>(name) : nullptr;
    if (!button) {
        return;
    }
    button->addTouchEventListener(
        [this, handler, clickSound](engine::Widget*, engine::Widget::TouchEventType type) {
            if (type != engine::Widget::TouchEventType::Ended) {
                return;
            }
            if (clickSound) {
                playClick();
            }
            (this->*handler)();
        });
}

// Must run after m_layout is laid out. It looks up the panels' nodes, fills in the first values
// and connects the buttons; the stars are written only here, while credits change later through
// onCreditsUpdated.
void MainMenuLayer::createPanels() {
    engine::Node* topLeft = m_layout->getChildByName("topLeftPanel");
    attachButton(topLeft, "settingsButton", &MainMenuLayer::settingsButtonPressed, true);
    attachButton(topLeft, "leaderboardButton", &MainMenuLayer::leaderboardButtonPressed, true);
    attachButton(topLeft, "rateButton", &MainMenuLayer::rateButtonPressed, false);

    engine::Node* bottomLeft = m_layout->getChildByName("bottomLeftPanel");
    engine::Node* stars = bottomLeft ? bottomLeft->getChildByName("starsImage") : nullptr;
    if (stars) {
        m_starsLabel = stars->getChildByName<engine::Text>("value");
        if (m_starsLabel) {
            m_starsLabel->setString(
                TextUtils::formatWithCommas(m_playerProgress->getCurrentStars(), -1));
            fitInto(m_starsLabel, stars, "starValueRect");
        }
        if (auto* caption = stars->getChildByName<engine::Text>("starsText")) {
            caption->setString(LocalizationHandler::getLocalizedValue("TEXT_STARS"));
        }
    }
    engine::Node* credits = bottomLeft ? bottomLeft->getChildByName("creditImage") : nullptr;
    if (credits) {
        m_creditsLabel = credits->getChildByName<engine::Text>("value");
        // The size is stored before showCredits, which fits the number into it, and is used again
        // for each later count-up.
        if (engine::Node* bounds = credits->getChildByName("creditValueBounds")) {
            m_creditValueBounds = bounds->getBoundingBox().size;
        }
        // Kept for onShowCoinsAnimation, which reports its place as the target of flying coins.
        m_coinsIconPlaceholder = credits->getChildByName("coinsIconPlaceholder");
        showCredits(m_playerProgress->getCurrentCredits());
    }
    engine::Node* gems = bottomLeft ? bottomLeft->getChildByName("gemsImage") : nullptr;
    if (gems) {
        m_gemsLabel = gems->getChildByName<engine::Text>("value");
        if (m_gemsLabel) {
            m_gemsLabel->setString("0");
            fitInto(m_gemsLabel, gems, "gemsValueBounds");
        }
    }

    attachButton(bottomLeft, "freeCoinsButton", &MainMenuLayer::freeCoinsButtonPressed, true);
    engine::Node* bottomRight = m_layout->getChildByName("bottomRightPanel");
    m_spinNowButton = bottomRight ? bottomRight->getChildByName("spinNowButton") : nullptr;
    if (auto* spinNow = dynamic_cast<engine::Widget*>(m_spinNowButton)) {
        // The handler plays the click itself: a press while the wheel waits does nothing.
        spinNow->addTouchEventListener(
            [this](engine::Widget*, engine::Widget::TouchEventType type) {
                if (type == engine::Widget::TouchEventType::Ended) {
                    spinNowButtonPressed();
                }
            });
        // The two children stand for the two states of the button. They stay null if the button is
        // absent or not a widget, and the poll checks each of them before use.
        m_spinNowReady = spinNow->getChildByName("readyNode");
        m_spinNowTimer = spinNow->getChildByName("timerNode");
        if (m_spinNowTimer) {
            m_spinNowTimerText = m_spinNowTimer->getChildByName<engine::Text>("timerTxt");
        }
    }
    attachButton(bottomLeft, "buyCreditsButton", &MainMenuLayer::buyCreditsButtonPressed, true);
    if (engine::Node* buy = bottomLeft ? bottomLeft->getChildByName("buyCreditsButton") : nullptr) {
        if (auto* line1 = buy->getChildByName<engine::Text>("buyCreditsLabel1")) {
            line1->setString(LocalizationHandler::getLocalizedValue("TEXT_BUY"));
        }
        if (auto* line2 = buy->getChildByName<engine::Text>("buyCreditsLabel2")) {
            line2->setString(LocalizationHandler::getLocalizedValue("TEXT_CREDITS"));
        }
    }
    // A handler was connected above, but the button is hidden, disabled and closed to touches, so
    // a tap does not reach it.
    if (auto* freeCoins =
            bottomLeft ? bottomLeft->getChildByName<engine::Widget>("freeCoinsButton") : nullptr) {
        freeCoins->setVisible(false);
        freeCoins->setEnabled(false);
        freeCoins->setTouchEnabled(false);
    }
    if (gems) {
        gems->setVisible(false);
    }
    // Shows the ready or countdown state at once instead of after the first tick. It has to follow
    // the lookups above, as it works on the nodes they found.
    checkAndUpdateSpinNowButton(0.0f);
}

// Sets the amount at once, without counting; later changes go through the animator in
// onCreditsUpdated.
void MainMenuLayer::showCredits(long long credits) {
    if (!m_creditsLabel) {
        return;
    }
    m_creditsLabel->setString(TextUtils::formatWithCommas(credits, -1));
    CommonModuleUtils::autofitString(m_creditsLabel, m_creditValueBounds, 0);
}

// Asks the wheel handler how long is left and shows the matching child of the button. The elapsed
// time passed in is ignored, so the method can be called at any moment, not only from the
// schedule.
void MainMenuLayer::checkAndUpdateSpinNowButton(float) {
    BonusGameWheelSpinHandler* wheel = BonusGameWheelSpinHandler::getInstance();
    const double left = wheel->getBonusWheelTimeLeftToShow();
    if (left <= 0) {
        // The poll ends once the ready node is already showing. When a countdown runs out, one
        // tick swaps the nodes and the next one cancels the schedule; spinNowButtonPressed starts
        // it again.
        if (m_spinNowReady && !m_spinNowReady->isVisible()) {
            unschedule(SPIN_NOW_KEY);
        }
        if (m_spinNowReady) {
            m_spinNowReady->setVisible(true);
        }
        if (m_spinNowTimer) {
            m_spinNowTimer->setVisible(false);
        }
        return;
    }
    if (m_spinNowTimerText) {
        m_spinNowTimerText->setString(wheel->getWheelTimerString());
    }
    // The nodes are swapped only when the timer is still hidden; on later ticks just the text
    // changes. The text is set first, so the timer does not appear with an old value.
    if (m_spinNowTimer && !m_spinNowTimer->isVisible()) {
        if (m_spinNowReady) {
            m_spinNowReady->setVisible(false);
        }
        m_spinNowTimer->setVisible(true);
    }
}

// Hands the level and the player's stars to the catalogue and acts on its three answers: play the
// unlock animation, start the download display, or enter the level. An ignored press returns
// before the click, so it stays silent.
void MainMenuLayer::levelButtonPressed(LevelButton& button) {
    const int level = button.getLevelIndex();
    // A start under way (or a level already current) takes no second press.
    if (m_levelStarting || level == m_playerProgress->getCurrentLevel()) {
        return;
    }
    playClick();
    // Counted reference held by the callbacks: the row may be rebuilt during a download, and the
    // button must still exist when they run.
    engine::RefPtr<LevelButton> pressed(&button);
    // The catalogue keeps the ready callback while a download runs; the menu may be gone
    // by then.
    std::weak_ptr<bool> alive = m_alive;
    // The life token is tested first, because the other conditions read members of the layer.
    // selectLevel comes last and is called only when everything else allows the start; if it
    // refuses, the menu stays usable. Touches are blocked before the scene event is posted, so no
    // other tap gets in between.
    LevelConfigHandler::openAndStartLevel(
        level, m_playerProgress->getCurrentStars(),
        [pressed](int, bool) { pressed->unlockLevelButtonAnimation(); },
        [pressed](int, bool needed) {
            if (needed) {
                pressed->downloadLevelButton();
            }
        },
        [this, alive](int chosen, bool ready, bool afterDownload) {
            // A level that has just been downloaded waits for another tap.
            if (alive.expired() || !ready || afterDownload || m_levelStarting ||
                !m_sources.selectLevel || !m_sources.selectLevel(chosen)) {
                return;
            }
            m_levelStarting = true;
            blockTouches();
            getEventDispatcher().dispatchCustomEvent(events::OPEN_INGAME_SCENE);
        });
}

// Covers the layer with a node high in z-order whose listener accepts each touch without looking
// at its position and swallows it, so nothing beneath reacts. A second call finds the blocker and
// adds no other.
void MainMenuLayer::blockTouches() {
    if (m_touchBlocker) {
        return;
    }
    m_touchBlocker = engine::Node::create();
    m_touchBlocker->setContentSize(engine::Director::getInstance()->getVisibleSize());
    engine::TouchListener swallowAll;
    swallowAll.swallowTouches = true;
    swallowAll.onTouchBegan = [](engine::Touch&, engine::EventTouch&) { return true; };
    getEventDispatcher().addTouchListener(swallowAll, *m_touchBlocker);
    addChild(m_touchBlocker, 1000);
}

void MainMenuLayer::settingsButtonPressed() {
    getEventDispatcher().dispatchCustomEvent(events::OPEN_SETTINGS_POPUP);
}

void MainMenuLayer::leaderboardButtonPressed() {
    getEventDispatcher().dispatchCustomEvent(events::OPEN_LEADERBOARD_POPUP,
                                             engine::payloadFromValue(100));
}

void MainMenuLayer::rateButtonPressed() {
    RateModule::getInstance()->rateButtonClicked();
}

void MainMenuLayer::freeCoinsButtonPressed() {
    getEventDispatcher().dispatchCustomEvent(events::OPEN_FREE_COINS_POPUP);
}

void MainMenuLayer::buyCreditsButtonPressed() {
    getEventDispatcher().dispatchCustomEvent(events::OPEN_PURCHASE_SHOP);
}

// Asks the handler for the time left instead of trusting which node is visible, as the display can
// be up to a second behind.
void MainMenuLayer::spinNowButtonPressed() {
    if (BonusGameWheelSpinHandler::getInstance()->getBonusWheelTimeLeftToShow() > 0) {
        return;
    }
    playClick();
    // The button node itself travels with the event, so a listener can work from its place on the
    // screen.
    getEventDispatcher().dispatchCustomEvent(events::START_HOME_WHEEL_SPIN, m_spinNowButton);
    // The poll may have cancelled itself while the wheel was ready, so it is started again to pick
    // up the next countdown.
    schedule([this](float dt) { checkAndUpdateSpinNowButton(dt); }, 1.0f, SPIN_NOW_KEY);
}

// The event carries only an optional flag for the ticking sound, and no data means silence. The
// amount is read from the player's progress, so the label heads for the current credits whatever
// the sender had in mind.
void MainMenuLayer::onCreditsUpdated(engine::EventCustom& event) {
    const auto* tickSound = static_cast<const bool*>(event.getUserData());
    if (!m_creditsLabel || !m_creditsAnimator) {
        return;
    }
    m_creditsAnimator->animateLabelToNumber(m_creditsLabel, m_creditValueBounds,
                                            m_playerProgress->getCurrentCredits(),
                                            CREDITS_COUNT_UP_SECONDS, tickSound && *tickSound);
}

// Answers a question rather than reporting a change: the sender passes its request and the target
// point is written into it. The icon's position is relative to its parent, so the parent converts
// it to world coordinates. If the icon is absent, the request is left untouched.
void MainMenuLayer::onShowCoinsAnimation(engine::EventCustom& event) {
    auto* request = static_cast<CoinAnimationRequest*>(event.getUserData());
    if (!request || !m_coinsIconPlaceholder || !m_coinsIconPlaceholder->getParent()) {
        return;
    }
    request->endPoint = m_coinsIconPlaceholder->getParent()->convertToWorldSpace(
        m_coinsIconPlaceholder->getPosition());
}

void MainMenuLayer::onAppComesForeground() {
    reloadLevelButtons();
}

// Other keys are left alone and travel on to further listeners; Back is consumed here.
void MainMenuLayer::onKeyReleased(engine::KeyCode keyCode, engine::EventKeyboard& event) {
    if (keyCode != engine::KeyCode::Back) {
        return;
    }
    playClick();
    // Every press is posted: the composition root ignores one while a placement runs or once
    // the exit is under way, so a press ignored during an ad does not leave the menu unable
    // to end the game.
    getEventDispatcher().dispatchCustomEvent(events::BACKBUTTON_PRESSED_EVENT);
    ++m_backKeyCount;
    event.stopPropagation();
}
