/*
 * Plays the game unattended by tapping its real buttons, and prints a line for each paid spin and
 * a summary. The owner attaches each in-level scene and calls afterFrame() once per frame; that
 * call decides whether to wait, answer a popup or press spin. The scene reports back through the
 * spin and bonus observers, which update the totals and the open spin. Both sides share the frame
 * counter, the pending press and the frame of last progress, from which a stalled game is
 * recognised. finish() closes the last spin and writes the summary.
 */
#include "game/app/AutoplayDriver.h"

#include <cstdio>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Widget.h"
#include "game/app/GameLoop.h"
#include "game/app/ViewManager.h"
#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/bonus/screens/MagiLairBonusGame.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/hud/HudLayer.h"
#include "game/hud/LevelUpAnimation.h"
#include "game/popup/HiddenSelection.h"
#include "game/slot/GameModeManager.h"

namespace {

// The widget, when it is on screen and would take a touch.
engine::Node* touchable(engine::Node* node) {
    if (node == nullptr || !node->isRunning()) {
        return nullptr;
    }
    // A node may be visible itself and still be hidden by an ancestor, so the whole chain up to
    // the root is checked.
    for (engine::Node* at = node; at != nullptr; at = at->getParent()) {
        if (!at->isVisible()) {
            return nullptr;
        }
    }
    if (auto* widget = dynamic_cast<engine::Widget*>(node); widget && !widget->isEnabled()) {
        return nullptr;
    }
    return node;
}

// Touches a point of `node` (its own coordinates) through the director, as the mouse does.
void tapNodeAt(engine::Director& director, const engine::Node& node, const engine::Vec2& local) {
    // The director takes touches in frame coordinates, so the point goes from the node's space to
    // the world and from there to the frame. Began and ended at the same point make a tap.
    const engine::Vec2 at = designToFramePoint(director, node.convertToWorldSpace(local));
    director.handleTouchBegan(0, at);
    director.handleTouchEnded(0, at);
}

}  // namespace

// Finds where to tap on a level-up celebration. `node` and `local` are written only when the
// result is true. The caller has already checked that `popupLayer` is not null.
bool AutoplayDriver::levelUpTap(engine::Node* popupLayer, engine::Node*& node,
                                engine::Vec2& local) const {
    for (const auto& child : popupLayer->getChildren()) {
        auto* celebration = dynamic_cast<LevelUpAnimation*>(child.get());
        if (celebration == nullptr || celebration->getRoot() == nullptr) {
            continue;
        }
        const int state = celebration->getState();
        if (state != LevelUpAnimation::STATE_REWARD_OFFER &&
            state != LevelUpAnimation::STATE_GAME_UNLOCKED &&
            state != LevelUpAnimation::STATE_SHARE_OFFER) {
            return false;  // collecting or leaving: nothing to press
        }
        // The reward is collected with its button; the unlocked machine is passed by with a tap
        // beside it (the player stays in this machine), never on its play button.
        if (state == LevelUpAnimation::STATE_REWARD_OFFER) {
            // If the button cannot be touched at this moment, control falls through to the tap on
            // the blanket below.
            if (engine::Node* collect =
                    touchable(celebration->getRoot()->getDescendantByName("btnCollect"))) {
                node = collect;
                local = engine::Vec2(collect->getContentSize().width * 0.5f,
                                     collect->getContentSize().height * 0.5f);
                return true;
            }
        }
        engine::Node* blanket = touchable(celebration->getRoot()->getDescendantByName("blanket"));
        if (blanket == nullptr) {
            return false;
        }
        node = blanket;
        // A point near a corner, clear of the content in the middle: on a blanket of 1000 by 500
        // it is (50, 475).
        local = engine::Vec2(blanket->getContentSize().width * 0.05f,
                             blanket->getContentSize().height * 0.95f);
        return true;
    }
    return false;
}

// Picks the next object to press in a bonus game, one per call. Null means that no bonus game is
// open, that it is still busy, or that its button cannot be touched yet; the caller simply asks
// again on a later frame.
engine::Node* AutoplayDriver::bonusGameTap(engine::Node* popupLayer) const {
    for (const auto& child : popupLayer->getChildren()) {
        if (auto* cards = dynamic_cast<MagiLairBonusGame*>(child.get())) {
            if (cards->isBusy()) {
                return nullptr;
            }
            // Cards are taken in index order, skipping the flipped ones, so repeated calls work
            // through the board the same way in each run.
            for (int k = 0; k < 12; ++k) {
                MagiLairCardNode* card = cards->getCard(k);
                if (card != nullptr && !card->isFlipped()) {
                    return touchable(cards->getCardButton(k));
                }
            }
        }
        if (auto* objects = dynamic_cast<BonusGamePickAnObject*>(child.get())) {
            return objects->isBusy() ? nullptr : touchable(objects->getObjectButton(1));
        }
    }
    return nullptr;
}

