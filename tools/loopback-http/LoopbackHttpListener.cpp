/*
 * Serves HTTP on the loopback address, handing each client to a caller's handler on a thread of
 * its own. Listener::start binds the port and starts the accept thread, which wraps each new
 * socket in a Connection for the handler to read requests from and send raw bytes through.
 * Listener::stop sets a flag that reads check between short polls, wakes the accept thread through
 * a pipe, and joins every thread before closing the listening socket. The mutex guards the list of
 * connection threads and the stop signal.
 */
#include "tools/loopback-http/LoopbackHttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace loopback_http {

namespace {

// Reads wake up this often to see whether the listener is stopping.
constexpr int POLL_SLICE_MS = 50;

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Expects the head without the blank line that ends it, as readRequest cuts it.
HttpRequest parseHead(const std::string& head) {
    HttpRequest request;
    const std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    request.method = requestLine.substr(0, firstSpace);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 6 - 3 - 1 = 2
    // characters from position 4: "/a".
    request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    std::size_t position = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (position < head.size()) {
        std::size_t next = head.find("\r\n", position);
        // The last header line has no line break left, so it runs to the end of the head.
        if (next == std::string::npos) {
            next = head.size();
        }
        const std::string line = head.substr(position, next - position);
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            // Names are stored in lower case, since HTTP ignores their case and readRequest looks
            // up "content-length". A repeated header replaces the earlier value, and a line
            // without a colon is skipped.
            request.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
        }
        position = next + 2;
    }
    return request;
}

}  // namespace

// A code outside the list still gets a word, so statusLine can build a line for it.
const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Request Entity Too Large";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

std::string statusLine(int status) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) + "\r\n";
}

// Appends one chunk of whatever has arrived. False means the listener is stopping, the peer
// closed, an error occurred or the idle time ran out. The idle time starts anew with each call, so
// it limits the silence between chunks and not the length of the whole request.
bool Connection::readMore(std::string& data, const ReadLimits& limits) {
    const auto giveUpAt =
        limits.idleTimeout ? std::optional(std::chrono::steady_clock::now() + *limits.idleTimeout)
                           : std::nullopt;
    for (;;) {
        if (m_listener.isStopping()) {
            return false;
        }
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, POLL_SLICE_MS);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            return false;
        }
        // A slice passed without data. Going round again rechecks the stop flag, so a silent
        // client holds up stop by about one slice at most.
        if (ready == 0) {
            if (giveUpAt && std::chrono::steady_clock::now() >= *giveUpAt) {
                return false;
            }
            continue;
        }
        char buffer[16384];
        const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            return false;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
}

// Gives nothing when the connection ends, times out or exceeds the header limit before the request
// is complete. For both size limits 0 means no limit.
std::optional<ReadResult> Connection::readRequest(const ReadLimits& limits) {
    std::string data;
    std::size_t headerEnd;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if ((limits.maxHeaderBytes > 0 && data.size() > limits.maxHeaderBytes) ||
            !readMore(data, limits)) {
            return std::nullopt;
        }
    }
    ReadResult result;
    result.request = parseHead(data.substr(0, headerEnd));
    const auto& headers = result.request.headers;
    // Without the header the request is taken to have no body.
    std::size_t contentLength = 0;
    if (auto it = headers.find("content-length"); it != headers.end()) {
        contentLength = std::strtoull(it->second.c_str(), nullptr, 10);
    }
    result.bodyTooLarge = limits.maxBodyBytes > 0 && contentLength > limits.maxBodyBytes;
    // Returns with the headers but without reading the body, so the handler can still answer, for
    // instance with 413.
    if (result.bodyTooLarge) {
        return result;
    }
    // Such a client holds its body back until it gets this reply, so it must go out before the
    // body is awaited. It follows the size check, so a body that is too large is not invited.
    if (auto it = headers.find("expect");
        it != headers.end() && lower(it->second) == "100-continue") {
        send("HTTP/1.1 100 Continue\r\n\r\n");
    }
    const std::size_t bodyStart = headerEnd + 4;
    // Part of the body may have arrived together with the head. The subtraction cannot wrap,
    // because the four bytes of the separator were found in data.
    while (data.size() - bodyStart < contentLength) {
        if (!readMore(data, limits)) {
            return std::nullopt;
        }
    }
    result.request.body = data.substr(bodyStart, contentLength);
    return result;
}

// One call may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error result; otherwise SIGPIPE could end the process.
bool Connection::send(const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(m_fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Closes only the sending direction: the peer sees the end of the reply while this side can still
// read.
void Connection::finishSending() {
    ::shutdown(m_fd, SHUT_WR);
}

// The threads use this object, so they have to be finished before its members go.
Listener::~Listener() {
    stop();
}

// Returns true without any change if already listening, so a second handler is ignored. Port 0
// lets the system choose, and the real number is read back with getsockname.
bool Listener::start(int port, int backlog, Handler handler) {
    if (m_listenFd >= 0) {
        return true;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof(address);
    // The pipe is created last, so a failure at any of these steps leaves only the socket to
    // close.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wakeFds, O_CLOEXEC) != 0) {
        ::close(fd);
        return false;
    }
    // Everything the accept thread uses is set before the thread starts.
    m_handler = std::move(handler);
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

// Waits for the handlers to return, so it must not be called from one: that thread would be
// joining itself.
void Listener::stop() {
    if (m_listenFd < 0) {
        return;
    }
    {
        // Setting the flag under the mutex keeps waitUnlessStopping from missing the signal
        // between testing the flag and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_stopSignal.notify_all();
    const char wake = 1;
    // The accept thread polls without a timeout, so this byte is what wakes it.
    [[maybe_unused]] const ssize_t ignored = ::write(m_wakeFds[1], &wake, 1);
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    // The accept thread has ended, so the list can no longer grow. It is moved out so that the
    // joins run without the mutex, which a handler in waitUnlessStopping needs in order to return.
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& connection : connections) {
        connection.join();
    }
    ::close(m_listenFd);
    ::close(m_wakeFds[0]);
    ::close(m_wakeFds[1]);
    // Marks the listener as stopped, so another stop does nothing and start may be called again.
    m_listenFd = -1;
    m_wakeFds[0] = m_wakeFds[1] = -1;
}

// True when the whole delay has passed, false as soon as the listener is stopping.
bool Listener::waitUnlessStopping(std::chrono::milliseconds delay) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return !m_stopSignal.wait_for(lock, delay, [this] { return m_stopping.load(); });
}

void Listener::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakeFds[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // The pipe is checked before the socket, so once stop is called a client still waiting is
        // not accepted.
        if (fds[1].revents != 0 || m_stopping) {
            return;
        }
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread closes the socket when the handler returns, so the handler must not keep the
        // Connection for later use.
        m_connections.emplace_back([this, client] {
            Connection connection(*this, client);
            m_handler(connection);
            ::close(client);
        });
    }
}

// Binds to port 0 so the system picks a free port, then releases it. Nothing reserves the number
// afterwards, so use it soon.
int unusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace loopback_http
