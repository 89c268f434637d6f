/*
 * Holds the chain while a level-up is celebrated and may send the player on to a machine the new
 * stars have unlocked. process() compares the stars before and after the spin and shows the
 * celebration, whose callbacks lead either straight to finish() or through play() and
 * levelReady(), which reports the chosen level first. finish() clears the stored reward and starts
 * the next link at most once, and does nothing when the popup layer is no longer running.
 */
#include "game/flow/LevelUpLink.h"

#include <climits>
#include <cstdio>

#include "engine/files/FileUtils.h"
#include "engine/scene/Node.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/hud/LevelUpAnimation.h"
#include "game/levels/BundleManager.h"
#include "game/levels/LevelConfigHandler.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/popup/NormalPopup.h"
#include "game/slot/GameModeManager.h"

namespace {

// Clamps instead of wrapping: with a 32-bit int, 3,000,000,000 becomes 2,147,483,647 and not a
// negative amount.
int narrowed(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

}  // namespace

LevelUpLink::LevelUpLink(PlayerProgressManager& playerProgress, BundleManager& bundles,
                         const GameModeManager& gameModes, int starsBeforeSpin,
                         std::function<void()> onCollect, std::function<void(int)> onLevelChosen)
    : m_playerProgress(playerProgress),
      m_bundles(bundles),
      m_gameModes(gameModes),
      m_starsBeforeSpin(starsBeforeSpin),
      m_onCollect(std::move(onCollect)),
      m_onLevelChosen(std::move(onLevelChosen)) {}

LevelUpLink::~LevelUpLink() {
    // Dropped before its end (the scene left mid-celebration, the game quit while a machine
    // was downloading): the coins were paid when the stars went up; only the showing is lost.
    if (!m_finished) {
        // Skipped after finish(), because the stored reward may by then belong to a later spin.
        m_playerProgress.resetLevelUpReward();
    }
    if (m_loadingLayer) {
        m_loadingLayer->removeFromParent();
    }
}

// Returns the highest-numbered level that is locked at the first star count and unlocked at the
// second, or -1. If levels 3 and 4 both open between the two counts, the later match overwrites
// the earlier one and 4 is returned. A match on level 0 alone also gives -1.
int LevelUpLink::findNewlyUnlockedLevel(int before, int after) {
    if (after < 1) {
        return -1;
    }
    int found = -1;
    const int count = LevelConfigHandler::getTotalLevelCount();
    for (int level = 0; level < count; ++level) {
        if (!LevelConfigHandler::isLevelUnlocked(level, before) &&
            LevelConfigHandler::isLevelUnlocked(level, after)) {
            found = level;
        }
    }
    return found >= 1 ? found : -1;
}

void LevelUpLink::process() {
    m_popupLayer = ViewManager::getPopupLayer();
    const int stars = m_playerProgress.getCurrentStars();
    const int newLevel = findNewlyUnlockedLevel(m_starsBeforeSpin, stars);
    std::string imagePath;
    // The path stays empty when no level was unlocked or its image file does not exist. An empty
    // path also rules out the jump below, and being tested first it keeps -1 from reaching
    // isComingSoonEnabled().
    if (newLevel >= 0) {
        const std::string path = m_bundles.getLevelButtonImagePath(newLevel);
        if (engine::FileUtils::getInstance().isFileExist(path)) {
            imagePath = path;
        }
    }
    const auto [credits, maxBet] = m_playerProgress.getLevelUpReward();
    // A machine announced as coming soon has nothing to download yet: it is shown, not offered.
    const bool mayJump = !imagePath.empty() &&
                         m_gameModes.getCurrentGameMode() == GameMode::Default &&
                         !m_gameModes.isThereAnyPendingTransitions() &&
                         !LevelConfigHandler::isComingSoonEnabled(newLevel);

    auto link = std::static_pointer_cast<LevelUpLink>(self());
    auto celebration = LevelUpAnimation::create(
        stars, narrowed(credits), narrowed(maxBet), imagePath, mayJump, nullptr,
        [link] {
            if (link->m_onCollect) {
                link->m_onCollect();
            }
        },
        [link, newLevel, stars] { link->play(newLevel, stars); }, [link] { link->finish(); }, true);
    if (!celebration || m_popupLayer == nullptr || !ViewManager::showPopup(celebration)) {
        std::fprintf(stderr, "[levelup] the level-up celebration cannot be shown; going on\n");
        if (m_onCollect) {
            m_onCollect();
        }
        finish();
    }
}

void LevelUpLink::play(int level, int stars) {
    auto link = std::static_pointer_cast<LevelUpLink>(self());
    LevelConfigHandler::openAndStartLevel(
        level, stars,
        // Just unlocked, so never locked; should the catalogue say otherwise, the player stays.
        [link](int, bool) { link->finish(); },
        [link](int, bool downloadNeeded) {
            // The scene test also guards the addChild() below, which needs a popup layer that is
            // still there.
            if (!downloadNeeded || link->sceneGone()) {
                return;
            }
            auto loading = CommonModuleUtils::getLoadingLayer();
            if (loading) {
                link->m_popupLayer->addChild(loading);
                link->m_loadingLayer = loading;
            }
        },
        [link](int ready, bool success, bool) { link->levelReady(ready, success); });
}

void LevelUpLink::levelReady(int level, bool success) {
    // Taken down before any early return, so success, failure and a scene already left all lose
    // it. The reset keeps the destructor from removing it again.
    if (m_loadingLayer) {
        m_loadingLayer->removeFromParent();
        m_loadingLayer.reset();
    }
    if (sceneGone()) {
        // The player left the machine meanwhile; the choice has nobody to go to.
        return;
    }
    // The level is reported before finish() starts the successor, so later links can already act
    // on the choice. After a failed download no level is reported and the chain still goes on.
    if (success) {
        if (m_onLevelChosen) {
            m_onLevelChosen(level);
        }
    } else if (auto popup = NormalPopup::createSingleButtonPopup(
                   "Download Failed!", "Error Downloading Level. Check your Internet Connectivity",
                   "OK", true)) {
        ViewManager::showPopup(popup);
    }
    finish();
}

bool LevelUpLink::sceneGone() const {
    return m_popupLayer == nullptr || !m_popupLayer->isRunning();
}

void LevelUpLink::finish() {
    // Several callbacks can end here; the flag, set before the hand-over, keeps a repeated call
    // from starting the successor twice.
    if (m_finished || sceneGone()) {
        return;
    }
    m_finished = true;
    // Cleared before the hand-over: what follows may already start the next spin, whose own
    // level-up must stay.
    m_playerProgress.resetLevelUpReward();
    processSuccessor();
}
