#pragma once

#include <string>

// One ad network of a kind's list: its name (lower case, as the host knows it), the platform
// column its priority came from, the priority (0 = none, sorted last) and whether the host
// last reported an ad of it ready.
class AdNetworkModels {
public:
    AdNetworkModels() = default;
    AdNetworkModels(std::string networkName, std::string platform, int priority)
        : m_networkName(std::move(networkName)),
          m_platform(std::move(platform)),
          m_priority(priority) {}

    const std::string& getNetworkName() const { return m_networkName; }
    void setNetworkName(const std::string& networkName) { m_networkName = networkName; }
    const std::string& getPlatform() const { return m_platform; }
    void setPlatform(const std::string& platform) { m_platform = platform; }
    int getPriority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }
    bool getIsCached() const { return m_isCached; }
    void setIsCached(bool isCached) { m_isCached = isCached; }

private:
    std::string m_networkName;
    std::string m_platform;
    int m_priority = 0;
    bool m_isCached = false;
};
