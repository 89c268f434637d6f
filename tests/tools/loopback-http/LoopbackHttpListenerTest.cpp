/*
 * Drives a loopback HTTP listener through real sockets and checks what its handlers read, what the
 * client gets back and how connections end. Most tests start the listener with one shared handler,
 * send hand-made bytes from a raw client, compare the answer, then wait for the handler's result
 * in a shared record guarded by a mutex. That wait matters because handlers run on the listener's
 * threads and record only after answering. The last two tests install their own handlers to
 * exercise stopping and restarting.
 */
#include "tools/loopback-http/LoopbackHttpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A raw client, so the tests control exactly which bytes arrive and when.
class RawClient {
public:
    // Keeps the outcome of connect instead of asserting it, because one test expects the
    // connection to be refused.
    explicit RawClient(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    bool connected() const { return m_connected; }

    void send(const std::string& data) {
        // MSG_NOSIGNAL turns a write to a closed connection into a failed assertion; otherwise
        // SIGPIPE could kill the whole test process.
        ASSERT_EQ(::send(m_fd, data.data(), data.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(data.size()));
    }
    // Reads until `until` has arrived or the server closes; gives up after a few seconds so a
    // fault shows as a failure, not a hang.
    std::string receive(const std::string& until = {}) {
        const auto giveUp = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < giveUp) {
            // Looks before polling, so text that is already here returns at once. m_received is
            // kept between calls, so a later call also returns the earlier bytes.
            if (!until.empty() && m_received.find(until) != std::string::npos) {
                break;
            }
            pollfd p{m_fd, POLLIN, 0};
            // The short poll brings the loop back to the deadline check even when nothing arrives.
            if (::poll(&p, 1, 50) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof(buffer), 0);
            // Zero is an orderly close and a negative result an error such as a reset; both count
            // as closed by the server.
            if (n <= 0) {
                m_closed = true;
                break;
            }
            m_received.append(buffer, static_cast<std::size_t>(n));
        }
        return m_received;
    }
    bool closedByServer() const { return m_closed; }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    std::string m_received;
};

// What the handlers saw, one entry per connection.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    // An empty optional means readRequest gave up without a request.
    std::vector<std::optional<loopback_http::ReadResult>> reads;
    std::vector<bool> waits;

    void addRead(std::optional<loopback_http::ReadResult> read) {
        std::lock_guard<std::mutex> lock(mutex);
        reads.push_back(std::move(read));
        changed.notify_all();
    }
    bool waitForReads(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked under the lock before sleeping, so a read recorded earlier is
        // not missed. The result is false if the count isn't reached in five seconds.
        return changed.wait_for(lock, 5s, [&] { return reads.size() >= count; });
    }
};

class LoopbackHttpListenerTest : public ::testing::Test {
protected:
    // A handler that reads one request under `limits` and answers 200 "done", or 413 when the
    // body was too large to read.
    void startAnswering(loopback_http::ReadLimits limits) {
        // Port 0 lets the system choose a free port, which the tests then ask for with port(). The
        // limits are captured by copy because the handler outlives this call.
        ASSERT_TRUE(listener.start(0, 16, [this, limits](loopback_http::Connection& connection) {
            auto read = connection.readRequest(limits);
            if (read) {
                const int status = read->bodyTooLarge ? 413 : 200;
                connection.send(loopback_http::statusLine(status) +
                                "Content-Length: 4\r\nConnection: close\r\n\r\ndone");
                connection.finishSending();
            }
            // Comes last because the move empties what the answer above was chosen from. The
            // client may already have its answer by now, so tests call waitForReads before looking
            // at reads.
            seen.addRead(std::move(read));
        }));
        ASSERT_GT(listener.port(), 0);
    }

    Seen seen;
    loopback_http::Listener listener;  // last: its threads stop before `seen` goes
};

TEST_F(LoopbackHttpListenerTest, ReadsARequestThatArrivesInPieces) {
    startAnswering({});
    RawClient client(listener.port());
    ASSERT_TRUE(client.connected());
    client.send(
        "POST /v2/key/events?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Mixed-Case:  a value \r\n");
    // 11 is "hello" (5) plus " world" (6), so the body is complete only after the next send.
    client.send("Content-Length: 11\r\n\r\nhello");
    client.send(" world");
    EXPECT_EQ(client.receive("done"),
              "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: "
              "close\r\n\r\ndone");

    ASSERT_TRUE(seen.waitForReads(1));
    ASSERT_TRUE(seen.reads[0]);
    const loopback_http::HttpRequest& request = seen.reads[0]->request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/v2/key/events?x=1");
    EXPECT_EQ(request.headers.at("x-mixed-case"), "a value");
    EXPECT_EQ(request.headers.at("host"), "127.0.0.1");
    EXPECT_EQ(request.body, "hello world");
    EXPECT_FALSE(seen.reads[0]->bodyTooLarge);
}

