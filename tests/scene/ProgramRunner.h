#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/CommandOutput.h"

// Runs the `slots` program the way a player or a script does, with its writable folder given,
// and reads what it printed.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

inline ProgramRun runSlots(const std::string& writable, const std::vector<std::string>& args) {
    const std::filesystem::path errFile =
        std::filesystem::path(writable) / ("stderr-" + std::to_string(std::rand()) + ".txt");
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on `"literal" + std::string&&`.
    std::string command = "SLOTS_WRITABLE_PATH=";
    command += shellQuote(writable);
    command += " SLOTS_AUDIO=silent ";
    command += shellQuote(SLOTS_PROGRAM);
    for (const std::string& arg : args) {
        command += ' ';
        command += shellQuote(arg);
    }
    command += " 2>";
    command += shellQuote(errFile.string());
    CommandOutput output = runShellCommand(command);
    ProgramRun run;
    run.status = output.status;
    run.out = std::move(output.out);
    std::ifstream errStream(errFile);
    std::stringstream text;
    text << errStream.rdbuf();
    run.err = text.str();
    std::filesystem::remove(errFile);
    return run;
}

// One "spin N mode M bet B win W credits C" line (named apart from the reels' SpinLine class,
// which some of the same test programs link).
struct PrintedSpin {
    unsigned number = 0;
    std::string mode;
    long long bet = 0;
    long long win = 0;
    long long credits = 0;
};

// The program's per-spin lines, in order; anything else it printed is skipped.
inline std::vector<PrintedSpin> spinLines(const std::string& out) {
    static const std::regex line(
        R"(^spin (\d+) mode (\w+) bet (-?\d+) win (-?\d+) credits (-?\d+)$)");
    std::vector<PrintedSpin> lines;
    std::istringstream stream(out);
    std::string text;
    while (std::getline(stream, text)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) {
            lines.push_back({static_cast<unsigned>(std::stoul(match[1])), match[2],
                             std::stoll(match[3]), std::stoll(match[4]), std::stoll(match[5])});
        }
    }
    return lines;
}

// The starting credits of the closing summary ("... (from N)"); -1 when there is none.
inline long long summaryStartCredits(const std::string& out) {
    static const std::regex summary(R"(summary: .* credits (-?\d+) \(from (-?\d+)\))");
    std::smatch match;
    if (!std::regex_search(out, match, summary)) {
        return -1;
    }
    return std::stoll(match[2]);
}

inline long long summaryCredits(const std::string& out) {
    static const std::regex summary(R"(summary: .* credits (-?\d+) \(from)");
    std::smatch match;
    if (!std::regex_search(out, match, summary)) {
        return -1;
    }
    return std::stoll(match[1]);
}

// A fresh writable folder for one test.
inline std::string freshFolder(const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("slots-program-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}
