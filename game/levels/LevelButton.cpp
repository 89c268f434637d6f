/*
 * Shows one level as a picture and adds to it by state: a lock overlay when the player has too few
 * stars, a download badge when the level is unlocked but its bundle is needed, otherwise nothing.
 * Pressing the badge hands the download to LevelConfigHandler, and the result comes back as a
 * custom event, not a return value. That event is matched by level number and either strips the
 * badge and listeners or restores the badge for another try. The listeners are registered together
 * with the badge and must be there before a download starts.
 */
#include "game/levels/LevelButton.h"

#include <cstdio>

#include "engine/files/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/sprites/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/value/Value.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/AnalyticsHandler.h"
#include "game/sound/SoundsHandler.h"

engine::RefPtr<LevelButton> LevelButton::create(int levelId, const std::string& picturePath,
                                                const std::string& gfxPath,
                                                const PlayerProgressManager& playerProgress,
                                                const std::string& fallbackPicturePath) {
    return engine::createInitialized<LevelButton>(levelId, picturePath, gfxPath, playerProgress,
                                                  fallbackPicturePath);
}

namespace {

// Loaded now so that a missing or undecodable picture is known before the button is shown.
bool loadPicture(int levelId, const std::string& path, const char* which) {
    std::string error;
    if (!path.empty() && engine::TextureCache::getInstance().addImage(path, &error)) {
        return true;
    }
    // An empty path also ends here without being tried; the error text is then empty and the
    // message stops after the path. The word in `which` goes before "button picture", as in
    // "packaged button picture".
    std::fprintf(stderr, "[levels] level %d: %sbutton picture \"%s\" cannot be loaded%s%s\n",
                 levelId, which, path.c_str(), error.empty() ? "" : ": ", error.c_str());
    return false;
}

}  // namespace

bool LevelButton::init(int levelId, const std::string& picturePath, const std::string& gfxPath,
                       const PlayerProgressManager& playerProgress,
                       const std::string& fallbackPicturePath) {
    if (!engine::ImageView::init()) {
        return false;
    }
    // A level without any picture is left out of the row rather than drawn as an empty,
    // pressable rectangle; a damaged download gives way to the packaged picture.
    std::string picture = picturePath;
    if (!loadPicture(levelId, picture, "")) {
        // Only a picture at the level's own download path is discarded. One that came from any
        // other path is left on disk.
        if (picturePath == LevelConfigHandler::getLevelButtonGraphicsPath(levelId)) {
            std::string error;
            if (LevelConfigHandler::discardLevelButtonImage(levelId, &error)) {
                std::fprintf(stderr, "[levels] level %d: \"%s\" removed; it is downloaded again\n",
                             levelId, picturePath.c_str());
            } else {
                std::fprintf(stderr, "[levels] level %d: %s\n", levelId, error.c_str());
            }
        }
        // A fallback equal to the first path has just failed, so it is not tried again. Returning
        // here leaves the members at their defaults.
        if (fallbackPicturePath.empty() || fallbackPicturePath == picturePath ||
            !loadPicture(levelId, fallbackPicturePath, "packaged ")) {
            return false;
        }
        std::fprintf(stderr, "[levels] level %d: showing the packaged button picture \"%s\"\n",
                     levelId, fallbackPicturePath.c_str());
        picture = fallbackPicturePath;
    }
    // initializeFullUI reads all four of these members, so they are set before it. The picture is
    // also loaded first, because the badge is centred on this widget's content width.
    m_levelId = levelId;
    m_picturePath = picture;
    m_gfxPath = gfxPath;
    m_playerProgress = &playerProgress;
    loadTexture(picture);
    initializeFullUI();
    return true;
}

LevelButton::~LevelButton() {
    // The listeners capture a bare `this`, so they must not stay registered after the button is
    // destroyed.
    removeDownloadObserver();
}

void LevelButton::initializeFullUI() {
    const bool unlocked =
        LevelConfigHandler::isLevelUnlocked(m_levelId, m_playerProgress->getCurrentStars());
    // A locked level gets no badge even when its bundle is missing, so badge and lock never appear
    // together.
    if (unlocked && LevelConfigHandler::isLevelBundleDownloadNeeded(m_levelId)) {
        // The constant starts with a slash, so m_gfxPath must not end with one: "gfx/HD" gives
        // "gfx/HD/levelButton/download_badge.png".
        engine::RefPtr<engine::Button> badge = engine::Button::create(m_gfxPath + DOWNLOAD_BADGE);
        badge->setPosition(getContentSize().width / 2, BADGE_Y);
        badge->addTouchEventListener(
            [this](engine::Widget* sender, engine::Widget::TouchEventType type) {
                downloadButtonPressed(sender, type);
            });
        addChild(badge, BADGE_Z_ORDER);
        // A plain pointer is enough while the badge is a child of this button; removeDownloadBadge
        // clears it when the badge is taken out.
        m_downloadBadge = badge.get();
        addDownloadObserver();
    }
    if (!unlocked) {
        engine::RefPtr<engine::Node> overlay = engine::LayoutLoader::createNode(LOCKED_LAYOUT);
        if (auto* picture = overlay->getChildByName<engine::Sprite>("levelButton")) {
            picture->setTexture(m_picturePath);
        }
        if (auto* text = overlay->getChildByPath<engine::Text>("TxtBase/DescriptionText")) {
            // The number is the star requirement: a level that needs 15 reads "Unlock at Level
            // 15".
            text->setString("Unlock at Level " +
                            std::to_string(LevelConfigHandler::getUnlockStarsRequired(m_levelId)));
        }
        addChild(overlay);
        m_lockedOverlay = overlay.get();
    }
    setTouchEnabled(true);
}

