#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace slotsim {

extern const char* const kReplayHelpText;

// slotsim replay --level DIR --seed S --spin K [--bet B | --settings FILE [--bet-index I]]:
// prints paid spin K of a run seeded with S, played as the game plays it, with the free spins
// of its round. 0 done, 1 the level cannot be used, 2 bad usage.
int runReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace slotsim
