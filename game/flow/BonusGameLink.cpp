/*
 * Turns a won bonus game into credits once, however the round comes to its end. process() fixes
 * the bet and the level and tries the game's screen; without one the round is simulated at once.
 * Both ways meet in onBonusGameFinished(), which books the payout and then hands over, directly
 * after a screen or through a message box after a simulation. m_finished and m_onScreen tell the
 * destructor whether a round was begun on a screen and left unpaid, in which case it books a
 * simulated result itself.
 */
#include "game/flow/BonusGameLink.h"

#include "game/bonus/screens/BonusGamePickAnObject.h"
#include "game/bonus/screens/MagiLairBonusGame.h"

#include <cstdio>
#include <memory>

#include "game/app/TextUtils.h"
#include "game/app/ViewManager.h"
#include "game/bonus/BonusGamePickAnObjectSimulator.h"
#include "game/bonus/BonusGamesManager.h"
#include "game/bonus/MagiLairBonusGameSimulator.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/modulecommon/LocalizationHandler.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/popup/IPopupCallback.h"
#include "game/popup/NormalPopup.h"

namespace {

// The message box's receiver, owned by the box: when the box goes away, closed or not, the
// receiver and with it the waiting chain go too.
class PayoutReceiver : public engine::Ref, public IPopupCallback {
public:
    explicit PayoutReceiver(std::shared_ptr<ILink> link) : m_link(std::move(link)) {}
    void onOkButtonPressed(engine::Node*) override { handOver(); }
    void onCancelButtonPressed(engine::Node*) override { handOver(); }
    void onCloseButtonPressed(engine::Node*) override { handOver(); }

private:
    // The link is moved out before it is used, so a second button call finds an empty pointer and
    // the chain goes on once. The local pointer keeps the link alive while its successor runs.
    void handOver() {
        if (auto link = std::move(m_link)) {
            link->processSuccessor();
        }
    }
    std::shared_ptr<ILink> m_link;
};

}  // namespace

BonusGameLink::~BonusGameLink() {
    // Nothing is owed when the link did not reach a screen or its round is booked already.
    if (!m_onScreen || m_finished) {
        return;
    }
    // The bet and the level are those process() kept, since the player's current ones may have
    // changed by now.
    const int credits = playOut(m_bet, m_level);
    std::fprintf(stderr,
                 "[chain] bonus game \"%s\" left unfinished: played out by its rules, %d coins\n",
                 m_bonusGameName.c_str(), credits);
    PlayerProgressManager::BatchedBackup oneWrite(m_playerProgress);
    m_playerProgress.changeCreditsBy(credits, false, false);
    m_outcomeStorage.setBonusGameResults(credits);
    if (m_onBooked) {
        m_onBooked();
    }
}

void BonusGameLink::process() {
    const int bet = m_playerProgress.getPlayerCurrentBet();
    const int level = m_playerProgress.getCurrentLevel();
    m_bet = bet;
    m_level = level;
    if (m_useScreen && showScreen(bet, level)) {
        return;
    }
    onBonusGameFinished(playOut(bet, level), 0);
}

bool BonusGameLink::showScreen(int bet, int level) {
    engine::Node* layer = ViewManager::getPopupLayer();
    if (layer == nullptr) {
        return false;
    }
    // The callback holds the link until the screen reports, once.
    std::shared_ptr<ILink> link = self();
    auto finished = [link](int credits, int detail) {
        static_cast<BonusGameLink&>(*link).onBonusGameFinished(credits, detail);
    };
    // Set before the screen is built, because onBonusGameFinished() reads it to choose between
    // handing over and the message box. It is cleared again below when no screen came up, so that
    // the simulated round is announced.
    m_onScreen = true;
    if (m_bonusGameName == BonusGamesManager::MAGI_LAIR) {
        // An empty table stands in when the manager has no data, instead of asking it for the
        // level.
        const std::vector<std::vector<int>> data = m_bonusGames.getMagiLairDataSize() != 0
                                                       ? m_bonusGames.getMagiLairData(level)
                                                       : std::vector<std::vector<int>>{};
        if (MagiLairGameScreen::showMagiLairBonusGame(layer, bet, finished, m_levelPath,
                                                      m_resolution, data)) {
            return true;
        }
    } else if (m_bonusGameName == BonusGamesManager::PICK_AN_OBJECT) {
        if (BonusGamePickAnObjectHandler::showBonusGame(layer, bet, finished, m_levelPath,
                                                        m_resolution,
                                                        m_bonusGames.getPickAnObjectData(level))) {
            return true;
        }
    }
    m_onScreen = false;
    return false;
}

int BonusGameLink::playOut(int bet, int level) const {
    if (m_bonusGameName == BonusGamesManager::MAGI_LAIR) {
        const std::vector<std::vector<int>> data = m_bonusGames.getMagiLairDataSize() != 0
                                                       ? m_bonusGames.getMagiLairData(level)
                                                       : std::vector<std::vector<int>>{};
        int win = 0;
        int detail = 0;
        MagiLairGameHandler::simulateMagiGame(bet, win, detail, data);
        return win;
    }
    if (m_bonusGameName == BonusGamesManager::PICK_AN_OBJECT) {
        return BonusGamePickAnObjectSimulator::simulate(bet,
                                                        m_bonusGames.getPickAnObjectData(level));
    }
    std::fprintf(stderr, "[chain] bonus game \"%s\" is not known; it pays nothing\n",
                 m_bonusGameName.c_str());
    return 0;
}

// The flag goes up before the booking, so a repeated report or the destructor cannot pay the round
// again. The second argument, the screen's detail, plays no part.
void BonusGameLink::onBonusGameFinished(int credits, int) {
    if (m_finished) {
        return;
    }
    m_finished = true;
    {
        // The payout and the round's note that it is paid reach the store in one write.
        PlayerProgressManager::BatchedBackup oneWrite(m_playerProgress);
        m_playerProgress.changeCreditsBy(credits, true, true);
        m_outcomeStorage.setBonusGameResults(credits);
        if (m_onBooked) {
            m_onBooked();
        }
    }
    // Outside the scope above, so the observer hears of the payout after the write.
    if (m_onPayout) {
        m_onPayout(credits);
    }
    if (m_onScreen) {
        // The screen has shown the payout already.
        processSuccessor();
        return;
    }
    showPayout(credits);
}

void BonusGameLink::showPayout(int credits) {
    const std::string amount = TextUtils::formatWithCommas(credits, -1);
    const std::string title = LocalizationHandler::getLocalizedValue(PAYOUT_TITLE_KEY);
    std::string message = LocalizationHandler::getLocalizedValue(PAYOUT_MESSAGE_KEY, {amount});
    if (message.empty()) {
        message = amount;  // a table without the text still shows what was paid
    }
    std::string ok = LocalizationHandler::getLocalizedValue(PAYOUT_OK_KEY);
    if (ok.empty()) {
        ok = "OK";
    }
    auto popup = NormalPopup::createSingleButtonPopup(title, message, ok, false);
    // The credits are booked by now, so a missing box costs the announcement and the chain goes
    // on.
    if (!popup) {
        processSuccessor();
        return;
    }
    auto receiver = engine::makeRef<PayoutReceiver>(self());
    // The delegate is passed as a bare pointer; the user object below is the reference that keeps
    // the receiver with the box.
    popup->setDelegate(receiver.get());
    popup->setUserObject(receiver);
    if (!ViewManager::showPopup(popup)) {
        processSuccessor();
    }
}
