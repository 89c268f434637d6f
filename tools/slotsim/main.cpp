/*
 * Passes the arguments after the program name to runCommandLine and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/slotsim/Help.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return slotsim::runCommandLine(args, std::cout, std::cerr);
}
