#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/value/Value.h"
#include "game/modules/placement/PlacementModel.h"
#include "game/modules/placement/PlacementOrderModel.h"

// The two configuration classes of the placements, read from their rows.
namespace placement {

// Placement names the game shows.
inline constexpr const char* ON_LOAD = "onLoad";
inline constexpr const char* ON_EXIT = "onExit";
inline constexpr const char* ON_BIG_WIN = "OnBigWin";
inline constexpr const char* ON_LEVEL_UP = "OnLevelUp";

// Kinds of offer: the columns of a placement row and the names of the order's entries.
inline constexpr const char* KIND_AD = "Ad";
inline constexpr const char* KIND_VIDEO_AD = "VideoAd";
inline constexpr const char* KIND_ICP = "ICP";
inline constexpr const char* KIND_RATE = "Rate";
inline constexpr const char* KIND_SHARE = "Share";
inline constexpr const char* KIND_FREE_SPINS = "FreeSpins";
inline constexpr const char* KIND_EMAIL_COLLECTION = "EmailCollection";

// True when a row's platform text ("all", "android,ios", "Amazon", ...) includes this game's
// platforms: in lower case it contains "all", "android" or "amazon".
bool isPlatformFlagSet(const std::string& platformText);

struct PlacementRows {
    // Placements that offer something here; a later row replaces an earlier one of its name.
    PlacementMap placements;
    // Rows that were well formed, whether or not they offer anything here.
    std::size_t wellFormedRows = 0;
};

// Rows of "Placements": "Placement" (name), the seven platform texts and "Probability" (a whole
// number 0 to 100). A row without a name or probability is skipped; a flag whose value is not
// a text stays off. Each problem goes to `messages` as "<source>: results[i].Key: ...".
PlacementRows readPlacements(const engine::ValueMap& configuration, const std::string& source,
                             std::vector<std::string>& messages);

struct PlacementOrderRows {
    // Sorted by increasing priority; equal priorities keep their row order.
    PlacementOrderList order;
    std::size_t wellFormedRows = 0;
};

// Rows of "PlacementOrder": "Placement" (a kind of offer) and "all" (its priority, a whole
// number). A row naming an unknown kind or without a priority is skipped and reported; a later
// row for a kind replaces the earlier one.
PlacementOrderRows readPlacementOrder(const engine::ValueMap& configuration,
                                      const std::string& source,
                                      std::vector<std::string>& messages);

}  // namespace placement
