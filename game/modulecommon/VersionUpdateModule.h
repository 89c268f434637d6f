#pragma once

#include <functional>
#include <string>

#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"

namespace engine {
class Node;
}

// The version update alert's rules: tells the player when the store has a newer version than
// this one, and, when forcing is enabled and the configuration says "Force", offers no way
// round it. The alert is a view that calls openStore() or dismiss().
class VersionUpdateModule final : public iParseHandler {
public:
    using DoneCallback = std::function<void()>;
    // Shows the alert on `parent` (`forced`: one button only); false when it cannot be shown.
    using AlertPresenter = std::function<bool(engine::Node* parent, bool forced)>;

    static constexpr const char* CONFIGURATION_CLASS = "UpdateVersion";
    static constexpr const char* CONFIGURATION_FILE = "UpdateVersion.plist";

    static VersionUpdateModule* getInstance();
    static void destroyInstance();
    // Search paths, texts and the cached configuration, then the backend request; only a
    // backend answer runs the update check.
    static void initialize(bool forceEnabled);
    static void setAlertPresenter(AlertPresenter presenter);
    static bool isForceUpdateEnabled() { return m_isForceUpdateEnabled; }

    // Called with "Force" after each backend answer.
    void setCallBack(std::function<void(bool force)> callback) {
        m_forceCallback = std::move(callback);
    }

    // Whether `applicationVersion` is older than `configuredVersion`, compared as numbers
    // component by component over the configured one's components; a component the
    // application version lacks counts as 0.
    static bool isNewer(const std::string& configuredVersion,
                        const std::string& applicationVersion);
    bool isUpdateAvailable() const;
    bool isUpdateAlertAvailable() const { return m_alertAvailable; }
    bool isForced() const { return m_isForceUpdateEnabled && m_force; }
    const std::string& getConfiguredVersion() const { return m_version; }

    // `done()` at once without an available update.
    void showUpdateAlert(engine::Node* parent, DoneCallback done);
    void openStore();
    void dismiss();

    void applyConfiguration(const engine::ValueMap& configuration);

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    VersionUpdateModule() = default;
    ~VersionUpdateModule();
    void finish();

    static VersionUpdateModule* s_instance;
    static AlertPresenter s_presenter;
    static bool m_isForceUpdateEnabled;

    std::string m_version;
    bool m_force = false;
    std::string m_storeUrl;  // kept as configured; the store page opened is "STORE_URL"
    bool m_alertAvailable = false;
    DoneCallback m_done;
    std::function<void(bool)> m_forceCallback;
};
