#pragma once

#include "game/flow/ILink.h"

class GameOutcomeStorage;
class LevelAssetsManager;
class PlayerProgressManager;

// The big-win celebration for the spin's win, by the tier its win per bet reaches among the
// level's thresholds ("BigWin", "MegaWin", "TovaluneWin"); a win up to the first threshold, or
// a level without thresholds, has none and the chain goes on at once. A level that lists only
// some tiers never reaches the missing ones.
class BigWinLink : public ILink {
public:
    BigWinLink(const PlayerProgressManager& playerProgress,
               const GameOutcomeStorage& outcomeStorage, const LevelAssetsManager& levelAssets)
        : m_playerProgress(playerProgress),
          m_outcomeStorage(outcomeStorage),
          m_levelAssets(levelAssets) {}
    void process() override;

private:
    const PlayerProgressManager& m_playerProgress;
    const GameOutcomeStorage& m_outcomeStorage;
    const LevelAssetsManager& m_levelAssets;
};

// The five-of-a-kind celebration; the chain goes on when it has played.
class FiveOfAKindLink : public ILink {
public:
    void process() override;
};

// The tier-0 ("BigWin") threshold of the current level, when its assets list one.
bool bigWinThreshold(const LevelAssetsManager& levelAssets, int level, float& threshold);
