/*
 * Runs one slot level from the spin button to the next spin. startSpin() works out and books the
 * whole result before the reels turn; when they stop, spinEnded() builds a chain of links that
 * presents it, and the chain's closing steps start the next spin or give the buttons back.
 * m_spinBlocked is raised by the chain's first link and lowered near its end, so the button has no
 * effect in between. The round recorder notes how far the round has come, which lets onEnter()
 * continue an interrupted one. leaveLevel() takes the level down once, from cleanup() or the
 * destructor.
 */
#include "game/flow/GameScene.h"

#include <optional>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/storage/KeyValueStore.h"
#include "game/app/CommonLoadingLayer.h"
#include "game/app/GameSceneReplacer.h"
#include "game/app/ResolutionSelector.h"
#include "game/app/ViewManager.h"
#include "game/economy/PlayerActionsManager.h"
#include "game/economy/PlayerProgressManager.h"
#include "game/events/CustomEvents.h"
#include "game/flow/ActionLink.h"
#include "game/flow/BonusGameLink.h"
#include "game/flow/CelebrationLinks.h"
#include "game/flow/FunctionLink.h"
#include "game/flow/GameModeEndedPopupLink.h"
#include "game/flow/GameModeStartingPopupLink.h"
#include "game/flow/HiddenSelectionPopupLink.h"
#include "game/flow/LevelUpLink.h"
#include "game/flow/MysteryLink.h"
#include "game/flow/PlacementSequenceLink.h"
#include "game/flow/ReelBgAndFreeSpinPanelLink.h"
#include "game/flow/RoundRecorder.h"
#include "game/hud/HudLayer.h"
#include "game/levels/BundleManager.h"
#include "game/levels/LevelAssetsManager.h"
#include "game/modulecommon/CommonModuleUtils.h"
#include "game/modulecommon/ConfigurationStorageHandler.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/reels/GridLayer.h"
#include "game/reels/RubySpinItem.h"
#include "game/reels/WinlineLayer.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/Spinner.h"
#include "game/sound/SoundEngine.h"
#include "game/sound/SoundsHandler.h"

namespace {

constexpr int kListenerPriority = 1;
// The delays are in seconds, as DelayTime takes them.
constexpr float kAfterSpinDelay = 0.3f;
constexpr float kDelayBeforeRespin = 1.0f;
constexpr float kDelayBeforeGameModeStarted = 2.0f;
constexpr const char* kRubyCollectSfx = "fx-ruby-tile-collect";

// Grid status of the reels (GridLayer::getGridStatus).
constexpr int kGridSpinning = 0;
constexpr int kGridStopping = 1;
constexpr int kGridStopped = 2;

// Returns the link it was given, so a link can be named inside the addLink() call. The link must
// not be null.
std::shared_ptr<ILink> named(std::shared_ptr<ILink> link, const char* name) {
    link->setName(name);
    return link;
}

std::shared_ptr<ILink> functionLink(const char* name, std::function<void()> function) {
    return named(std::make_shared<FunctionLink>(std::move(function)), name);
}

// The delay runs as an action on the node, so stopping the node's actions drops the wait and the
// steps behind it. A null name leaves the link's name as it was.
std::shared_ptr<ILink> delayLink(engine::Node* node, float seconds, const char* name) {
    auto link = std::make_shared<ActionLink>(engine::RefPtr<engine::Node>(node),
                                             engine::DelayTime::create(seconds));
    if (name != nullptr) {
        link->setName(name);
    }
    return link;
}

// Reel 4 in row 0 comes before reel 0 in row 1. The sets in addWinSequenceToChain() and the
// set_difference over them must share this one order.
bool positionLess(const TilePosition& a, const TilePosition& b) {
    // Ordered by row, then by reel.
    return a.row != b.row ? a.row < b.row : a.reel < b.reel;
}

}  // namespace

engine::RefPtr<GameScene> GameScene::create(HudLayer* hud, GridLayer* grid, WinlineLayer* winlines,
                                            PlayerProgressManager& playerProgress,
                                            BonusGamesManager& bonusGames, BundleManager& bundles,
                                            Spinner& spinner, GameOutcomeStorage& outcomeStorage,
                                            SoundEngine& soundEngine, GameModeManager& gameModes,
                                            LevelAssetsManager& levelAssets) {
    // These three are used without further checks by the rest of the scene, so a missing one is
    // refused here.
    if (hud == nullptr || grid == nullptr || winlines == nullptr) {
        std::fprintf(stderr, "[scene] the in-level scene needs its HUD, grid and win lines\n");
        return nullptr;
    }
    auto scene =
        engine::makeRef<GameScene>(hud, grid, winlines, playerProgress, bonusGames, bundles,
                                   spinner, outcomeStorage, soundEngine, gameModes, levelAssets);
    if (!scene->init()) {
        return nullptr;
    }
    return scene;
}

