#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace slotsim {

// slotsim demo DIR [--spins N] [--seed S] [--bet B]: plays spins and prints each grid, its
// wins, triggers and mode changes, then a short summary. 0 on success, 1 when the level is
// refused, 2 on bad usage.
int runDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace slotsim