engine::Node* AutoplayDriver::chestToOpen(engine::Node* popupLayer) const {
    for (const auto& child : popupLayer->getChildren()) {
        auto* selection = dynamic_cast<HiddenSelection*>(child.get());
        if (selection == nullptr || selection->isChosen()) {
            continue;
        }
        // The chest that holds the trigger's first offered number, wherever the shuffle put
        // it: a seeded run then gets the same free spins every time.
        const std::vector<int>& offered =
            m_gameModes.getCurrentTriggerTransition().rewardOptions.values;
        const std::vector<int>& values = selection->getValues();
        // With 10 offered first and chests holding 15, 10 and 20, index 1 is chosen. If nothing is
        // offered or nothing matches, the first chest is opened.
        int index = 0;
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            if (!offered.empty() && values[static_cast<std::size_t>(i)] == offered.front()) {
                index = i;
                break;
            }
        }
        return touchable(selection->getChestButton(index));
    }
    return nullptr;
}

AutoplayDriver::AutoplayDriver(engine::Director& director, PlayerProgressManager& playerProgress,
                               const GameModeManager& gameModes, unsigned paidSpins,
                               std::ostream& out)
    : m_director(director),
      m_playerProgress(playerProgress),
      m_gameModes(gameModes),
      m_target(paidSpins),
      m_out(out),
      m_startCredits(playerProgress.getCurrentCredits()) {}

void AutoplayDriver::attach(GameScene& scene) {
    // Free spins count here too, so once any spin has started, attaching the scene of another
    // level leaves the starting credits alone.
    if (m_spinsStarted == 0) {
        // The summary's starting credits are those the spins start from, after whatever the
        // main menu paid first (the daily bonus, the wheel).
        m_startCredits = m_playerProgress.getCurrentCredits();
    }
    m_scene = &scene;
    // Both observers capture `this`, so the driver must outlive their use by the scene.
    scene.setSpinObserver([this](const GameScene::SpinReport& report) { onSpin(report); });
    scene.setBonusObserver([this](long long credits) { onBonusPayout(credits); });
}

// A paid spin closes the one before it and opens a new record; a free spin adds its win to the
// open record. A paid spin of bet 100 and win 50, followed by free spins winning 20 and 30, is
// reported as one spin with win 100. A free spin with no record open counts only in the totals.
void AutoplayDriver::onSpin(const GameScene::SpinReport& report) {
    // The report proves that the press was taken, so the next one is allowed and the stall count
    // starts afresh.
    m_pressPending = false;
    m_lastProgressFrame = m_frame;
    if (report.paid) {
        closeSpin();
        m_open = OpenSpin{++m_paidSpins, report.mode, report.bet, report.win};
        m_totalBet += report.bet;
    } else {
        ++m_freeSpins;
        if (m_open) {
            m_open->win += report.win;
        }
    }
    m_totalWin += report.win;
    // What the spin's start wrote to the player's store (its charge, its win and the round it
    // leaves), for scripts that check what a restart finds.
    const std::string round = m_playerProgress.getRoundState(m_playerProgress.getCurrentLevel());
    // This number counts paid and free spins together, so it can run ahead of the one in the
    // "spin" lines.
    m_out << "stored after spin " << ++m_spinsStarted << ": credits "
          << m_playerProgress.getCurrentCredits() << " round " << (round.empty() ? "-" : round)
          << "\n";
}

void AutoplayDriver::onBonusPayout(long long credits) {
    m_lastProgressFrame = m_frame;
    ++m_bonusGames;
    m_bonusPayouts.push_back(credits);
    if (m_open) {
        m_open->win += credits;
    }
    m_totalWin += credits;
}

// Prints and clears the open spin. Without one it does nothing, which lets afterFrame() call it on
// every frame where a spin is available. Called then, it shows the credits after free spins and
// bonus games have been added.
void AutoplayDriver::closeSpin() {
    if (!m_open) {
        return;
    }
    m_out << "spin " << m_open->number << " mode " << gameModeName(m_open->mode) << " bet "
          << m_open->bet << " win " << m_open->win << " credits "
          << m_playerProgress.getCurrentCredits() << "\n";
    m_out.flush();
    m_open.reset();
}

// Only records the reason and ends the run; finish() prints it at the end of the summary.
void AutoplayDriver::stop(const std::string& reason) {
    m_stopReason = reason;
    m_done = true;
}

