#pragma once

#include <map>
#include <memory>
#include <string>

// One placement: which kinds of offer it allows on this platform and the chance of skipping
// them. A task runs when a random number from 0 to 99 is at least `probability`, so 0 always
// offers and 100 never does.
class PlacementModel {
public:
    bool getAdFlag() const { return m_adFlag; }
    void setAdFlag(bool flag) { m_adFlag = flag; }
    bool getVideoAdFlag() const { return m_videoAdFlag; }
    void setVideoAdFlag(bool flag) { m_videoAdFlag = flag; }
    bool getIcpFlag() const { return m_icpFlag; }
    void setIcpFlag(bool flag) { m_icpFlag = flag; }
    bool getRateFlag() const { return m_rateFlag; }
    void setRateFlag(bool flag) { m_rateFlag = flag; }
    bool getShareFlag() const { return m_shareFlag; }
    void setShareFlag(bool flag) { m_shareFlag = flag; }
    bool getFreeSpinFlag() const { return m_freeSpinFlag; }
    void setFreeSpinFlag(bool flag) { m_freeSpinFlag = flag; }
    bool getEmailCollectionFlag() const { return m_emailCollectionFlag; }
    void setEmailCollectionFlag(bool flag) { m_emailCollectionFlag = flag; }
    int getProbability() const { return m_probability; }
    void setProbability(int probability) { m_probability = probability; }

    // Offers nothing at all on this platform.
    bool isUselessObject() const {
        return !m_adFlag && !m_videoAdFlag && !m_icpFlag && !m_rateFlag && !m_shareFlag &&
               !m_freeSpinFlag && !m_emailCollectionFlag;
    }

private:
    bool m_adFlag = false;
    bool m_videoAdFlag = false;
    bool m_icpFlag = false;
    bool m_rateFlag = false;
    bool m_shareFlag = false;
    bool m_freeSpinFlag = false;
    bool m_emailCollectionFlag = false;
    int m_probability = 0;
};

using PlacementMap = std::map<std::string, std::shared_ptr<PlacementModel>>;