// The constructor just stores its arguments; the children, the listeners and the round recorder
// are made in init(), which create() runs before it gives the scene out.
GameScene::GameScene(HudLayer* hud, GridLayer* grid, WinlineLayer* winlines,
                     PlayerProgressManager& playerProgress, BonusGamesManager& bonusGames,
                     BundleManager& bundles, Spinner& spinner, GameOutcomeStorage& outcomeStorage,
                     SoundEngine& soundEngine, GameModeManager& gameModes,
                     LevelAssetsManager& levelAssets)
    : m_hud(hud),
      m_grid(grid),
      m_winlines(winlines),
      m_playerProgress(playerProgress),
      m_bonusGames(bonusGames),
      m_bundles(bundles),
      m_spinner(spinner),
      m_outcomeStorage(outcomeStorage),
      m_soundEngine(soundEngine),
      m_gameModes(gameModes),
      m_levelAssets(levelAssets) {}

bool GameScene::init() {
    if (!engine::Scene::init()) {
        return false;
    }
    setName("GameScene");
    // leaveLevel() subtracts this from the time of leaving to get the seconds spent in the level.
    m_enterTime = std::time(nullptr);
    // The level whose time this is: by the time the scene is taken off, the player's current
    // level may already be the machine being opened next.
    m_enteredLevel = m_playerProgress.getCurrentLevel();
    // The z-orders put the HUD above the reels and the popups above both. The popup layer gets a
    // name because leaveLevel() and the scene change look it up by that name.
    addChild(engine::RefPtr<engine::Node>(m_grid), 0);
    addChild(engine::RefPtr<engine::Node>(m_hud), 1);
    auto popupLayer = engine::Node::create();
    addChild(popupLayer, 2, ViewManager::POPUP_LAYER_NAME);

    // The callbacks capture this scene, so their ids are collected in m_listeners for leaveLevel()
    // to remove.
    engine::EventDispatcher& events = getEventDispatcher();
    m_listeners.push_back(events.addCustomEventListener(
        events::SPIN_BTN_PRESSED_EVENT, [this](engine::EventCustom&) { spinButtonTouched(); },
        kListenerPriority));
    m_listeners.push_back(events.addCustomEventListener(
        events::SPIN_ENDED_EVENT, [this](engine::EventCustom&) { spinEnded(); },
        kListenerPriority));
    engine::KeyboardListener keys;
    keys.onKeyReleased = [this](engine::KeyCode key, engine::EventKeyboard& event) {
        onKeyReleased(key, event);
    };
    // The id is kept twice: in the list for the common removal, and by itself so that
    // onKeyReleased() can drop this one listener early.
    m_keyboardListener = events.addKeyboardListener(std::move(keys), kListenerPriority);
    m_listeners.push_back(m_keyboardListener);

    m_round =
        std::make_shared<RoundRecorder>(m_playerProgress, m_gameModes, m_spinner, m_outcomeStorage);
    m_restoredRound = m_round->restore();
    return true;
}

const std::string& GameScene::getRoundRefusal() const {
    return m_round->getRefusal();
}

// A scene can be entered more than once; m_restoredRoundContinued lets the restored round start on
// the first entry and not again.
void GameScene::onEnter() {
    engine::Scene::onEnter();
    if (!m_restoredRound || m_restoredRoundContinued) {
        return;
    }
    m_restoredRoundContinued = true;
    // Nothing starts a spin or changes the bet until the round's steps have been put back.
    m_spinBlocked = true;
    m_hud->enableButtonsOnSpinEnded(false);
    // Not from inside onEnter: the popups need this scene to be the running one.
    scheduleOnce([this](float) { continueRestoredRound(); }, 0.0f,
                 "GameScene::continueRestoredRound");
}

// Rebuilds what the interrupted round had on screen and joins the normal flow at the right step. A
// pending bonus game gets the full bonus sequence, a paid one just the check for further triggers,
// and a round without one goes on to the respin or the buttons. Sticky tiles, the total and the
// free-spin panel come first, so that these steps find the screen as a finished spin would have
// left it.
void GameScene::continueRestoredRound() {
    const RoundState& state = *m_restoredRound;
    Chain chain;
    chain.addLink(functionLink("makeSpinBlockedLink", [this] { m_spinBlocked = true; }));
    const long long roundWin = state.roundWin;
    chain.addLink(functionLink("restoredRoundLink", [this, roundWin] {
        m_grid->addStickyTileViews(true);
        if (roundWin > 0) {
            m_hud->displayTotalWinAmount(roundWin);
        }
    }));
    // The whole stack is searched, because free spins may lie beneath a bonus game that is the
    // current mode.
    const bool inFreeSpins =
        std::any_of(state.modes.stack.begin(), state.modes.stack.end(),
                    [](const TriggerTransition& t) { return t.targetMode == GameMode::FreeSpin; });
    if (inFreeSpins) {
        chain.addLink(
            std::make_shared<ReelBgAndFreeSpinPanelLink>(*m_hud, *m_grid, GameMode::FreeSpin));
    }
    if (state.hiddenSelectionPending) {
        chain.addLink(hiddenSelectionLink());
    }
    if (state.bonus == RoundState::Bonus::Pending) {
        // Played again from its start on its screen (nothing of it was paid), or played out by
        // its rules when the screen cannot be built; paid once either way.
        UpdatedTransitions transitions;
        // The bonus sequence reads just the started transition, for its type, so the ended one
        // stays empty.
        transitions.startedTransition =
            std::make_shared<TriggerTransition>(m_gameModes.getCurrentTriggerTransition());
        addBonusGameSequenceToChain(chain, transitions);
    } else if (state.bonus == RoundState::Bonus::Paid) {
        addAfterBonusGameLink(chain);
    } else {
        addRespinSequenceToChain(chain);
    }
    chain.getFirstLink()->process();
}

