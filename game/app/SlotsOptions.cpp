/*
 * Turns the argument list into a SlotsOptions in one left-to-right pass, then checks the options
 * against each other and fills in the defaults that depend on other options. Numbers share one
 * strict decimal parser, which gives nothing on bad input and leaves the wording of the message to
 * the branch that called it. Parsing stops at the first bad argument, and the options set before
 * it keep their new values, so the struct is not to be used after a false result. The usage text
 * is plain text that repeats limits and defaults set in this code, so the two have to be changed
 * together.
 */
#include "game/app/SlotsOptions.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace {

// Only plain decimal digits count. The digit loop comes first because strtoull alone would skip
// leading spaces and accept a sign, turning "-1" into a huge value, and would stop quietly at the
// "x" of "12x".
std::optional<unsigned long long> parseCount(const std::string& text, unsigned long long max) {
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so a longer text is refused
    // even if it is only padded with zeros.
    if (text.empty() || text.size() > 20) {
        return std::nullopt;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    // strtoull reports overflow through errno and does not clear it on success, so a stale error
    // would reject a good number. Twenty nines pass the length check and are caught here.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || value > max) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// For "level12" the first five characters match and "12" gives 12. "level" alone leaves an empty
// text, which parseCount refuses, and "level/7" fails on the slash.
std::optional<int> levelIndexFromName(const std::string& name) {
    const std::string prefix = "level";
    // compare stops at the end of a shorter name, so "lev" is simply unequal. Once it matches,
    // substr starts at most at the end of the name and cannot throw.
    if (name.compare(0, prefix.size(), prefix) != 0) {
        return std::nullopt;
    }
    // The cap keeps the later cast to int in range.
    auto number = parseCount(name.substr(prefix.size()), 9999);
    if (!number) {
        return std::nullopt;
    }
    return static_cast<int>(*number);
}

// A repeated option overwrites the earlier one. --help does not end the pass, so a bad argument
// after it still makes the call fail.
bool parseSlotsOptions(const std::vector<std::string>& arguments, SlotsOptions& options,
                       std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        if (name == "--headless") {
            options.headless = true;
            continue;
        }
        if (name == "--session") {
            options.session = true;
            continue;
        }
        // An option with a value has to be named both here and in the chain below. One named only
        // here would reach the last branch and be stored as the height.
        const bool takesValue = name == "--level" || name == "--autoplay" || name == "--seed" ||
                                name == "--bet-index" || name == "--screenshots" ||
                                name == "--screenshot-every" || name == "--width" ||
                                name == "--height" || name == "--max-frames" ||
                                name == "--settings";
        if (!takesValue) {
            error = "unknown argument \"" + name + "\"";
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = name + " needs a value";
            return false;
        }
        // Moving the index consumes the value, so the loop does not read it as an option. The next
        // argument is taken whatever it looks like, even when it starts with dashes.
        const std::string& value = arguments[++i];
        // Returns false every time, so a branch can set the message and leave in one statement.
        auto bad = [&](const std::string& expected) {
            error = name + " \"" + value + "\": expected " + expected;
            return false;
        };
        if (name == "--level") {
            auto index = levelIndexFromName(value);
            if (!index) {
                return bad("a level name such as level0");
            }
            options.level = value;
            options.levelIndex = *index;
            options.levelGiven = true;
        } else if (name == "--autoplay") {
            auto count = parseCount(value, 1000000);
            if (!count) {
                return bad("a number of spins from 0 to 1000000");
            }
            options.autoplay = static_cast<unsigned>(*count);
        } else if (name == "--seed") {
            // The limit is the largest 32-bit value, which makes the narrowing cast below
            // lossless.
            auto seed = parseCount(value, std::numeric_limits<std::uint32_t>::max());
            if (!seed) {
                return bad("a seed from 0 to 4294967295");
            }
            options.seed = static_cast<std::uint32_t>(*seed);
        } else if (name == "--bet-index") {
            auto index = parseCount(value, 1000);
            if (!index) {
                return bad("a rung of the bet ladder from 0");
            }
            options.betIndex = static_cast<int>(*index);
        } else if (name == "--screenshots") {
            if (value.empty()) {
                return bad("a folder");
            }
            options.screenshotsDir = value;
        } else if (name == "--screenshot-every") {
            // Zero is refused because screenshotEvery uses 0 to mean that no interval was given.
            auto every = parseCount(value, 1000000);
            if (!every || *every == 0) {
                return bad("a number of frames from 1");
            }
            options.screenshotEvery = static_cast<unsigned>(*every);
        } else if (name == "--settings") {
            if (value.empty()) {
                return bad("a build settings file");
            }
            options.settingsFile = value;
        } else if (name == "--max-frames") {
            auto frames = parseCount(value, 1000000000ULL);
            if (!frames) {
                return bad("a number of frames");
            }
            options.maxFrames = *frames;
        } else {
            // Only --width and --height are left at this point, and they share one range.
            auto pixels = parseCount(value, 8192);
            if (!pixels || *pixels < 64) {
                return bad("a size in pixels from 64 to 8192");
            }
            (name == "--width" ? options.width : options.height) = static_cast<int>(*pixels);
        }
    }
    // These checks wait for the end of the loop so that the order of the arguments does not
    // matter.
    if (options.screenshotEvery != 0 && options.screenshotsDir.empty()) {
        error = "--screenshot-every needs --screenshots DIR";
        return false;
    }
    if (options.session && !options.headless) {
        error = "--session plays headless: add --headless";
        return false;
    }
    // An explicit "--autoplay 0" cannot be told from a missing one, so it becomes 50 in a session
    // too.
    if (options.session && options.autoplay == 0) {
        options.autoplay = 50;
    }
    // A session keeps the interval at 0 unless one was given.
    if (!options.screenshotsDir.empty() && options.screenshotEvery == 0 && !options.session) {
        options.screenshotEvery = 60;
    }
    return true;
}

std::string slotsUsage() {
    return "usage: slots [--level levelN] [--width W --height H]\n"
           "       slots --headless --level levelN --autoplay N [--seed S] [--bet-index I]\n"
           "             [--screenshots DIR [--screenshot-every K]]\n"
           "       slots --headless --session [--autoplay N] [--screenshots DIR]\n"
           "  (no --level)          start on the main menu (a headless autoplay plays level0)\n"
           "  --level levelN        open this machine directly\n"
           "  --session             headless: the main menu, the first machine on it, N spins\n"
           "                        (default 50), back to the menu; each step is printed and,\n"
           "                        with --screenshots, pictured\n"
           "  --headless            no window: the offscreen renderer and silent audio, a fixed\n"
           "                        1/60 s step\n"
           "  --autoplay N          press the spin button for N paid spins, print one line per\n"
           "                        paid spin and a summary, then exit\n"
           "  --seed S              seed the slot engine (0 to 4294967295): the same spins again\n"
           "  --bet-index I         play on this rung of the bet ladder\n"
           "  --screenshots DIR     write a PNG of the screen every K frames (default 60)\n"
           "  --max-frames F        end after F frames, as if the window were closed\n"
           "  --settings FILE       the build settings (backend and analytics addresses and\n"
           "                        keys); default Settings.plist in the writable folder, and\n"
           "                        without one the game plays on its packaged configuration\n"
           "The player's state lives in the writable folder; SLOTS_WRITABLE_PATH moves it.\n";
}
