#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/loopback-http/LoopbackHttpListener.h"

namespace analytics_collector {

// How the collector answers one request when a test asks for something other than the
// service's normal answer.
struct CollectorAnswer {
    int status = 200;
    std::string body;  // empty: the normal body for the status
    std::chrono::milliseconds delay{0};
    bool closeWithoutAnswer = false;
};

struct CollectedRequest {
    std::string method;
    std::string path;
    std::string endpoint;  // "init", "events", or empty for an unknown path
    std::string gameKey;
    std::string contentType;
    std::string contentEncoding;
    std::string authorization;
    std::string body;
    bool signatureValid = false;
    // What the service would refuse, one line each ("event 2: \"client_ts\" is not an
    // integer"); empty for a request the service would take as it is.
    std::vector<std::string> problems;
    int status = 0;  // what was answered; 0 when the connection was closed without an answer
};

// A stand-in for the GameAnalytics collector (REST API version 2) on 127.0.0.1, close enough
// to check what the game sends: POST /v2/<game key>/init and /v2/<game key>/events, the
// Authorization header (Base64 of HMAC-SHA256 of the raw body under the secret key), JSON
// bodies and the order and kinds of every event's default annotations. It answers as the
// service documents (200, 400 with the validation errors, 401 for a bad key or signature),
// or with the failures and delays a test queues.
class AnalyticsCollector {
public:
    // The annotations every event carries (the service does not mind their order).
    static const std::vector<std::string>& defaultAnnotations();

    AnalyticsCollector(std::string gameKey, std::string secretKey);
    ~AnalyticsCollector();
    AnalyticsCollector(const AnalyticsCollector&) = delete;
    AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

    // Listens on 127.0.0.1 (`port` 0: any free port). False when it cannot.
    bool start(int port = 0);
    // Closes the socket and joins every connection, delayed answers included.
    void stop();
    int port() const { return m_listener.port(); }
    // "http://127.0.0.1:<port>/v2/", the address the game's GA_BASE_URL should hold.
    std::string baseUrl() const;

    // The init answer's "enabled" and "server_ts" (the collector's clock: now when not set).
    void setEnabled(bool enabled);
    void setServerTime(std::optional<std::int64_t> serverTs);
    // The next requests to the endpoint get these answers, in order, then normal ones again.
    void queueInitAnswer(CollectorAnswer answer);
    void queueEventsAnswer(CollectorAnswer answer);

    std::vector<CollectedRequest> requests() const;
    std::vector<CollectedRequest> requests(const std::string& endpoint) const;
    // Every event collected so far (as JSON text), in arrival order.
    std::vector<std::string> collectedEvents() const;
    // Blocks until `count` requests have been answered (or closed), at most `timeout`.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void serve(loopback_http::Connection& connection);
    CollectorAnswer handle(CollectedRequest& request);

    const std::string m_gameKey;
    const std::string m_secretKey;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_enabled = true;
    std::optional<std::int64_t> m_serverTs;
    std::deque<CollectorAnswer> m_initAnswers;
    std::deque<CollectorAnswer> m_eventsAnswers;
    std::vector<CollectedRequest> m_requests;
    std::vector<std::string> m_events;
    loopback_http::Listener m_listener;  // last: stopped before the state it serves goes
};

}  // namespace analytics_collector
