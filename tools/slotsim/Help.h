#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace slotsim {

extern const char* const kHelpText;

// Dispatches to the subcommand named by the first argument.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace slotsim
