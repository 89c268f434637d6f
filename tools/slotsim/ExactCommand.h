#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace slotsim {

extern const char* const kExactHelpText;

// slotsim exact --level DIR --settings FILE [--bet B] [options]: the return to player worked
// out without sampling where the machine allows it, Monte Carlo figures (with their interval)
// for the parts it does not, and a simulation beside it. 0 done, 1 an output file could not
// be written, 2 bad usage or a file that cannot be used.
int runExact(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace slotsim