// The choice is recorded first and saved second, so that the write contains it. The callback holds
// the recorder by shared pointer and does not capture the scene.
std::shared_ptr<ILink> GameScene::hiddenSelectionLink() {
    auto link = std::make_shared<HiddenSelectionPopupLink>(m_gameModes);
    link->setOnChosen([round = m_round, &progress = m_playerProgress] {
        round->recordHiddenSelectionChosen();
        progress.backupUser();
    });
    return link;
}

GameScene::~GameScene() {
    leaveLevel();
}

void GameScene::cleanup() {
    // The engine releases a replaced scene only after the next one has entered, and that may
    // already be the next level: the level is left here, when this scene is taken off.
    leaveLevel();
    engine::Scene::cleanup();
}

// Both cleanup() and the destructor come here; m_leftLevel lets the first call do the work, so the
// time in the level is not counted twice and the next level's state is not cleared by a late
// destructor.
void GameScene::leaveLevel() {
    if (m_leftLevel) {
        return;
    }
    m_leftLevel = true;
    PlayerActionsManager::addToTimeSpentInLevel(static_cast<int>(std::time(nullptr) - m_enterTime),
                                                m_enteredLevel);
    // A chain waiting on a popup holds its later steps, and those hold this scene: the popups
    // go first, and the waiting chain with them.
    if (engine::Node* popups = getChildByName(ViewManager::POPUP_LAYER_NAME)) {
        // Freeing a waiting chain can pay an unfinished bonus game through ~BonusGameLink(). That
        // has to come before the current level and the game modes are cleared below.
        popups->removeAllChildren();
    }
    m_grid->hideAllWinAnimations();
    m_grid->hideAllWinBorderAnimations();
    m_soundEngine.stopSpinMusic(true);
    SoundsHandler::getInstance().stopAllSfxs(false);
    engine::EventDispatcher& events = getEventDispatcher();
    for (engine::ListenerId id : m_listeners) {
        events.removeEventListener(id);
    }
    m_listeners.clear();
    // Zero means no keyboard listener is registered; onKeyReleased() tests for it.
    m_keyboardListener = 0;
    m_playerProgress.clearCurrentLevel();
    m_gameModes.reset();
}

bool GameScene::isInFreeSpinMode() const {
    return m_gameModes.getCurrentGameMode() == GameMode::FreeSpin;
}

// Both conditions are needed: the reels stand still during the presentation too, while
// m_spinBlocked is still set.
bool GameScene::isSpinAvailable() const {
    return !m_spinBlocked && m_grid->getGridStatus() == kGridStopped;
}

// One button does two jobs, chosen by the grid's status: it starts a spin when the reels stand
// still and stops them early while they turn. A press while they are already stopping is ignored,
// as is one during the presentation.
void GameScene::spinButtonTouched() {
    if (m_spinBlocked) {
        return;
    }
    switch (m_grid->getGridStatus()) {
        case kGridStopped:
            tryToSpin();
            break;
        case kGridSpinning:
            m_grid->stopAllSpins();
            break;
        case kGridStopping:
        default:
            break;
    }
}

void GameScene::tryToSpin() {
    const std::string version =
        ConfigurationStorageHandler::getInstance()->getValueForKey("APP_VERSION");
    // The key ends with the app version, so the first-spin event is sent once for each version. A
    // missing key reads as true, which makes the first call count as the first spin.
    const std::string firstSpinKey = std::string("FirstRunTimeToSpin") + "_" + version;
    engine::KeyValueStore& store = engine::KeyValueStore::getInstance();
    if (store.getBoolForKey(firstSpinKey, true)) {
        getEventDispatcher().dispatchCustomEvent(events::FIRST_RUN_TIME_TO_SPIN);
        store.setBoolForKey(firstSpinKey, false);
        store.flush();
    }

    const long long bet = m_playerProgress.getPlayerCurrentBet();
    if (m_playerProgress.getCurrentCredits() < bet) {
        getEventDispatcher().dispatchCustomEvent(events::RESET_SPIN_BUTTON);
        // A player who can still afford some valid bet gets the low-coins popup, one who cannot
        // gets the shop. With 80 coins and a bet of 100, a valid bet of 50 would lead to the
        // popup.
        if (m_playerProgress.haveCreditsForAnyValidBet()) {
            m_hud->showLowCoinsPopup();
        } else {
            getEventDispatcher().dispatchCustomEvent(events::OPEN_PURCHASE_MINI_SHOP);
        }
        m_hud->enableButtonsOnSpinEnded(true);
        return;
    }
    startSpin();
}

