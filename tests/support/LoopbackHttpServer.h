#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/loopback-http/LoopbackHttpListener.h"

namespace test_support {

// How the server answers one path.
struct HttpRoute {
    enum class Behaviour {
        Answer,              // status line, headers and the whole body
        TruncateBody,        // announces the whole body, sends half of it, then closes
        CloseWithoutAnswer,  // reads the request and closes the connection
    };

    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};  // wait before answering (a slow server)
    Behaviour behaviour = Behaviour::Answer;
};

struct ReceivedHttpRequest {
    std::string method;
    std::string target;                          // path with query, as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

// A small real HTTP/1.1 server on 127.0.0.1 for tests: an ephemeral port, one thread per
// connection, one answer per connection ("Connection: close"). Paths without a route get 404.
// Stopped (and every connection thread joined) by stop() or the destructor, also while answers
// are still delayed.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool isRunning() const { return m_listener.isRunning(); }
    int port() const { return m_listener.port(); }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path) const;

    // Routes match the path without its query.
    void setRoute(const std::string& path, HttpRoute route);
    std::vector<ReceivedHttpRequest> requests() const;
    std::size_t requestCount() const;

    void stop();

    // A loopback port nothing listens on (bound, then released), for refused connections.
    static int unusedPort();

private:
    void serve(loopback_http::Connection& connection);

    mutable std::mutex m_mutex;
    std::map<std::string, HttpRoute> m_routes;
    std::vector<ReceivedHttpRequest> m_requests;
    loopback_http::Listener m_listener;  // last: stopped before the routes go
};

}  // namespace test_support