TEST_F(LoopbackHttpListenerTest, AClientThatAsksIsInvitedToSendItsBody) {
    startAnswering({});
    RawClient client(listener.port());
    client.send("PUT /thing HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
    // The exact match also shows that no final answer is sent before the body arrives.
    ASSERT_EQ(client.receive("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    client.send("data");
    EXPECT_NE(client.receive("done").find("200 OK"), std::string::npos);
    ASSERT_TRUE(seen.waitForReads(1));
    ASSERT_TRUE(seen.reads[0]);
    EXPECT_EQ(seen.reads[0]->request.body, "data");
}

TEST_F(LoopbackHttpListenerTest, ABodyOverTheLimitIsNeitherInvitedNorRead) {
    loopback_http::ReadLimits limits;
    limits.maxBodyBytes = 100;
    startAnswering(limits);
    RawClient client(listener.port());
    client.send("POST /big HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 5000\r\n\r\n");
    const std::string answer = client.receive("done");
    // rfind from position 0 matches only at the start, so 413 must be the very first answer. The
    // client sends no body, so the refusal has to come from the announced 5000 against the limit
    // of 100.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413 Request Entity Too Large\r\n", 0), 0u) << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos);
    ASSERT_TRUE(seen.waitForReads(1));
    ASSERT_TRUE(seen.reads[0]);
    EXPECT_TRUE(seen.reads[0]->bodyTooLarge);
    EXPECT_EQ(seen.reads[0]->request.body, "");
}

TEST_F(LoopbackHttpListenerTest, HeadersPastTheLimitDropTheConnection) {
    loopback_http::ReadLimits limits;
    limits.maxHeaderBytes = 200;  // and no idle limit: only the header limit can end this
    startAnswering(limits);
    RawClient endless(listener.port());
    // No blank line ends these headers, so the server can't finish the request and must stop on
    // size.
    endless.send("GET / HTTP/1.1\r\nX-Padding: " + std::string(1000, 'a'));
    EXPECT_EQ(endless.receive(), "");
    EXPECT_TRUE(endless.closedByServer());
    ASSERT_TRUE(seen.waitForReads(1));
    EXPECT_FALSE(seen.reads[0]);
}

TEST_F(LoopbackHttpListenerTest, AClientSilentPastTheIdleLimitIsDropped) {
    loopback_http::ReadLimits limits;
    // Far shorter than the five seconds receive() waits, so the drop is seen as a close and not as
    // a timeout.
    limits.idleTimeout = 100ms;
    startAnswering(limits);
    RawClient silent(listener.port());
    silent.send("GET / HT");
    EXPECT_EQ(silent.receive(), "");
    EXPECT_TRUE(silent.closedByServer());
    ASSERT_TRUE(seen.waitForReads(1));
    EXPECT_FALSE(seen.reads[0]);
}

TEST_F(LoopbackHttpListenerTest, StopEndsPendingReadsAndWaits) {
    std::mutex mutex;
    std::condition_variable changed;
    int served = 0;
    int read = 0;
    std::vector<std::string> outcomes;
    ASSERT_TRUE(listener.start(0, 16, [&](loopback_http::Connection& connection) {
        {
            // The lock is released before the blocking read; held longer, it would stall the other
            // handler and the test's own wait.
            std::lock_guard<std::mutex> lock(mutex);
            ++served;
            changed.notify_all();
        }
        auto request = connection.readRequest({});  // no idle limit: only stop() ends it
        std::string outcome = "no request";
        if (request) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++read;
                changed.notify_all();
            }
            outcome = listener.waitUnlessStopping(24h) ? "read, waited" : "read, stopped";
        }
        std::lock_guard<std::mutex> lock(mutex);
        outcomes.push_back(outcome);
    }));
    RawClient silent(listener.port());
    silent.send("GET /half");
    RawClient delayed(listener.port());
    delayed.send("GET /full HTTP/1.1\r\n\r\n");
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Both handlers must have started and the full request must be read before stop(), or an
        // outcome could be missing or different.
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return served == 2 && read == 1; }));
    }

    listener.stop();

    EXPECT_FALSE(listener.isRunning());
    std::lock_guard<std::mutex> lock(mutex);
    // The two handlers may finish in either order, so sorting makes the comparison stable.
    std::sort(outcomes.begin(), outcomes.end());
    EXPECT_EQ(outcomes, (std::vector<std::string>{"no request", "read, stopped"}));
}

TEST_F(LoopbackHttpListenerTest, ListensOnAGivenPortAndStartsAgainAfterStop) {
    const int port = loopback_http::unusedPort();
    ASSERT_GT(port, 0);
    // The second round binds the same port right after a connection on it was closed, when TCP may
    // still hold the old one in TIME_WAIT.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(listener.start(port, 16, [](loopback_http::Connection& connection) {
            if (connection.readRequest({})) {
                // The added line break makes the blank line that ends the headers; a 204 has no
                // body, so the client waits for that.
                connection.send(loopback_http::statusLine(204) + "\r\n");
                connection.finishSending();
            }
        })) << round;
        EXPECT_EQ(listener.port(), port);
        RawClient client(port);
        client.send("GET / HTTP/1.1\r\n\r\n");
        EXPECT_EQ(client.receive("\r\n\r\n"), "HTTP/1.1 204 No Content\r\n\r\n");
        listener.stop();
    }
    // With the listener stopped nothing accepts on this port, so connect must fail.
    RawClient refused(port);
    EXPECT_FALSE(refused.connected());
}

}  // namespace