// The order matters: the old presentation is cleared, the charge, the result and the win are
// booked and saved together, and the reels start last. By the time something moves, the outcome is
// settled and the rest is display.
void GameScene::startSpin() {
    m_grid->clearAnimationsAndStopSounds();
    PlayerActionsManager::addToUserSpinCount(m_playerProgress.getCurrentLevel());
    // Ends the previous spin's win cycle and any pending delay of its chain.
    stopAllActions();
    m_hud->enableButtonsOnSpinEnded(false);
    m_hud->displayDefaultTexts();
    m_winlines->hideAllWinlines();
    // Taken before this spin's experience is added, because LevelUpLink needs the count from
    // before the spin.
    m_starsBeforeSpin = m_playerProgress.getCurrentStars();

    const int bet = m_playerProgress.getPlayerCurrentBet();
    PlayerActionsManager::addToBetAmount(bet, m_playerProgress.getCurrentLevel());
    // Read before the spin is worked out, so the report at the end names the mode the spin was
    // played in.
    const GameMode mode = m_gameModes.getCurrentGameMode();
    const bool paid = !isInFreeSpinMode();
    m_outcomeStorage.spinIsStarting(bet);
    // The charge, the experience and the win reach the disk in one write (when this scope
    // ends): a crash or a kill in between never keeps a charged spin without its win.
    std::optional<PlayerProgressManager::BatchedBackup> oneWrite;
    oneWrite.emplace(m_playerProgress);
    // A spin at a bet of 100 changes the credits by -100, a free spin by 0.
    m_playerProgress.changeCreditsBy(paid ? -static_cast<long long>(bet) : 0, true, true);
    const float xp = m_playerProgress.addXpForSpin(bet);
    m_hud->playSpinXpCollectAnimations(static_cast<int>(xp), m_playerProgress.getCurrentStars(),
                                       m_playerProgress.getCurrentXp());

    m_spinner.spin();
    // The whole result is known now: the win is credited (and saved) before any reel moves,
    // so closing the game during the presentation never loses it.
    const long long win = m_outcomeStorage.getCurrentSpinWinCredits();
    if (win != 0) {
        m_playerProgress.changeCreditsBy(win, false, false);
    }
    const int rubies = m_outcomeStorage.getCurrentSpinRubiesCount();
    if (rubies != 0) {
        // The rubies are scaled by the bet: three rubies at a bet of 100 pass 300.
        m_playerProgress.addXpForRubies(bet * rubies);
    }
    // The round as this spin leaves it goes into the same write.
    m_round->recordSpinResult();
    // Ends the batch here and not at the end of the method, so the write is done before the reels
    // start.
    oneWrite.reset();
    m_spinner.getSimulationGrid().normaliseGrid();
    m_spinner.logOutput();

    m_grid->updateCurrentXpPerRuby(
        static_cast<int>(m_playerProgress.getXpPerRubyForCurrentBet(bet)));
    m_grid->startSpin();
    m_soundEngine.stopSpinMusic(false);
    m_soundEngine.playSpinMusic();

    // The observer is optional and is told after the reels have been started, with the values
    // taken above.
    if (m_spinObserver) {
        m_spinObserver(SpinReport{mode, paid, bet, win});
    }
}

// The chain built by updateGraphicsAfterSpin() runs inside that call up to its first waiting step.
// The spin is then counted, and one save stores the count with the mode update.
void GameScene::spinEnded() {
    m_soundEngine.stopSpinMusic(false);
    updateGraphicsAfterSpin();
    m_playerProgress.setTotalSpins(m_playerProgress.getTotalSpins() + 1);
    m_playerProgress.backupUser();
}

