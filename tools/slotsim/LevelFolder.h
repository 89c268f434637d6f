#pragma once

#include <optional>
#include <string>

namespace slotsim {

// The level definition file inside a level folder.
std::string levelConfigPath(const std::string& levelDir);

// Reads a whole text file; on failure returns nothing and sets `error` to a one-line reason
// naming the file.
std::optional<std::string> readTextFile(const std::string& path, std::string& error);

}  // namespace slotsim
