#pragma once

#include <optional>
#include <string>
#include <vector>

namespace slotsim {

// Parses a non-negative whole number option value; nothing when it is not one.
std::optional<unsigned long long> parseCount(const std::string& text);

// Walks "--name value" options of a subcommand; positional arguments are kept in order.
struct ParsedArguments {
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> options;
    std::string error;  // set when an option lacks its value or is unknown
};
ParsedArguments parseArguments(const std::vector<std::string>& args,
                               const std::vector<std::string>& valueOptions,
                               const std::vector<std::string>& flagOptions = {});

}  // namespace slotsim