void GameScene::updateGraphicsAfterSpin() {
    // The modes move on before the chain is built, because the transitions decide which steps it
    // gets.
    const UpdatedTransitions transitions =
        m_gameModes.updateGameMode(m_spinner.getTriggerDetector().getTriggerTransitions());
    // Written with the spin count when this returns (spinEnded); the start tiles a new mode
    // placed are known only now.
    m_round->recordModeUpdate(transitions);

    // The steps are chosen now but run later, some of them seconds from here. Their order is the
    // order of the show: mystery tiles, sticky tiles, rubies, the win, the level-up, the mode that
    // ended, the mode that started, and then the way on to the next spin.
    Chain chain;
    chain.addLink(functionLink("makeSpinBlockedLink", [this] { m_spinBlocked = true; }));
    if (!m_spinner.getSimulationGrid().getMysteryDataArray().empty()) {
        chain.addLink(std::make_shared<MysteryLink>(
            *m_grid, m_spinner.getSimulationGrid().getMysteryDataArray()));
    }
    // The steps capture this flag by value, since the transitions are local and gone by the time a
    // delayed step runs.
    const bool modeStarted = transitions.startedTransition != nullptr;
    chain.addLink(functionLink("addNewStickyTilesLink",
                               [this, modeStarted] { m_grid->addStickyTileViews(modeStarted); }));
    if (m_outcomeStorage.getCurrentSpinRubiesCount() != 0) {
        chain.addLink(functionLink("showRubyLink", [this] { playRubyTileXpCollectAnimations(); }));
    }
    if (m_outcomeStorage.getCurrentSpinWinCredits() > 0) {
        addWinSequenceToChain(chain);
    } else {
        chain.addLink(functionLink("noWinLink", [this] {
            m_grid->displayCustomWinAnimations(m_outcomeStorage.getWonTilePositions());
            m_hud->displayDefaultTexts();
        }));
    }
    // An ended mode is closed before a started one is announced, as one update can bring both.
    addLevelUpSequenceToChain(chain);
    addGameModeEndSequenceToChain(chain, transitions);
    addGameModeStartedSequenceToChain(chain, transitions);
    const bool bonusGameStarted =
        modeStarted && transitions.startedTransition->targetMode == GameMode::BonusGame;
    if (!bonusGameStarted) {
        // After a bonus game the nested chain of "checkIfTriggerStackIsNotEmpty" brings the
        // respin or the buttons back.
        addRespinSequenceToChain(chain);
    }
    // Comes after the respin step, which tests m_levelChangePending; this step clears it, so the
    // other order would let a spin start on the machine being left.
    addSceneChangeLink(chain);
    chain.getFirstLink()->process();
}

// Adds the steps that present a win: a pause, the tile expansion if there is one, the win
// animations with the credits, the endless cycle through the wins, and the celebrations. The win
// is in the player's credits already, so nothing here pays.
void GameScene::addWinSequenceToChain(Chain& chain) {
    chain.addLink(delayLink(this, kAfterSpinDelay, "afterSpinDelay"));
    if (!m_spinner.getWinDetector().getExpandedTiles().empty()) {
        // The grid may have no action to offer even when tiles were expanded; the step is then
        // left out.
        auto expansion = m_grid->getExpansionAction();
        if (expansion) {
            chain.addLink(named(std::make_shared<ActionLink>(engine::RefPtr<engine::Node>(m_grid),
                                                             std::move(expansion)),
                                "expanisionLink"));
        }
    }
    const long long win = m_outcomeStorage.getCurrentSpinWinCredits();
    chain.addLink(functionLink("winAnimationsLink", [this, win] {
        // Multiplier tiles that do not take part in wins by themselves are shown where a
        // winning line passes over them.
        std::vector<TilePosition> multiplierPositions;
        // A line is a list of rows indexed by reel. For the line {0, 1, 1}, a multiplier at reel
        // 2, row 1 lies on it because rows[2] is 1, while one at reel 0, row 1 does not.
        const std::vector<std::vector<int>> lines = m_spinner.getWinDetector().getLineBasedWins();
        for (const MultiplierTile& multiplier :
             m_spinner.getSimulationGrid().getMultiplierDataArray()) {
            const SlotTile* tile = multiplier.slotTile;
            if (tile == nullptr || !tile->extraFlags.multiplier ||
                tile->extraFlags.multiplier->involvedInWin) {
                continue;
            }
            const TilePosition& at = multiplier.position;
            const bool onWinningLine =
                std::any_of(lines.begin(), lines.end(), [&](const auto& rows) {
                    // The reel is checked against the line's length before it is used as an index;
                    // a position beyond the line counts as not on it.
                    return at.reel >= 0 && static_cast<std::size_t>(at.reel) < rows.size() &&
                           rows[static_cast<std::size_t>(at.reel)] == at.row;
                });
            if (onWinningLine) {
                multiplierPositions.push_back(at);
            }
        }
        // The set sorts the positions and drops duplicates, so a multiplier is animated once.
        std::set<TilePosition, decltype(&positionLess)> multiplierSet(
            multiplierPositions.begin(), multiplierPositions.end(), &positionLess);
        std::set<TilePosition, decltype(&positionLess)> wonSet(&positionLess);
        for (const TilePosition& position : m_outcomeStorage.getWonTilePositions()) {
            wonSet.insert(position);
        }
        std::vector<TilePosition> otherPositions;
        // Takes the multipliers out of the won tiles, so a tile does not get both animations. With
        // reels 0, 1 and 2 of row 1 won and a multiplier at reel 1, row 1, reels 0 and 2 are left.
        // Both inputs have to be sorted by positionLess.
        std::set_difference(wonSet.begin(), wonSet.end(), multiplierSet.begin(),
                            multiplierSet.end(), std::back_inserter(otherPositions), &positionLess);
        std::vector<TilePosition> sortedMultipliers(multiplierSet.begin(), multiplierSet.end());
        m_grid->displayCustomMultiplierAnimations(sortedMultipliers);
        m_grid->displayCustomWinAnimations(otherPositions);
        SoundsHandler::getInstance().playSfx(m_soundEngine.getLineWinSfx(), false);
        // The HUD is given a figure of its own here, which leaves the level-up coins for
        // LevelUpLink's callback to bring in.
        m_hud->setCurrentCreditsToDisplay(creditsWithoutPendingLevelUpReward());
        m_hud->updateCreditsText();
        m_hud->displayTotalWinAmount(win);
        m_hud->displayCoinFountain();
    }));
    // The cycle runs on the scene itself, so the stopAllActions() of the next startSpin() ends it.
    // The celebrations added below play while it goes on.
    chain.addLink(named(std::make_shared<WinCycleActionLink>(engine::RefPtr<engine::Node>(this),
                                                             cycleThroughEachWin()),
                        "cycleThroughEachWinline"));
    if (m_outcomeStorage.is5OfaKindWinOccurred()) {
        chain.addLink(named(std::make_shared<FiveOfAKindLink>(), "fiveOfAKindLink"));
    }
    const int level = m_playerProgress.getCurrentLevel();
    if (!m_levelAssets.getLevelAssetsData(level).bigWinData.empty()) {
        chain.addLink(
            named(std::make_shared<BigWinLink>(m_playerProgress, m_outcomeStorage, m_levelAssets),
                  "bigWinLink"));
        float bigWin = 0.0f;
        // The comparison is strict: at a threshold of 10, a win of 10 times the bet adds no step
        // and one of 10.5 times does.
        if (bigWinThreshold(m_levelAssets, level, bigWin) &&
            m_outcomeStorage.getTotalWinPerBet() > bigWin) {
            chain.addLink(named(std::make_shared<PlacementSequenceLink>("OnBigWin"),
                                "placementSequenceLinkOnBigWin"));
        }
    }
}

