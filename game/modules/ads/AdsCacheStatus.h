#pragma once

#include <string>
#include <vector>

#include "game/modules/ads/AdsHandler.h"

namespace ads {

// The flag of "setAdsCacheStatus" that tells whether `network` has an ad of `kind` ready;
// null for a network the host does not report for that kind (it keeps its state).
const char* cacheStatusFlag(AdsHandler::eAdKind kind, const std::string& network);

// Every flag the host reports.
const std::vector<std::string>& cacheStatusFlags();

}  // namespace ads
