#pragma once

#include "engine/json/ConfigReader.h"
#include "game/slot/LevelData.h"

namespace slotsim {

// Free spins granted per free spin, on average, by the level's free-spin triggers that are
// active in free spins: the scatter rules exactly (binomial over the cells, from the tiles'
// weights), winline rules as an estimate (each winline's first cells), precise rules from their
// cell. At 1 or more a round is not expected to end.
double expectedFreeSpinsGrantedPerFreeSpin(const LevelData& level);

// Warns under "Triggers" when a free-spin round cannot be expected to end.
void warnAboutEndlessRounds(const LevelData& level, engine::json::ConfigReport& report);

}  // namespace slotsim
