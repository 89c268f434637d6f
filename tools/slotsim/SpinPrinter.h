#pragma once

#include <ostream>

#include "game/slot/SlotTypes.h"

class Spinner;

namespace slotsim {

class DemoOutcomeStorage;

// The name of a game mode as the level file spells it.
const char* modeName(GameMode mode);

// The spin the spinner just played: its grid (as the game's log shows it), wins with their
// coins, expansions, triggers and tension.
void printSpin(std::ostream& out, const Spinner& spinner, const DemoOutcomeStorage& outcome);

}  // namespace slotsim
