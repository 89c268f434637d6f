/*
 * Parses the arguments, locates the content, then starts and runs the application until it ends or
 * a signal asks it to. The exit status is 2 for bad arguments, 1 when the content or the start
 * fails, and otherwise what run returns.
 */
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "game/app/ContentLocator.h"
#include "game/app/SlotsApplication.h"
#include "game/app/SlotsOptions.h"

namespace {

std::atomic<bool> g_quit{false};

// Saving is not allowed inside a signal handler, so it only sets the flag that run polls through
// the lambda below.
void onSignal(int) {
    g_quit = true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    SlotsOptions options;
    std::string error;
    if (!parseSlotsOptions(arguments, options, error)) {
        std::cerr << "slots: " << error << "\n" << slotsUsage();
        return 2;
    }
    // Answered before the content is located, so help works without it.
    if (options.help) {
        std::cout << slotsUsage();
        return 0;
    }
    ContentRoots roots;
    if (!locateContent(executableDirectory(), SLOTS_PACKAGED_CONTENT_FROM_EXE,
                       SLOTS_GENERATED_CONTENT_FROM_EXE, roots, error)) {
        std::cerr << "slots: " << error << "\n";
        return 1;
    }
    // Closing the terminal or stopping the program still saves the player's state.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    SlotsApplication application(options, roots, std::cout, std::cerr);
    if (!application.start(error)) {
        std::cerr << "slots: " << error << "\n";
        return 1;
    }
    return application.run([] { return g_quit.load(); });
}
