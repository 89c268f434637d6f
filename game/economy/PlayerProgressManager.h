#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/events/EventDispatcher.h"
#include "game/economy/GameSettingsManager.h"
#include "game/economy/IDataStorageManager.h"

// The player's state between and during levels: credits, experience and star level, the bet
// rung, counters and purchases. Every change of credits or experience is written at once.
class PlayerProgressManager {
public:
    static constexpr const char* CREDITS_KEY = "player_credits_key";
    static constexpr const char* XP_KEY = "player_xp_key";
    static constexpr const char* STARS_KEY = "player_stars_key";
    static constexpr const char* BET_KEY = "player_bet_key";
    static constexpr const char* SESSIONS_KEY = "player_total_sessions";
    static constexpr const char* SPINS_KEY = "player_total_spins";
    static constexpr const char* ARRAYS_KEY = "player_arrays";

    // Bounds of what stored state may hold; a stored value beyond them is noted and replaced by
    // the default, and arithmetic stops at them instead of overflowing. Far above what play can
    // reach, far below what the types can hold.
    static constexpr long long MAX_CREDITS = 1'000'000'000'000'000'000LL;  // 10^18 coins
    static constexpr int MAX_STARS = 1'000'000;
    static constexpr float MAX_XP = 1.0e15f;

    // `events` receives "PLAYER_CREDITS_UPDATED"; null raises nothing (tools and tests).
    PlayerProgressManager(const GameSettingsManager& settings,
                          std::shared_ptr<IDataStorageManager> dataStorage, bool persistenceEnabled,
                          engine::EventDispatcher* events = nullptr);

    void reset();
    void configUserFromBackup();
    void backupUser() const;

    // Holds every write of the player's state until the outermost guard ends, then writes
    // once: changes that belong together (a spin's charge, its experience and its win) reach
    // the disk in one atomic write, so a crash between them loses nothing.
    class BatchedBackup {
    public:
        explicit BatchedBackup(PlayerProgressManager& progress);
        ~BatchedBackup();
        BatchedBackup(const BatchedBackup&) = delete;
        BatchedBackup& operator=(const BatchedBackup&) = delete;

    private:
        PlayerProgressManager& m_progress;
    };

    // A level's round between spins (free spins, sticky tiles, a selection or bonus game to
    // come), as a text the slot engine makes and reads; empty when the level has none. It is
    // kept under "player_round_level<N>" and goes to the store with the next write of the
    // player's state, so a BatchedBackup makes it part of the spin's one atomic write.
    static std::string roundStateKey(int level);
    void setRoundState(int level, std::string text);
    std::string getRoundState(int level) const;

    // What loading found wrong with the stored state, one line per key (also on stderr).
    const std::vector<std::string>& getLoadNotes() const { return m_loadNotes; }

    long long getCurrentCredits() const { return m_currentCredits; }
    void changeCreditsBy(long long delta, bool animate, bool notify);

    float getCurrentXp() const { return m_currentXp; }
    int getCurrentStars() const { return m_currentStars; }
    void addXp(float xp);
    float addXpForSpin(int bet);
    void addXpForRubies(int amount);
    float getXpPerRubyForCurrentBet(int) const;
    int calculateStarsFromXp() const;
    void updatePlayerStarLevel(int stars);

    const std::vector<int>& getValidBetsForPlayer() const { return m_validBets; }
    int getPlayerCurrentBet() const;
    int getPlayerCurrentBetIndex() const { return m_betIndex; }
    void setPlayerCurrentBetIndex(int index);
    bool isNextBetAvailable() const;
    bool isPrevBetAvailable() const { return m_betIndex > 0; }
    int nextValidBet();
    int prevValidBet();
    bool haveEnoughCreditsForSpin() const;
    bool haveCreditsForAnyValidBet() const;
    void setMaxPossibleBet();

    int getCurrentLevel() const { return m_currentLevel; }
    void setCurrentLevel(int level) { m_currentLevel = level; }
    void clearCurrentLevel() { m_currentLevel = -1; }

    std::pair<long long, long long> getLevelUpReward() const {
        return {m_rewardCredits, m_rewardMaxBet};
    }
    void resetLevelUpReward();

    unsigned int getTotalSpins() const { return m_totalSpins; }
    unsigned int getTotalSessions() const { return m_totalSessions; }
    void setTotalSpins(unsigned int spins) { m_totalSpins = spins; }
    void setTotalSessions(unsigned int sessions) { m_totalSessions = sessions; }
    const std::vector<std::string>& getPurchasedProducts() const { return m_purchasedProducts; }
    void addPurchasedProduct(const std::string& productId) {
        m_purchasedProducts.push_back(productId);
    }
    bool hasPurchasedAnything() const { return !m_purchasedProducts.empty(); }

    // Coins of a level-up to a star whose maximum bet is `maxBet`: (int)(1.5 x maxBet), held
    // at the largest int rather than overflowing.
    static long long levelUpReward(float maxBetCoeff, long long maxBet);

private:
    void note(const std::string& key, const std::string& value, const std::string& problem);
    void clampBetIndex(const char* reason);

    int m_currentLevel = -1;
    std::shared_ptr<IDataStorageManager> m_dataStorage;
    const GameSettingsManager& m_settings;
    bool m_persistenceEnabled;
    engine::EventDispatcher* m_events;
    // Open BatchedBackup guards, and whether a write was held back by them.
    mutable int m_heldBackups = 0;
    mutable bool m_backupHeld = false;
    long long m_currentCredits = 0;
    int m_currentStars = 0;
    float m_currentXp = 0.0f;
    int m_betIndex = 0;
    std::vector<int> m_validBets;
    unsigned int m_totalSpins = 0;
    unsigned int m_totalSessions = 0;
    std::vector<std::string> m_purchasedProducts;
    long long m_rewardCredits = 0;
    long long m_rewardMaxBet = 0;
    std::vector<std::string> m_loadNotes;
    // Rounds set since the start, by level; levels not here keep what the store holds.
    std::map<int, std::string> m_roundStates;
};
