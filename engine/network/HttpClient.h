#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class MainThreadQueue;

enum class HttpMethod { Get, Post, Put, Delete };
const char* toString(HttpMethod method);

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::string> headers;  // whole lines, "Content-Type: application/json"
    std::string body;                  // sent for POST and PUT (and DELETE when not empty)
    std::string tag;                   // handed back in the response, e.g. "gfx"
    // Zero takes the client's settings.
    std::chrono::milliseconds connectTimeout{0};
    std::chrono::milliseconds totalTimeout{0};
};

struct HttpResponse {
    std::string tag;
    std::string url;
    HttpMethod method = HttpMethod::Get;
    // The exchange completed and the server answered with a 2xx status.
    bool succeeded = false;
    long responseCode = 0;  // 0 when no answer arrived
    std::string body;       // what arrived, also with an error status
    // Empty on success; otherwise names the method and address, e.g.
    // "GET https://host/1/classes/Ads: HTTP 404" or "...: Connection refused".
    std::string error;
};

using HttpCompletion = std::function<void(const HttpResponse&)>;

struct HttpClientSettings {
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds totalTimeout{60000};
    // A larger answer is cut off and reported as a failure rather than filling the memory.
    std::size_t maxResponseBytes = 256u * 1024u * 1024u;
    std::string userAgent = "slots-engine/1.0";
    // Certificate bundle for TLS verification; empty uses the system's.
    std::string caBundlePath;
};

struct HttpProbeResult {
    bool reachable = false;  // the exchange completed, whatever the status
    long responseCode = 0;
    std::string error;
};

// Asynchronous HTTP over libcurl. Transfers run on one worker thread; every completion is
// posted to the main-thread queue, so callers see it on the main thread when the queue is
// drained. Each request gets exactly one completion: on success, on failure, and also when the
// client is destroyed first (then with a "cancelled" error). TLS certificates and host names
// are always verified; only http and https addresses are followed.
class HttpClient {
public:
    explicit HttpClient(MainThreadQueue& mainThread, HttpClientSettings settings = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request at once (in parallel with the others) and returns its number.
    std::uint64_t send(HttpRequest request, HttpCompletion completion);

    const HttpClientSettings& getSettings() const { return m_settings; }

    // Blocks the calling thread for at most `timeout`: a GET of `url`, body discarded.
    static HttpProbeResult probe(const std::string& url, std::chrono::milliseconds timeout);

private:
    struct Worker;
    HttpClientSettings m_settings;
    std::unique_ptr<Worker> m_worker;
};

}  // namespace engine
