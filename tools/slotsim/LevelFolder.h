#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace slotsim {

// The level definition file inside a level folder.
std::string levelConfigPath(const std::string& levelDir);

// Largest level, settings or bonus file read: far more than any needs.
inline constexpr std::size_t MAX_INPUT_FILE_BYTES = 16u * 1024 * 1024;

// Reads a whole text file of at most MAX_INPUT_FILE_BYTES; on failure returns nothing and sets
// `error` to a one-line reason naming the file.
std::optional<std::string> readTextFile(const std::string& path, std::string& error);

}  // namespace slotsim
