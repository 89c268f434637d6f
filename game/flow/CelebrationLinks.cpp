/*
 * Puts a win celebration on the popup layer and holds the chain until it has played. The callback
 * given to the animation keeps the link alive and hands over at the end; when nothing can be shown
 * the link hands over itself, so the chain does not stall. The choice of tier is left to
 * chooseBigWinCelebration(), fed with the level's thresholds.
 */
#include "game/flow/CelebrationLinks.h"

#include <climits>
#include <limits>

#include "game/app/ViewManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/hud/BigWinAnimation.h"
#include "game/hud/BigWinTier.h"
#include "game/hud/FiveOfAKindAnimation.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/outcome/GameOutcomeStorage.h"

namespace {

// Values outside the range of int stop at its ends: with a 32-bit int, 3,000,000,000 becomes
// 2,147,483,647.
int clampToInt(long long value) {
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

// Shows the celebration on the popup layer; false when there is none to show it on.
bool show(const engine::RefPtr<engine::Node>& celebration) {
    return celebration && ViewManager::showPopup(celebration);
}

}  // namespace

// Without a BigWin entry it returns false and leaves threshold as the caller set it.
bool bigWinThreshold(const LevelAssetsManager& levelAssets, int level, float& threshold) {
    for (const auto& [type, value] : levelAssets.getLevelAssetsData(level).bigWinData) {
        if (type == BigWinType::BigWin) {
            threshold = value;
            return true;
        }
    }
    return false;
}

void BigWinLink::process() {
    BigWinThresholds thresholds;
    const float never = std::numeric_limits<float>::infinity();
    // Infinity marks a tier the level does not list, as no finite win per bet exceeds it; the loop
    // below overwrites the tiers that are listed.
    thresholds.big = thresholds.mega = thresholds.top = never;
    const auto& data =
        m_levelAssets.getLevelAssetsData(m_playerProgress.getCurrentLevel()).bigWinData;
    for (const auto& [type, value] : data) {
        switch (type) {
            case BigWinType::BigWin:
                thresholds.big = value;
                break;
            case BigWinType::MegaWin:
                thresholds.mega = value;
                break;
            case BigWinType::TovaluneWin:
                thresholds.top = value;
                break;
        }
    }
    const BigWinCelebration choice = chooseBigWinCelebration(
        thresholds, m_outcomeStorage.getTotalWinPerBet(), m_outcomeStorage.getCurrentBet());
    const int win = clampToInt(m_outcomeStorage.getCurrentSpinWinCredits());
    auto link = self();
    auto done = [link] { link->processSuccessor(); };
    engine::RefPtr<engine::Node> celebration;
    switch (choice.tier) {
        case BigWinCelebration::Tier::None:
            processSuccessor();
            return;
        case BigWinCelebration::Tier::Big:
            celebration = BigWinAnimation::create(win, done, true);
            break;
        case BigWinCelebration::Tier::Mega:
            celebration =
                MegaWinAnimation::create(win, choice.bigAmount, choice.megaAmount, done, true);
            break;
        case BigWinCelebration::Tier::Top:
            celebration = TovaluneWinAnimation::create(win, choice.bigAmount, choice.megaAmount,
                                                       choice.topAmount, done, true);
            break;
    }
    // A celebration that was not created or found no layer will not call done, so the hand-over
    // happens here.
    if (!show(celebration)) {
        processSuccessor();
    }
}

void FiveOfAKindLink::process() {
    auto link = self();
    if (!show(FiveOfAKindAnimation::create([link] { link->processSuccessor(); }, true))) {
        processSuccessor();
    }
}
