#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace slotsim {

extern const char* const kSimulateHelpText;

// slotsim simulate --level DIR --settings FILE [options]: plays many spins of a level and
// prints the statistics report. 0 done, 1 an output file could not be written, 2 bad usage,
// a level or settings file that cannot be used.
int runSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Same, with the progress line forced on or off (tests); runSimulate shows it on a terminal.
int runSimulate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                bool showProgress);

}  // namespace slotsim
