#pragma once

#include <array>
#include <cstdio>
#include <string>

#include <sys/wait.h>

// A shell command run to its end: its exit status (-1 when it could not be started or did not
// exit by itself) and everything it wrote on standard output.
struct CommandOutput {
    int status = -1;
    std::string out;
};

inline CommandOutput runShellCommand(const std::string& command) {
    CommandOutput run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    std::array<char, 4096> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), read);
    }
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}
