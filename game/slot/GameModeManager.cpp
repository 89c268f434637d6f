/*
 * Runs the game modes as a stack whose bottom entry is the base game and whose top is the current
 * mode. Each update queues the fired transitions, starts at most one, spends a free spin or closes
 * a bonus game, and then points the current tiles, triggers, winlines and row counts at the new
 * mode's data. Mode and free-spin changes are announced through the event dispatcher. The update
 * rules work on passed-in state, so a real update and a preview share them.
 */
#include "game/slot/GameModeManager.h"

#include <algorithm>
#include <climits>

#include "game/events/CustomEvents.h"

namespace {
// The pointer leads into the map itself, so it holds only while that entry exists.
template <typename Map>
auto* findEntry(Map& map, GameMode mode) {
    auto found = map.find(mode);
    return found == map.end() ? nullptr : &found->second;
}
}  // namespace

GameModeManager::GameModeManager(engine::EventDispatcher& eventDispatcher)
    : m_eventDispatcher(eventDispatcher) {
    // The current mode is read with back(), so the stack must never be empty.
    m_transitionStack.push_back(baseTransition());
}

TriggerTransition GameModeManager::baseTransition() {
    return {-1, -1, GameMode::Default, nullptr, TransitionType::Direct, {}};
}

void GameModeManager::setLevelData(const LevelData* levelData) {
    // Has to come first, because reset() also clears the level pointer and the tables compiled
    // here.
    reset();
    m_levelData = levelData;
    if (levelData != nullptr && levelData->compiledModes.empty()) {
        m_compiledHere = compileModes(*levelData);
    }
    configGameModeData(GameMode::Default);
}

void GameModeManager::reset() {
    m_transitionStack.clear();
    m_transitionStack.push_back(baseTransition());
    m_freeSpinsLeft = 0;
    m_levelData = nullptr;
    m_currentTiles = nullptr;
    m_currentCompiledMode = nullptr;
    m_compiledHere.clear();
    m_currentTriggers = nullptr;
    m_currentWinlines = nullptr;
    m_currentRowCountPerReel = nullptr;
}

// A mode the level has no entry for gives null pointers. Without a level the pointers stay as they
// are, but the event is still raised.
void GameModeManager::configGameModeData(GameMode mode) {
    if (m_levelData != nullptr) {
        const LevelData& level = *m_levelData;
        m_currentTiles = findEntry(level.tiles, mode);
        // Both operands are lvalues, so this picks one of the two maps without copying it, and the
        // pointer found outlives the statement.
        m_currentCompiledMode =
            findEntry(level.compiledModes.empty() ? m_compiledHere : level.compiledModes, mode);
        m_currentTriggers = findEntry(level.triggers, mode);
        auto* winlines = findEntry(level.winlines, mode);
        m_currentWinlines = winlines ? winlines->get() : nullptr;
        auto* rows = findEntry(level.rowCountsPerReel, mode);
        m_currentRowCountPerReel = rows ? rows->get() : nullptr;
    }
    // Handlers receive the address of this local, which is gone once the function returns.
    GameMode payload = mode;
    m_eventDispatcher.dispatchCustomEvent(events::GAME_MODE_CHANGED_EVENT, &payload);
}

// Touches only its arguments, which lets peekUpdate run it on copies.
UpdatedTransitions GameModeManager::applyUpdate(
    int& freeSpinsLeft, std::deque<TriggerTransition>& pending,
    std::deque<TriggerTransition>& stack, const std::vector<TriggerTransition>& newTransitions) {
    pending.insert(pending.end(), newTransitions.begin(), newTransitions.end());
    // Read before the stack changes below; a copy would cost a string and a vector per spin.
    const TriggerTransition& current = stack.back();
    UpdatedTransitions result;

    if (!pending.empty()) {
        // The back holds the smallest priority of the newest batch: newer batches first.
        TriggerTransition next = pending.back();
        pending.pop_back();
        if (next.targetMode == GameMode::FreeSpin) {
            // Saturates: a round that retriggers more than it spends must not overflow.
            const int granted = next.actionProperties ? next.actionProperties->freeSpinCount : 0;
            freeSpinsLeft = static_cast<int>(
                std::clamp<long long>(static_cast<long long>(freeSpinsLeft) + granted, 0, INT_MAX));
            // A retrigger during free spins only adds to the count; no second round is stacked.
            if (current.targetMode != GameMode::FreeSpin) {
                result.startedTransition = std::make_shared<TriggerTransition>(next);
            }
        } else {
            result.startedTransition = std::make_shared<TriggerTransition>(next);
        }
    }

    // Tests the mode the update began in, so a round started just above loses no spin yet: from
    // the base game a grant of 10 leaves 10. With 1 left, a retrigger of 5 makes 6, then 5, and
    // the round goes on.
    if (current.targetMode == GameMode::FreeSpin) {
        // Ends on the last spin; a round entered with no spins at all ends at once rather
        // than counting below zero for ever.
        const int before = freeSpinsLeft;
        freeSpinsLeft = std::max(0, freeSpinsLeft - 1);
        if (before <= 1) {
            result.endedTransition = std::make_shared<TriggerTransition>(current);
        }
    } else if (current.targetMode == GameMode::BonusGame) {
        result.endedTransition = std::make_shared<TriggerTransition>(current);
    }

    // The ended mode is popped before the new one is pushed, so the new one takes its place. A
    // bonus game started while free spins remain goes on top instead, and ending it uncovers the
    // free spins again. The size test protects the base entry.
    if (result.endedTransition && stack.size() > 1) {
        stack.pop_back();
    }
    if (result.startedTransition) {
        stack.push_back(*result.startedTransition);
    }
    return result;
}

