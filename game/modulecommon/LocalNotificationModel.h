#pragma once

#include <string>

// One reminder a module asked for: shown `delay` seconds after it was registered.
class LocalNotificationModel {
public:
    const std::string& getKey() const { return m_key; }
    void setKey(const std::string& key) { m_key = key; }
    const std::string& getBodyText() const { return m_bodyText; }
    void setBodyText(const std::string& bodyText) { m_bodyText = bodyText; }
    double getDelay() const { return m_delay; }
    void setDelay(double delay) { m_delay = delay; }
    // Seconds since the epoch when it was registered.
    long getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(long timeStamp) { m_timeStamp = timeStamp; }
    bool getShouldLoop() const { return m_shouldLoop; }
    void setShouldLoop(bool shouldLoop) { m_shouldLoop = shouldLoop; }

private:
    std::string m_key;
    std::string m_bodyText;
    double m_delay = 0;
    long m_timeStamp = 0;
    bool m_shouldLoop = false;
};
