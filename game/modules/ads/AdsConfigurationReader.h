#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/value/Value.h"
#include "game/modules/ads/AdNetworkModels.h"
#include "game/modules/ads/AdsLimitModel.h"

// Reads the rows of the ads configuration classes. Every problem is logged once, naming
// `source` (the file or the backend class), the row's path and the value found; a broken row
// is left out. Nothing is returned when the answer has no "results" list, or has rows of
// which none could be used: the caller then keeps what it had.
namespace ads {

// Rows of "Ads", "Videos" or "OfferWalls": "Network" (text), "all" and "Android" (whole
// numbers). The priority is "Android" when present, otherwise "all", otherwise 0. The list
// comes back in row order, not sorted.
std::optional<std::vector<AdNetworkModels>> readNetworkRows(const engine::ValueMap& configuration,
                                                            const std::string& source);

// Rows of "AdLimit": "Type" (text), "LimitSession" and "LimitDay" (whole numbers of at least
// 0), "DaysWait" (the same, 0 when absent).
std::optional<std::vector<AdsLimitModel>> readLimitRows(const engine::ValueMap& configuration,
                                                        const std::string& source);

}  // namespace ads