// With 12,500 credits of which 500 are the reward, the result is 12,000. Without a level-up the
// reward is 0 and the credits come back unchanged.
long long GameScene::creditsWithoutPendingLevelUpReward() const {
    // The level-up coins are shown by the level-up celebration later.
    return m_playerProgress.getCurrentCredits() - m_playerProgress.getLevelUpReward().first;
}

void GameScene::addLevelUpSequenceToChain(Chain& chain) {
    // A reward of zero coins stands for no level-up in this spin.
    if (m_playerProgress.getLevelUpReward().first == 0) {
        return;
    }
    chain.addLink(named(std::make_shared<LevelUpLink>(
                            m_playerProgress, m_bundles, m_gameModes, m_starsBeforeSpin,
                            [this] { m_hud->onCreditsUpdated(); },
                            [this](int level) {
                                // Choosing another machine is just noted here. The switch waits
                                // for sceneChangeLink, so the steps in between still run in this
                                // scene.
                                m_levelChangePending = true;
                                m_pendingLevel = level;
                            }),
                        "levelUpLink"));
    chain.addLink(delayLink(this, 1.0f, nullptr));
    chain.addLink(named(std::make_shared<PlacementSequenceLink>("OnLevelUp"),
                        "placementSequenceLinkOnLevelUp"));
}

// Ends a round: with auto-spin or free spins the next spin follows after a pause, otherwise the
// buttons come back. Which of the two it is gets decided while the chain is built, not when the
// step runs.
void GameScene::addRespinSequenceToChain(Chain& chain) {
    if (m_hud->isAutoSpinActivated() || isInFreeSpinMode()) {
        chain.addLink(delayLink(this, kDelayBeforeRespin, "delayBeforRespinLink"));
        chain.addLink(functionLink("respinLink", [this] {
            // The player chose to jump to another machine: a spin started now would be left
            // before it is shown, so the buttons come back instead (they stay if the switch
            // cannot happen).
            if (m_levelChangePending) {
                m_hud->enableButtonsOnSpinEnded(true);
                return;
            }
            // Called directly, because m_spinBlocked is still set and spinButtonTouched() would
            // return at once.
            tryToSpin();
        }));
    } else {
        chain.addLink(functionLink("enableHudButtonsLink",
                                   [this] { m_hud->enableButtonsOnSpinEnded(true); }));
    }
    // After a respin this runs as soon as the reels have been started, which lets the button stop
    // them early.
    chain.addLink(functionLink("makeSpinAvailableLink", [this] { m_spinBlocked = false; }));
}

