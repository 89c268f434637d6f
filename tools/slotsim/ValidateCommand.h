#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace slotsim {

// slotsim validate DIR...: every error of every level folder; 0 all sound, 1 any error,
// 2 bad usage.
int runValidate(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace slotsim