// Returns true as long as there is something to press in the popup layer, even while the delay
// still runs. afterFrame() then does nothing else in that frame, so the spin button is not pressed
// under a popup.
bool AutoplayDriver::tapPopupButton() {
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer == nullptr) {
        return false;
    }
    engine::Node* button = touchable(layer->getDescendantByName("Btn_Ok"));
    if (button == nullptr) {
        button = chestToOpen(layer);
    }
    if (button == nullptr) {
        button = bonusGameTap(layer);
    }
    engine::Vec2 point;
    bool atPoint = false;
    if (button == nullptr) {
        atPoint = levelUpTap(layer, button, point);
    }
    if (button == nullptr) {
        // Zero stands for "no button seen". It cannot be mistaken for a real frame, since
        // afterFrame() raises the counter before calling this method.
        m_popupSeenFrame = 0;
        return false;
    }
    if (m_popupSeenFrame == 0) {
        m_popupSeenFrame = m_frame;
    }
    // The delay counts from the first frame with a button. Seen at frame 100 with a delay of 30,
    // it would be pressed at frame 130.
    if (m_frame - m_popupSeenFrame < POPUP_TAP_DELAY_FRAMES) {
        return true;
    }
    // Starting over makes a button that is still there after the tap wait the full delay again
    // before the next one.
    m_popupSeenFrame = 0;
    m_lastProgressFrame = m_frame;
    std::fprintf(stderr, "autoplay: frame %llu: pressing \"%s\"\n",
                 static_cast<unsigned long long>(m_frame), button->getName().c_str());
    if (atPoint) {
        tapNodeAt(m_director, *button, point);
    } else {
        tapNode(m_director, *button);
    }
    return true;
}

// To be called once per frame; false means the run is over and stays so. The order matters: first
// the scene must be there, then popups are answered, and only then is the spin button considered.
bool AutoplayDriver::afterFrame() {
    ++m_frame;
    if (m_done) {
        return false;
    }
    if (!m_scene || m_scene->getScene() == nullptr ||
        m_director.getRunningScene() != m_scene.get()) {
        // Between scenes (a level change): wait for the next one to be attached.
        if (m_frame - m_lastProgressFrame > STALL_FRAMES) {
            // Waiting has a limit too, so a level change that never completes ends the run.
            stop("the in-level scene went away");
        }
        return !m_done;
    }
    if (m_target == 0) {
        // The player plays: report each spin once its presentation is over.
        if (m_scene->isSpinAvailable()) {
            closeSpin();
        }
        return true;
    }
    if (tapPopupButton()) {
        return true;
    }
    if (m_scene->isSpinAvailable() && !m_pressPending) {
        closeSpin();
        // Checked only once a spin is available again, so the free spins and bonus games of the
        // last paid spin are played out and counted before the run ends.
        if (m_paidSpins >= m_target) {
            m_done = true;
            return false;
        }
        engine::Node* spinButton =
            touchable(m_scene->getHudLayer()->getDescendantByName("btnSpin"));
        if (spinButton != nullptr) {
            // Read before the tap, because the tap may charge the bet and the comparison would
            // then see the reduced credits.
            const bool affordable =
                m_playerProgress.getCurrentCredits() >= m_playerProgress.getPlayerCurrentBet();
            // Set before the tap, since onSpin() may run inside it and clear the flag; setting it
            // afterwards would leave a press pending that was already answered.
            m_pressPending = true;
            m_lastProgressFrame = m_frame;
            tapNode(m_director, *spinButton);
            if (!affordable) {
                // The game refused the press (and offered coins); nothing more to play.
                m_pressPending = false;
                stop("not enough credits for the bet");
                return false;
            }
        }
    } else if (m_pressPending && m_scene->isSpinAvailable() &&
               m_frame - m_lastProgressFrame > 120) {
        // A press that started nothing (the button did not take it): try again.
        m_pressPending = false;
    }
    // Spin reports, bonus payouts and the driver's own taps count as progress. Only a game that
    // shows none of them for longer than the limit is given up.
    if (m_frame - m_lastProgressFrame > STALL_FRAMES) {
        stop("the presentation of spin " + std::to_string(m_paidSpins) + " never ended");
        return false;
    }
    return true;
}

// Safe to call more than once, as only the first call prints. The open spin is closed first, so
// its line comes before the summary.
void AutoplayDriver::finish() {
    if (m_finished) {
        return;
    }
    m_finished = true;
    closeSpin();
    m_out << "summary: paid spins " << m_paidSpins << " free spins " << m_freeSpins
          << " bonus games " << m_bonusGames << " bet " << m_totalBet << " win " << m_totalWin
          << " credits " << m_playerProgress.getCurrentCredits() << " (from " << m_startCredits
          << ")";
    if (!m_stopReason.empty()) {
        m_out << " stopped: " << m_stopReason;
    }
    m_out << "\n";
    m_out.flush();
}