void GameScene::addGameModeEndSequenceToChain(Chain& chain, const UpdatedTransitions& transitions) {
    const auto& ended = transitions.endedTransition;
    // While more free spins are pending the total and the change back to the default reels are
    // held back, so the panel stays up between the two modes. A bonus game's total is shown by its
    // own sequence instead.
    if (!ended || ended->targetMode != GameMode::FreeSpin || m_gameModes.isFreeSpinModePending()) {
        return;
    }
    chain.addLink(std::make_shared<GameModeEndedPopupLink>(m_outcomeStorage, GameMode::FreeSpin,
                                                           ended->transitionType));
    chain.addLink(std::make_shared<ReelBgAndFreeSpinPanelLink>(*m_hud, *m_grid, GameMode::Default));
}

// Announces the new mode and then sets it up. The popup comes before the hidden selection, and the
// selection before the free-spin panel, which is thus built when the number has been chosen.
void GameScene::addGameModeStartedSequenceToChain(Chain& chain,
                                                  const UpdatedTransitions& transitions) {
    const auto& started = transitions.startedTransition;
    if (!started) {
        return;
    }
    chain.addLink(delayLink(this, kDelayBeforeGameModeStarted, "delayBeforeGameModeStarted"));
    chain.addLink(
        std::make_shared<GameModeStartingPopupLink>(m_gameModes, m_soundEngine, started->tileId));
    if (started->transitionType == TransitionType::HiddenSelectionPopup) {
        chain.addLink(hiddenSelectionLink());
    }
    if (started->targetMode == GameMode::FreeSpin) {
        chain.addLink(
            std::make_shared<ReelBgAndFreeSpinPanelLink>(*m_hud, *m_grid, GameMode::FreeSpin));
    } else if (started->targetMode == GameMode::BonusGame) {
        addBonusGameSequenceToChain(chain, transitions);
    }
}

// Needs a started transition, which is read below without a check; both callers make sure there is
// one. The sequence ends with the trigger check, so callers must not add the respin steps
// themselves.
void GameScene::addBonusGameSequenceToChain(Chain& chain, const UpdatedTransitions& transitions) {
    auto bonus = std::make_shared<BonusGameLink>(m_outcomeStorage, m_playerProgress, m_bonusGames,
                                                 m_gameModes.getBonusGameName());
    bonus->setScreen(m_bundles.getCurrentLevelPath(), ResolutionSelector::getResultionString());
    // The recorder is held by shared pointer and not through the scene, because ~BonusGameLink()
    // may call this while the scene is being taken down. The payout callback below does capture
    // the scene, but the destructor does not call it.
    bonus->setOnBooked([round = m_round] { round->recordBonusPaid(); });
    bonus->setOnPayout([this](long long credits) {
        // Tested when the payout arrives, so an observer set after the chain was built is still
        // told.
        if (m_bonusObserver) {
            m_bonusObserver(credits);
        }
    });
    chain.addLink(bonus);
    chain.addLink(std::make_shared<GameModeEndedPopupLink>(
        m_outcomeStorage, GameMode::BonusGame, transitions.startedTransition->transitionType));
    // The spin's win is known now and copied, while the bonus credits are read when the step runs,
    // after the game has been played. A win of 300 and a bonus of 1,200 show 1,500.
    const long long spinWin = m_outcomeStorage.getCurrentSpinWinCredits();
    chain.addLink(functionLink("updateHudLink", [this, spinWin] {
        m_hud->displayTotalWinAmount(spinWin +
                                     m_outcomeStorage.getGameModeCredits(GameMode::BonusGame));
    }));
    addAfterBonusGameLink(chain);
}

// What follows a bonus game is unknown until it is over, so this step builds a second chain when
// it runs. The update passes no new triggers and moves on to what is already waiting; it is
// recorded and saved at once, since no spin end follows to save it.
void GameScene::addAfterBonusGameLink(Chain& chain) {
    chain.addLink(functionLink("checkIfTriggerStackIsNotEmpty", [this] {
        const UpdatedTransitions next = m_gameModes.updateGameMode({});
        m_round->recordModeUpdate(next);
        m_playerProgress.backupUser();
        Chain nested;
        addGameModeEndSequenceToChain(nested, next);
        addGameModeStartedSequenceToChain(nested, next);
        const bool anotherBonus =
            next.startedTransition && next.startedTransition->targetMode == GameMode::BonusGame;
        // A further bonus game brings its own sequence, which ends in this same check, so waiting
        // games are played one after another and the respin steps are added once, after the last.
        if (!anotherBonus) {
            addRespinSequenceToChain(nested);
        }
        // The nested chain is not empty: it holds either the respin steps or the steps of the next
        // bonus game.
        nested.getFirstLink()->process();
    }));
}

