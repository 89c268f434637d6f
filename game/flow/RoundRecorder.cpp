/*
 * Turns the live modes, sticky tiles and credits into a RoundState, writes it as text under the
 * level in the player's progress, and reads it back. The record methods all end in store(), which
 * also keeps the state in m_last. The hidden-selection and bonus records change only their own
 * fields of that copy, so they rely on an earlier spin or mode record, or a restored round, to
 * build on.
 */
#include "game/flow/RoundRecorder.h"

#include <cstdio>

#include "game/economy/PlayerProgressManager.h"
#include "game/outcome/GameOutcomeStorage.h"
#include "game/slot/GameModeManager.h"
#include "game/slot/Spinner.h"

namespace {

// Copies the tiles by value, so a recorded state stays as it was when the processor's own tiles
// change.
std::vector<StickySlotTile> copyStickyTiles(const Spinner& spinner) {
    std::vector<StickySlotTile> tiles;
    for (const auto& sticky : spinner.getStickyTileProcessor().getStickyDataArray()) {
        tiles.push_back(*sticky);
    }
    return tiles;
}

}  // namespace

RoundRecorder::RoundRecorder(PlayerProgressManager& playerProgress, GameModeManager& gameModes,
                             Spinner& spinner, GameOutcomeStorage& outcomeStorage)
    : m_playerProgress(playerProgress),
      m_gameModes(gameModes),
      m_spinner(spinner),
      m_outcomeStorage(outcomeStorage),
      m_levelData(gameModes.getLevelData()),
      m_level(playerProgress.getCurrentLevel()) {}

RoundState RoundRecorder::current(const UpdatedTransitions& transitions) const {
    RoundState state;
    state.modes = m_gameModes.getRoundModes();
    state.stickyTiles = copyStickyTiles(m_spinner);
    const auto& started = transitions.startedTransition;
    if (state.stickyTiles->empty() && (started || transitions.endedTransition)) {
        // A mode just entered placed no start tiles: the same as "place them when entered",
        // which is what the spin's start wrote.
        state.stickyTiles.reset();
    }
    state.roundWin = m_outcomeStorage.getGameModeCredits(state.currentMode());
    state.hiddenSelectionPending =
        started && started->transitionType == TransitionType::HiddenSelectionPopup;
    // The transition only tells of a bonus that starts now. For one already running the last
    // recorded stage is kept, so Paid does not fall back to Pending.
    if (state.currentMode() == GameMode::BonusGame) {
        state.bonus = started && started->targetMode == GameMode::BonusGame
                          ? RoundState::Bonus::Pending
                          : m_last.bonus;
    }
    return state;
}

void RoundRecorder::recordSpinResult() {
    UpdatedTransitions transitions;
    RoundState state;
    // The modes come from peekUpdate() and not from getRoundModes() as in current(), because the
    // update at the spin's end has not been made yet.
    state.modes = m_gameModes.peekUpdate(m_spinner.getTriggerDetector().getTriggerTransitions(),
                                         &transitions);
    const auto& started = transitions.startedTransition;
    // With no transition the tile list is stored even when it is empty; it stays absent only when
    // a mode starts or ends.
    if (!started && !transitions.endedTransition) {
        state.stickyTiles = copyStickyTiles(m_spinner);
        state.roundWin = m_outcomeStorage.getGameModeCredits(state.currentMode());
    }
    // Otherwise a mode is entered: its win starts at 0 and it places its own start tiles.
    state.hiddenSelectionPending =
        started && started->transitionType == TransitionType::HiddenSelectionPopup;
    if (started && started->targetMode == GameMode::BonusGame) {
        state.bonus = RoundState::Bonus::Pending;
    }
    store(std::move(state));
}

void RoundRecorder::recordModeUpdate(const UpdatedTransitions& transitions) {
    store(current(transitions));
}

void RoundRecorder::recordHiddenSelectionChosen() {
    RoundState state = m_last;
    state.hiddenSelectionPending = false;
    state.modes.freeSpinsLeft = m_gameModes.getFreeSpinsLeft();
    store(std::move(state));
}

void RoundRecorder::recordBonusPaid() {
    RoundState state = m_last;
    // A bonus in another stage is left alone, so a repeated call stores the same state again.
    if (state.bonus == RoundState::Bonus::Pending) {
        state.bonus = RoundState::Bonus::Paid;
    }
    store(std::move(state));
}

void RoundRecorder::store(RoundState state) {
    m_last = std::move(state);
    // m_last is already updated here, so later records can build on it even when the level allows
    // no write.
    if (m_levelData == nullptr || m_level < 0) {
        return;
    }
    m_playerProgress.setRoundState(m_level, encodeRoundState(m_last, *m_levelData));
}

std::optional<RoundState> RoundRecorder::restore() {
    // Cleared first, so getRefusal() speaks only for the latest call.
    m_refusal.clear();
    if (m_levelData == nullptr || m_level < 0) {
        return std::nullopt;
    }
    const std::string text = m_playerProgress.getRoundState(m_level);
    if (text.empty()) {
        return std::nullopt;
    }
    std::string problem;
    std::optional<RoundState> state = decodeRoundState(text, *m_levelData, &problem);
    if (!state) {
        // Quotes at most 200 characters: a text of 250 is cut and gets dots, one of exactly 200 is
        // shown whole.
        const std::string shown = text.size() > 200 ? text.substr(0, 200) + "..." : text;
        m_refusal = "stored round: " + PlayerProgressManager::roundStateKey(m_level) + " " +
                    problem + "; the level starts in the base game (stored text: " + shown + ")";
        std::fprintf(stderr, "%s\n", m_refusal.c_str());
        // Forgotten, so the message is not repeated; the round's coins were paid as it went.
        m_last = RoundState{};
        m_playerProgress.setRoundState(m_level, std::string());
        m_playerProgress.backupUser();
        return std::nullopt;
    }
    if (state->isBaseGame()) {
        return std::nullopt;
    }
    // Handed over before restoreRoundModes(), because the spinner is asked to put the tiles back
    // on the next mode change, and that call is what brings the stored modes in.
    if (state->stickyTiles) {
        m_spinner.restoreStickyTilesOnNextModeChange(*state->stickyTiles);
    }
    m_gameModes.restoreRoundModes(state->modes);
    m_outcomeStorage.restoreGameModeCredits(state->currentMode(), state->roundWin);
    m_last = *state;
    std::fprintf(stderr, "[round] level %d continues its round: %s\n", m_level, text.c_str());
    return state;
}
