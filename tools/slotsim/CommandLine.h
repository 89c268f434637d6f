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

// parseArguments for a subcommand that takes options only: nothing, with `error` set, when an
// option is unknown or lacks its value, or when an argument is not an option.
std::optional<ParsedArguments> parseOptionsOnly(const std::vector<std::string>& args,
                                                const std::vector<std::string>& valueOptions,
                                                const std::vector<std::string>& flagOptions,
                                                std::string& error);

// The value of option `name` as a whole number from `min` to `max`; nothing, with `error` set
// to a line naming the option, the range and the value, when it is not one.
std::optional<unsigned long long> parseCountOption(const std::string& name,
                                                   const std::string& value, unsigned long long min,
                                                   unsigned long long max, std::string& error);

// The machine a command works on: "--level DIR", and "--settings FILE" (the game's settings:
// bets, player). Takes the option into the matching field; false for any other option.
bool takeMachineOption(const std::string& name, const std::string& value, std::string& levelDir,
                       std::string& settingsPath);
// The error of a command that needs both: the first one missing ("--level DIR is required"),
// or empty when both are given.
std::string missingMachineOption(const std::string& levelDir, const std::string& settingsPath);

}  // namespace slotsim
