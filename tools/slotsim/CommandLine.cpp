/*
 * Splits a subcommand's arguments into positionals and name/value pairs, and checks the values of
 * number options. parseArguments does the walk and reports trouble through the error field of its
 * result; parseOptionsOnly builds on it and turns that error, or a stray positional, into an empty
 * result. Callers then go through the pairs and convert number values with parseCount or
 * parseCountOption. Nothing is kept between calls.
 */
#include "tools/slotsim/CommandLine.h"

#include <algorithm>
#include <charconv>

namespace slotsim {

std::optional<unsigned long long> parseCount(const std::string& text) {
    unsigned long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is not a digit, so "12x" leaves ptr short of
    // the end and is refused. A sign or a leading space fails at once, and a number too large for
    // the type sets ec.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

ParsedArguments parseArguments(const std::vector<std::string>& args,
                               const std::vector<std::string>& valueOptions,
                               const std::vector<std::string>& flagOptions) {
    ParsedArguments parsed;
    auto known = [](const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0) {
            parsed.positional.push_back(arg);
        } else if (known(flagOptions, arg)) {
            // A flag is stored with an empty value, so callers loop over flags and value options
            // alike.
            parsed.options.emplace_back(arg, "");
        } else if (known(valueOptions, arg)) {
            if (i + 1 >= args.size()) {
                parsed.error = "option " + arg + " needs a value";
                return parsed;
            }
            // The next argument is taken as it stands, even when it starts with "--"; ++i keeps
            // the loop from reading it again.
            parsed.options.emplace_back(arg, args[++i]);
        } else {
            parsed.error = "unknown option " + arg;
            return parsed;
        }
    }
    return parsed;
}

std::optional<ParsedArguments> parseOptionsOnly(const std::vector<std::string>& args,
                                                const std::vector<std::string>& valueOptions,
                                                const std::vector<std::string>& flagOptions,
                                                std::string& error) {
    ParsedArguments parsed = parseArguments(args, valueOptions, flagOptions);
    if (!parsed.error.empty()) {
        error = parsed.error;
        return std::nullopt;
    }
    if (!parsed.positional.empty()) {
        error = "unexpected argument \"" + parsed.positional.front() + "\"";
        return std::nullopt;
    }
    return parsed;
}

std::optional<unsigned long long> parseCountOption(const std::string& name,
                                                   const std::string& value, unsigned long long min,
                                                   unsigned long long max, std::string& error) {
    auto number = parseCount(value);
    // Both bounds are themselves accepted: with 1 to 1024, "1" and "1024" pass and "0" does not.
    if (!number || *number < min || *number > max) {
        error = name + " needs a whole number from " + std::to_string(min) + " to " +
                std::to_string(max) + ", got \"" + value + "\"";
        return std::nullopt;
    }
    return number;
}

bool takeMachineOption(const std::string& name, const std::string& value, std::string& levelDir,
                       std::string& settingsPath) {
    if (name == "--level") {
        levelDir = value;
    } else if (name == "--settings") {
        settingsPath = value;
    } else {
        return false;
    }
    return true;
}

std::string missingMachineOption(const std::string& levelDir, const std::string& settingsPath) {
    // The level is checked first, so it is the one named when both are missing.
    if (levelDir.empty()) {
        return "--level DIR is required";
    }
    return settingsPath.empty() ? "--settings FILE is required" : std::string();
}

}  // namespace slotsim
