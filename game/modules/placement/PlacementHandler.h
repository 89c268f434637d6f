#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/value/Value.h"
#include "game/modulecommon/iParseHandler.h"
#include "game/modules/placement/IPlacementTaskHandler.h"
#include "game/modules/placement/PlacementModel.h"
#include "game/modules/placement/PlacementOrderModel.h"

namespace engine {
class Node;
}

// Runs a placement: a named moment of the game ("onLoad", "onExit", "OnBigWin", "OnLevelUp") at
// which an interstitial, a rewarded video or the rate prompt may be offered. The placement
// walks the global order of kinds, runs each kind the placement allows (and its chance lets
// through) as a task, waits for the task, and answers its caller when the order is done.
// Configuration: backend classes "Placements" and "PlacementOrder", cached under
// "ModulePlacement/" in the writable folder, else the packaged defaults; a backend answer is
// cached and used from the next start. One placement runs at a time.
class PlacementHandler final : public iParseHandler {
public:
    using DoneCallback = std::function<void()>;

    static constexpr const char* PLACEMENTS_CLASS = "Placements";
    static constexpr const char* PLACEMENTS_FILE = "PlacementConfig.plist";
    static constexpr const char* PLACEMENTS_CACHE = "ModulePlacement/PlacementConfig.plist";
    static constexpr const char* ORDER_CLASS = "PlacementOrder";
    static constexpr const char* ORDER_FILE = "PlacementOrderConfig.plist";
    static constexpr const char* ORDER_CACHE = "ModulePlacement/PlacementOrderConfig.plist";

    static PlacementHandler* getInstance();
    static void destroyInstance();

    // At start: search paths, the skip-ads flag (the player has bought something), the backend
    // requests and both configurations (cache or packaged default).
    static void initializePlacement(bool skipAds);
    // Players who paid see no ads; the rate prompt still comes.
    static void setSkipAds(bool skipAds);
    static bool isSkipAds();

    // Runs the placement `name` with its offers on `parent`; `done` is called once when it is
    // over: at once when the name is not configured, and at once, without offering anything,
    // while another placement is still running (that one's caller is answered when it ends).
    static void showPlacementAt(const std::string& name, engine::Node* parent, DoneCallback done);
    static bool isPlacementRunning();

    // Whether the chance of placement `name` lets an offer through this time: always at
    // "onExit"; otherwise when a uniform random number from 0 to 99 is at least its
    // probability. False for a name that is not configured.
    bool canRunPlacement(const std::string& name, const std::string& kind);
    // The generator starts from the device's random source; tests fix it.
    static void seedRandom(std::uint32_t seed);

    // Reads both configurations (cache or packaged default); problems are logged once each.
    void loadConfiguration();
    // Replace the placements or the order with a configuration's rows (problems logged);
    // the number of well-formed rows.
    std::size_t applyPlacements(const engine::ValueMap& configuration, const std::string& source);
    std::size_t applyOrder(const engine::ValueMap& configuration, const std::string& source);

    const PlacementMap& getPlacements() const { return m_placements; }
    const PlacementOrderList& getOrder() const { return m_order; }
    // -1 while no placement runs, else the order entry being tried.
    int getCurrentOrderIndex() const { return m_currentOrderIndex; }

    void parseDataRetrievedSuccess(const std::string& tag, const engine::Value& data) override;
    void parseDataRetrievedFailed(const std::string& error) override;

private:
    PlacementHandler();
    ~PlacementHandler();

    // Tries the order from the current index until a task runs or the order is done.
    void _checkAndShowPlacementAt(const std::string& name);
    // A running task's end; `task` names the task, so a late or second answer changes nothing.
    void placementCompleteCallback(std::uint64_t task);
    IPlacementTaskHandler* taskFor(const PlacementOrderModel& entry, const PlacementModel& model,
                                   const std::string& name);
    void finishPlacement();

    static PlacementHandler* s_instance;
    static bool s_skipAds;
    // Never reused, even by a new instance, so an answer meant for an earlier task is known.
    static std::uint64_t s_lastTask;

    PlacementMap m_placements;
    PlacementOrderList m_order;
    int m_currentOrderIndex = -1;
    std::string m_placementName;
    engine::RefPtr<engine::Node> m_parent;
    DoneCallback m_done;
    IPlacementTaskHandler* m_runningTask = nullptr;
    std::uint64_t m_runningTaskId = 0;
    std::unique_ptr<IPlacementTaskHandler> m_adsTask;
    std::unique_ptr<IPlacementTaskHandler> m_rateTask;
    std::mt19937 m_random;
};
