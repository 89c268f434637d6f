#pragma once

#include <string>

// One level of the remote catalogue: its unlock price, menu position, content version and the
// addresses of its downloadable parts. Shared by pointer between the catalogue and the
// downloaders.
class LevelConfigModel {
public:
    int getUnlockGemsRequired() const { return m_unlockGemsRequired; }
    void setUnlockGemsRequired(int value) { m_unlockGemsRequired = value; }
    int getUnlockStarsRequired() const { return m_unlockStarsRequired; }
    void setUnlockStarsRequired(int value) { m_unlockStarsRequired = value; }
    int getLevel() const { return m_level; }
    void setLevel(int value) { m_level = value; }
    int getLevelIndex() const { return m_levelIndex; }
    void setLevelIndex(int value) { m_levelIndex = value; }
    int getBundleVersion() const { return m_bundleVersion; }
    void setBundleVersion(int value) { m_bundleVersion = value; }
    bool getIsResourceLocal() const { return m_isResourceLocal; }
    void setIsResourceLocal(bool value) { m_isResourceLocal = value; }
    const std::string& getLevelButtonUrl() const { return m_levelButtonUrl; }
    void setLevelButtonUrl(const std::string& value) { m_levelButtonUrl = value; }
    const std::string& getLevelBundleUrl() const { return m_levelBundleUrl; }
    void setLevelBundleUrl(const std::string& value) { m_levelBundleUrl = value; }
    const std::string& getLevelConfigUrl() const { return m_levelConfigUrl; }
    void setLevelConfigUrl(const std::string& value) { m_levelConfigUrl = value; }
    const std::string& getValidPlatform() const { return m_validPlatform; }
    void setValidPlatform(const std::string& value) { m_validPlatform = value; }
    const std::string& getUpdatedAt() const { return m_updatedAt; }
    void setUpdatedAt(const std::string& value) { m_updatedAt = value; }
    const std::string& getMinRequiredEngineVersion() const { return m_minRequiredEngineVersion; }
    void setMinRequiredEngineVersion(const std::string& value) {
        m_minRequiredEngineVersion = value;
    }

    // The sounds archive's address; read and written directly by the catalogue and the
    // bundle downloader.
    std::string levelSfxUrl;

private:
    int m_unlockGemsRequired = 0;
    int m_unlockStarsRequired = 0;
    int m_level = 0;
    int m_levelIndex = 0;
    int m_bundleVersion = 0;
    bool m_isResourceLocal = false;
    std::string m_levelButtonUrl;
    std::string m_levelBundleUrl;  // graphics archive
    std::string m_levelConfigUrl;  // common archive
    std::string m_validPlatform;
    std::string m_updatedAt;
    std::string m_minRequiredEngineVersion;
};
