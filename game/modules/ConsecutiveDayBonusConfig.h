#pragma once

#include <string>
#include <vector>

#include "engine/value/Value.h"
#include "game/modules/ConsecutiveDayBonusModel.h"

namespace modules {

constexpr int CONSECUTIVE_DAYS = 7;

// The cycle used when no configuration file can be read.
ConsecutiveDayMap defaultConsecutiveDays();

// The day map from a configuration {"results": [{"Amount", "Day", "Multiplier", "RewardType"}]}.
// A later row replaces an earlier one with the same "Day". A row with a missing or wrong field
// is skipped, and a day no row configures takes its default, each reported in `errors` as
// "<source>: results[i].Field: message", so the dialog always has all seven days.
ConsecutiveDayMap readConsecutiveDays(const engine::ValueMap& configuration,
                                      const std::string& source, std::vector<std::string>& errors);

}  // namespace modules
