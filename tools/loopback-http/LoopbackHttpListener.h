#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace loopback_http {

// One request as it arrived: the request line's method and target (path with query), the
// headers with their names in lower case (the last of repeated names wins) and the body.
struct HttpRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;
    std::string body;
};

// What a server is willing to read before it gives up on a connection.
struct ReadLimits {
    // Headers still not complete past this many bytes: the connection is dropped. 0: no limit.
    std::size_t maxHeaderBytes = 0;
    // A Content-Length above this is not read (the request comes back with bodyTooLarge and
    // an empty body, and no "100 Continue" is sent). 0: no limit.
    std::size_t maxBodyBytes = 0;
    // A client silent for this long is dropped; none: wait for it until stop().
    std::optional<std::chrono::milliseconds> idleTimeout;
};

struct ReadResult {
    HttpRequest request;
    bool bodyTooLarge = false;
};

// "OK", "Not Found", ... for the statuses our loopback servers answer; "Status" otherwise.
const char* reasonPhrase(int status);
// "HTTP/1.1 <status> <reason>\r\n".
std::string statusLine(int status);

class Listener;

// One accepted connection, handed to the server's handler on a thread of its own. The
// listener closes the socket when the handler returns.
class Connection {
public:
    // Reads one request. Answers "Expect: 100-continue" before reading a body it will read.
    // None when the client closed, went silent past the limit, sent too much header, or the
    // listener is stopping.
    std::optional<ReadResult> readRequest(const ReadLimits& limits);
    // Sends every byte; false when the client is gone.
    bool send(const std::string& data);
    // Tells the client the answer is complete (shuts the sending side).
    void finishSending();

private:
    friend class Listener;
    Connection(Listener& listener, int fd) : m_listener(listener), m_fd(fd) {}
    // Waits for more bytes and appends them; false as readRequest says.
    bool readMore(std::string& data, const ReadLimits& limits);

    Listener& m_listener;
    int m_fd;
};

// A listening socket on 127.0.0.1 with a thread that accepts, and one thread per connection
// running the server's handler. stop() (or the destructor) wakes the accept thread, makes
// pending reads and waits give up, and joins every thread.
class Listener {
public:
    using Handler = std::function<void(Connection&)>;

    Listener() = default;
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Listens on 127.0.0.1 (`port` 0: a free port of the system's choosing). False when the
    // socket cannot be had; true at once when already listening.
    bool start(int port, int backlog, Handler handler);
    void stop();
    bool isRunning() const { return m_listenFd >= 0; }
    int port() const { return m_port; }
    bool isStopping() const { return m_stopping; }
    // Sleeps for `delay`; false when stop() came first.
    bool waitUnlessStopping(std::chrono::milliseconds delay);

private:
    void acceptLoop();

    Handler m_handler;
    int m_listenFd = -1;
    int m_wakeFds[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    std::mutex m_mutex;
    std::condition_variable m_stopSignal;
    std::vector<std::thread> m_connections;
};

// A loopback port nothing listens on (bound, then released), for refused connections.
int unusedPort();

}  // namespace loopback_http
