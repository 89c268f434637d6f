#pragma once

#include <string>

// How often one kind of ad may be shown: per session, per UTC day, and (placement ads) only
// after a number of days since the game was installed.
class AdsLimitModel {
public:
    AdsLimitModel() = default;
    AdsLimitModel(std::string adLimitType, int daysWait, int limitSession, int limitDay)
        : m_adLimitType(std::move(adLimitType)),
          m_daysWait(daysWait),
          m_limitSession(limitSession),
          m_limitDay(limitDay) {}

    const std::string& getAdLimitType() const { return m_adLimitType; }
    void setAdLimitType(const std::string& adLimitType) { m_adLimitType = adLimitType; }
    int getDaysWait() const { return m_daysWait; }
    void setDaysWait(int daysWait) { m_daysWait = daysWait; }
    int getLimitSession() const { return m_limitSession; }
    void setLimitSession(int limitSession) { m_limitSession = limitSession; }
    int getLimitDay() const { return m_limitDay; }
    void setLimitDay(int limitDay) { m_limitDay = limitDay; }

private:
    std::string m_adLimitType;
    int m_daysWait = 0;
    int m_limitSession = 0;
    int m_limitDay = 0;
};
