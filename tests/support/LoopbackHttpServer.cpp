/*
 * Gives tests a local HTTP server whose answers they choose and whose received requests they can
 * inspect. The listener passes each connection to one handler, which reads a request, looks up its
 * route, records it and then answers, delays or closes as the route says. Routes and recorded
 * requests are shared between the test and the connections, so one mutex guards both.
 */
#include "tests/support/LoopbackHttpServer.h"

namespace test_support {

LoopbackHttpServer::LoopbackHttpServer() {
    // Port 0 lets the system choose a free port, so tests running side by side do not collide.
    m_listener.start(0, 256, [this](loopback_http::Connection& connection) { serve(connection); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void LoopbackHttpServer::setRoute(const std::string& path, HttpRoute route) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(route);
}

std::vector<ReceivedHttpRequest> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The copy is made under the lock, so the caller can walk it while further requests arrive.
    return m_requests;
}

std::size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

void LoopbackHttpServer::stop() {
    m_listener.stop();
}

int LoopbackHttpServer::unusedPort() {
    return loopback_http::unusedPort();
}

void LoopbackHttpServer::serve(loopback_http::Connection& connection) {
    // No limits: a test's client is trusted, and stop() interrupts a silent one.
    std::optional<loopback_http::ReadResult> read = connection.readRequest({});
    if (!read) {
        return;
    }
    ReceivedHttpRequest request{read->request.method, read->request.target,
                                std::move(read->request.headers), std::move(read->request.body)};

    HttpRoute route;
    route.status = 404;
    route.body = "no route";
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Without a '?', find returns npos and substr keeps the whole target; "/a?x=1" becomes
        // "/a".
        const std::string path = request.target.substr(0, request.target.find('?'));
        if (auto it = m_routes.find(path); it != m_routes.end()) {
            route = it->second;
        }
        // Recorded before any delay or answer, so a client that has its response will find the
        // request counted, even for a 404 or a connection closed unanswered.
        m_requests.push_back(request);
    }
    // Waits outside the lock, so a slow route does not hold up other requests.
    if (route.delay.count() > 0 && !m_listener.waitUnlessStopping(route.delay)) {
        return;
    }
    if (route.behaviour == HttpRoute::Behaviour::CloseWithoutAnswer) {
        return;
    }
    std::string response = loopback_http::statusLine(route.status);
    response += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    response += "Connection: close\r\n";
    for (const auto& [name, value] : route.headers) {
        response += name + ": " + value + "\r\n";
    }
    response += "\r\n";
    if (route.behaviour == HttpRoute::Behaviour::TruncateBody) {
        response += route.body.substr(0, route.body.size() / 2);
    } else if (request.method != "HEAD") {
        response += route.body;
    }
    connection.send(response);
    connection.finishSending();
}

}  // namespace test_support
