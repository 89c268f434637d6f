#pragma once

#include <map>
#include <memory>
#include <string>

// One configured day of the seven-day cycle.
class ConsecutiveDayBonusModel {
public:
    int getRewardAmount() const { return m_rewardAmount; }
    void setRewardAmount(int rewardAmount) { m_rewardAmount = rewardAmount; }
    int getRewardDay() const { return m_rewardDay; }
    void setRewardDay(int rewardDay) { m_rewardDay = rewardDay; }
    bool getMultiplierFlag() const { return m_multiplierFlag; }
    void setMultiplierFlag(bool multiplierFlag) { m_multiplierFlag = multiplierFlag; }
    // "Gems" means gems; any other value means coins.
    const std::string& getRewardType() const { return m_rewardType; }
    void setRewardType(const std::string& rewardType) { m_rewardType = rewardType; }
    bool isGems() const { return m_rewardType == "Gems"; }

private:
    int m_rewardAmount = 0;
    int m_rewardDay = 0;
    bool m_multiplierFlag = false;
    std::string m_rewardType;
};

// Day number (1 to 7) to its reward.
using ConsecutiveDayMap = std::map<int, std::shared_ptr<ConsecutiveDayBonusModel>>;

// The kind of a collected reward as the caller receives it.
enum ConsecutiveDayReward { CONSECUTIVE_DAY_REWARD_COINS = 1, CONSECUTIVE_DAY_REWARD_GEMS = 2 };