void LevelButton::downloadButtonPressed(engine::Widget*, engine::Widget::TouchEventType type) {
    // One press sends several touch events; acting on the final one alone gives one sound and one
    // download per press.
    if (type != engine::Widget::TouchEventType::Ended) {
        return;
    }
    SoundsHandler::getInstance().playButtonClickSfx();
    downloadLevelButton();
}

void LevelButton::downloadLevelButton() {
    // Touch stays off until onLevelBundleDownload turns it on again, which blocks a second start
    // in the meantime. All visual changes come before the request, so a result delivered during
    // that call is not overwritten by them.
    setTouchEnabled(false);
    if (m_downloadBadge) {
        m_downloadBadge->setVisible(false);
    }
    startProgressAnimation();
    LevelConfigHandler::downloadLevelBundle(m_levelId);
}

void LevelButton::startProgressAnimation() {
    setColor(PROGRESS_TINT);
}

void LevelButton::stopProgressAnimation() {
    // White is the neutral tint and brings back the picture's own colours.
    setColor(engine::Color3B{255, 255, 255});
}

void LevelButton::addDownloadObserver() {
    engine::EventDispatcher& events = getEventDispatcher();
    // An id of 0 means "not registered", so repeated calls do not add a second listener that would
    // handle each event twice.
    if (m_downloadListener == 0) {
        m_downloadListener = events.addCustomEventListener(
            events::LEVEL_BUNDLE_DOWNLOAD_EVENT,
            [this](engine::EventCustom& event) { onLevelBundleDownload(event); }, 1);
    }
    if (m_retryListener == 0) {
        m_retryListener = events.addCustomEventListener(
            events::LEVEL_BUNDLE_RETRY_DOWNLOAD_EVENT,
            [this](engine::EventCustom& event) { onRetryLevelBundleDownload(event); }, 1);
    }
}

void LevelButton::removeDownloadObserver() {
    engine::EventDispatcher& events = getEventDispatcher();
    // The loop goes over pointers to the ids so that it can reset the members themselves. That
    // makes a second removal harmless and lets addDownloadObserver register again.
    for (engine::ListenerId* id : {&m_downloadListener, &m_retryListener}) {
        if (*id != 0) {
            events.removeEventListener(*id);
            *id = 0;
        }
    }
}

void LevelButton::removeDownloadBadge() {
    if (m_downloadBadge) {
        m_downloadBadge->removeFromParentAndCleanup(true);
        m_downloadBadge = nullptr;
    }
}

// Each listening button receives every level's result, so one without a payload, without either
// key or for another level is ignored: the button of level 8 does nothing when level 7 finishes.
void LevelButton::onLevelBundleDownload(engine::EventCustom& event) {
    const auto* payload = static_cast<const engine::ValueMap*>(event.getUserData());
    if (!payload) {
        return;
    }
    const auto level = payload->find("level");
    const auto success = payload->find("success");
    if (level == payload->end() || success == payload->end() ||
        level->second.asInt() != m_levelId) {
        return;
    }
    // Code that runs on the failure event may drop this button from its row; the extra reference
    // keeps it valid until the last line here.
    engine::RefPtr<LevelButton> keepAlive(this);
    stopProgressAnimation();
    // After a success there is nothing left to wait for, so the listeners go along with the badge.
    // After a failure they stay, because the retry event has to reach this button.
    if (success->second.asBool()) {
        removeDownloadObserver();
        removeDownloadBadge();
    } else {
        AnalyticsHandler::postErrorEvent({{"category", "error"},
                                          {"severity", "warning"},
                                          {"message", "Level Download Failure"}});
        if (m_downloadBadge) {
            m_downloadBadge->setVisible(true);
        }
        getEventDispatcher().dispatchCustomEvent(events::OPEN_DOWNLOAD_FAILURE_POPUP,
                                                 engine::payloadFromValue(m_levelId));
    }
    setTouchEnabled(true);
}

void LevelButton::onRetryLevelBundleDownload(engine::EventCustom& event) {
    // A retry carries just the level number, and the button with that number starts over as if its
    // badge had been pressed, but without the click sound.
    if (engine::payloadToValue(event.getUserData()) == m_levelId) {
        downloadLevelButton();
    }
}

void LevelButton::unlockLevelButtonAnimation() {
    // Presses during a running animation are ignored, so it is not restarted halfway.
    if (m_lockedAnimationPlaying) {
        return;
    }
    // The timeline is created and attached on the first press and reused afterwards. If it cannot
    // be created, the playing flag is still false and the next press tries again.
    if (!m_lockedTimeline) {
        m_lockedTimeline = engine::LayoutLoader::createTimeline(LOCKED_LAYOUT);
        if (!m_lockedTimeline) {
            return;
        }
        runAction(m_lockedTimeline);
    }
    m_lockedAnimationPlaying = true;
    m_lockedTimeline->gotoFrameAndPlay(0, false);
    m_lockedTimeline->setLastFrameCallFunc([this] {
        m_lockedTimeline->clearLastFrameCallFunc();
        m_lockedAnimationPlaying = false;
        // The level is still locked: its lock comes back for the next press.
        m_lockedTimeline->gotoFrameAndPause(0);
    });
}
