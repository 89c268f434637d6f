// A local GameAnalytics collector for playing the game without the real service:
//   analytics-collector <port> <game key> <secret key>
// Set GA_BASE_URL to the printed address; every request is printed with what the service
// would refuse in it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tools/analytics-collector/AnalyticsCollector.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <port> <game key> <secret key>\n", argv[0]);
        return 2;
    }
    analytics_collector::AnalyticsCollector collector(argv[2], argv[3]);
    if (!collector.start(std::atoi(argv[1]))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", argv[1]);
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("collecting at %s\n", collector.baseUrl().c_str());
    std::fflush(stdout);
    std::size_t shown = 0;
    while (!g_stop) {
        collector.waitForRequests(shown + 1, std::chrono::milliseconds(200));
        const auto requests = collector.requests();
        for (; shown < requests.size(); ++shown) {
            const auto& request = requests[shown];
            std::printf("%s %s -> %d\n%s\n", request.method.c_str(), request.path.c_str(),
                        request.status, request.body.c_str());
            for (const auto& problem : request.problems) {
                std::printf("  refused: %s\n", problem.c_str());
            }
            std::fflush(stdout);
        }
    }
    collector.stop();
    return 0;
}