void GameScene::addSceneChangeLink(Chain& chain) {
    chain.addLink(functionLink("sceneChangeLink", [this] {
        if (!m_levelChangePending) {
            return;
        }
        // Cleared before the switch is tried, so a level that cannot be selected leaves the player
        // on this machine with no request pending.
        m_levelChangePending = false;
        if (!m_bundles.selectLevel(m_pendingLevel)) {
            return;
        }
        // The new machine is built in the next frames; the loading layer covers this one.
        if (engine::Node* popups = getChildByName(ViewManager::POPUP_LAYER_NAME)) {
            if (auto loading = CommonModuleUtils::getLoadingLayer()) {
                popups->addChild(loading);
            }
        }
        ViewManager::showScene(GameSceneReplacer::create(m_playerProgress, m_pendingLevel));
    }));
}

// The show step comes before the delay, so the first win appears at once. The index starts at 0
// here because the previous cycle may have been stopped halfway.
engine::RefPtr<engine::Action> GameScene::cycleThroughEachWin() {
    m_winCycleIndex = 0;
    return engine::RepeatForever::create(
        engine::Sequence::create(engine::CallFunc::create([this] { showWin(); }),
                                 engine::DelayTime::create(m_winCycleDelay)));
}

// One step of the cycle. With two wins the index goes 0, 1, 2: the first two steps show a win by
// itself, the third shows the total with the winning lines together and sets the index back to 0.
// The previous step's display is hidden first, so the steps do not pile up.
void GameScene::showWin() {
    m_grid->hideAllWinAnimations();
    m_grid->hideAllWinBorderAnimations();
    m_winlines->hideAllWinlines();
    if (m_winCycleIndex < m_outcomeStorage.getWinDataCount()) {
        m_hud->displayWinTexts(m_outcomeStorage.getTextMessageForWin(m_winCycleIndex));
        m_winlines->displayWinline(m_outcomeStorage.getWinlineIdForWin(m_winCycleIndex));
        const std::vector<TilePosition> positions =
            m_outcomeStorage.getWinTilePositionsForWin(m_winCycleIndex);
        m_grid->displayGenericWinAnimations(positions);
        // The border gets the cycle's own delay as its duration, to match the time until the next
        // step.
        m_grid->displayWinBorderAnimations(positions, m_winCycleDelay, false);
        ++m_winCycleIndex;
    } else {
        m_hud->displayTotalWinMessage(m_outcomeStorage.getCurrentSpinWinCredits());
        m_winlines->displayAllWinlinesOfWin(m_outcomeStorage.getWonWinlineIds());
        m_winCycleIndex = 0;
    }
}

void GameScene::playRubyTileXpCollectAnimations() {
    m_grid->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    std::vector<RubySpinItem*> items;
    std::vector<engine::Vec2> worldPositions;
    engine::Node* parent = m_grid->getParent();
    for (const TilePosition& position : m_outcomeStorage.getRubyDataArray()) {
        // The cast gives null for a position without an item or with another kind of item. Such a
        // position is skipped before either list grows, so items and worldPositions keep matching
        // indices.
        auto* item = dynamic_cast<RubySpinItem*>(m_grid->getSpinItem(position.reel, position.row));
        if (item == nullptr) {
            continue;
        }
        item->runScaleAnimation();
        items.push_back(item);
        // The grid's position is taken in its parent's space, so the parent converts it to world
        // space; without a parent it is used as it is.
        const engine::Vec2 local = m_grid->getInvertedGridPosition(position.reel, position.row);
        worldPositions.push_back(parent != nullptr ? parent->convertToWorldSpaceAR(local) : local);
    }
    m_hud->playRubyTileXpCollectAnimations(
        items, worldPositions, m_playerProgress.getCurrentStars(), m_playerProgress.getCurrentXp());
    // A level that names no ruby sound of its own gets the default one.
    SoundsHandler::getInstance().playSfx(m_soundEngine.getRubyCollectSfx().empty()
                                             ? kRubyCollectSfx
                                             : m_soundEngine.getRubyCollectSfx(),
                                         false);
}

void GameScene::onKeyReleased(engine::KeyCode key, engine::EventKeyboard& event) {
    if (key != engine::KeyCode::Back) {
        return;
    }
    // Stopped before the menu button is checked, so Back does not reach later listeners even while
    // the menu is disabled.
    event.stopPropagation();
    if (!m_hud->isMainMenuButtonEnabled()) {
        return;
    }
    // The listener goes before the menu is opened, so a second Back press does not ask for it
    // again. Its id also leaves the list, which keeps leaveLevel() from removing it a second time.
    if (m_keyboardListener != 0) {
        getEventDispatcher().removeEventListener(m_keyboardListener);
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), m_keyboardListener),
                          m_listeners.end());
        m_keyboardListener = 0;
    }
    getEventDispatcher().dispatchCustomEvent(events::OPEN_MAIN_MENU_SCENE);
}