UpdatedTransitions GameModeManager::updateGameMode(
    const std::vector<TriggerTransition>& newTransitions) {
    UpdatedTransitions result =
        applyUpdate(m_freeSpinsLeft, m_pendingTransitions, m_transitionStack, newTransitions);
    // The mode data is looked up again only when a mode started or ended, while the free-spin
    // event goes out on every update.
    if (result.startedTransition || result.endedTransition) {
        configGameModeData(getCurrentGameMode());
    }
    m_eventDispatcher.dispatchCustomEvent(events::UPDATE_FREE_SPIN_COUNT, this);
    return result;
}

GameModeManager::RoundModes GameModeManager::getRoundModes() const {
    RoundModes modes;
    modes.freeSpinsLeft = m_freeSpinsLeft;
    modes.pending = m_pendingTransitions;
    // Skips the base entry, which restoreRoundModes puts back itself.
    modes.stack.assign(m_transitionStack.begin() + 1, m_transitionStack.end());
    return modes;
}

GameModeManager::RoundModes GameModeManager::peekUpdate(
    const std::vector<TriggerTransition>& newTransitions, UpdatedTransitions* transitions) const {
    int freeSpinsLeft = m_freeSpinsLeft;
    std::deque<TriggerTransition> pending = m_pendingTransitions;
    std::deque<TriggerTransition> stack = m_transitionStack;
    UpdatedTransitions result = applyUpdate(freeSpinsLeft, pending, stack, newTransitions);
    if (transitions != nullptr) {
        *transitions = std::move(result);
    }
    RoundModes modes;
    modes.freeSpinsLeft = freeSpinsLeft;
    modes.pending = std::move(pending);
    modes.stack.assign(stack.begin() + 1, stack.end());
    return modes;
}

// All state is in place before the first event, so handlers that query the manager see the
// restored round.
void GameModeManager::restoreRoundModes(const RoundModes& modes) {
    m_freeSpinsLeft = modes.freeSpinsLeft;
    m_pendingTransitions = modes.pending;
    m_transitionStack.clear();
    m_transitionStack.push_back(baseTransition());
    m_transitionStack.insert(m_transitionStack.end(), modes.stack.begin(), modes.stack.end());
    configGameModeData(getCurrentGameMode());
    m_eventDispatcher.dispatchCustomEvent(events::UPDATE_FREE_SPIN_COUNT, this);
}

// Unlike reset(), this keeps the level and its compiled tables, so play can continue in the base
// game.
void GameModeManager::endRound() {
    m_pendingTransitions.clear();
    m_transitionStack.clear();
    m_transitionStack.push_back(baseTransition());
    m_freeSpinsLeft = 0;
    configGameModeData(GameMode::Default);
    m_eventDispatcher.dispatchCustomEvent(events::UPDATE_FREE_SPIN_COUNT, this);
}

std::string GameModeManager::getBonusGameName() const {
    const TriggerTransition& current = m_transitionStack.back();
    // The base entry has no action properties and so yields an empty name.
    return current.actionProperties ? current.actionProperties->bonusGame : std::string();
}

// Setting 0 does not end a free-spin round by itself; the next update does, unless a retrigger
// adds enough spins.
void GameModeManager::setFreeSpinsLeft(int freeSpins) {
    m_freeSpinsLeft = freeSpins;
    m_eventDispatcher.dispatchCustomEvent(events::UPDATE_FREE_SPIN_COUNT, this);
}

bool GameModeManager::isFreeSpinModePending() const {
    // Looks through the whole queue, since a free-spin transition may be waiting behind others.
    return std::any_of(
        m_pendingTransitions.begin(), m_pendingTransitions.end(),
        [](const TriggerTransition& t) { return t.targetMode == GameMode::FreeSpin; });
}
