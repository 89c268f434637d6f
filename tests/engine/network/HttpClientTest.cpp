/*
 * Sends real HTTP requests to a loopback server and checks what the client reports back. Each test
 * sets up routes, sends through a client and then drains the queue, because completions run only
 * inside that drain, on the draining thread. Failures come back as ordinary responses with a code
 * and an error text, and several tests also wait a little and drain again to show that nothing
 * arrives twice. Clients are local to the tests, so they are gone before the fixture's queue and
 * server.
 */
#include "engine/network/HttpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "engine/threading/MainThreadQueue.h"
#include "tests/support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
using test_support::HttpRoute;
using test_support::LoopbackHttpServer;

class HttpClientTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a server.
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()); }

    // The main thread's part: drain the queue until `count` completions have arrived.
    void drainUntil(const std::vector<HttpResponse>& responses, std::size_t count,
                    std::chrono::milliseconds limit = 10s) {
        // The deadline turns a lost completion into a test failure instead of an endless wait.
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (responses.size() < count && std::chrono::steady_clock::now() < deadline) {
            m_queue.drain();
            std::this_thread::sleep_for(1ms);
        }
        // Equality also catches surplus completions that came in with the last drain. A fatal
        // assertion leaves only this helper, so callers still have to handle a short list.
        ASSERT_EQ(responses.size(), count)
            << "completions missing after " << limit.count() << " ms";
    }

    HttpResponse sendAndWait(HttpClient& client, HttpRequest request) {
        std::vector<HttpResponse> responses;
        client.send(std::move(request),
                    [&responses](const HttpResponse& r) { responses.push_back(r); });
        drainUntil(responses, 1);
        // After a timeout the list is empty, and front() on it would be undefined, so a default
        // response stands in.
        return responses.empty() ? HttpResponse{} : responses.front();
    }

    LoopbackHttpServer m_server;
    MainThreadQueue m_queue;
};

TEST_F(HttpClientTest, GetDeliversStatusBodyAndTagOnTheMainThread) {
    m_server.setRoute("/1/classes/Ads", HttpRoute{200, R"({"results":[]})"});
    HttpClient client(m_queue);
    std::vector<HttpResponse> responses;
    // Written by the callback and compared with the test's own thread below, which is the one that
    // drains.
    std::thread::id completionThread;
    HttpRequest request;
    request.url = m_server.url("/1/classes/Ads?limit=10");
    request.tag = "Ads";
    request.headers = {"X-Parse-Application-Id: app", "Content-Type: application/json"};
    client.send(request, [&](const HttpResponse& r) {
        completionThread = std::this_thread::get_id();
        responses.push_back(r);
    });
    drainUntil(responses, 1);
    // Checked again because the assertion inside drainUntil doesn't end this test, and
    // responses[0] needs an element.
    ASSERT_EQ(responses.size(), 1u);
    const HttpResponse& response = responses[0];
    EXPECT_TRUE(response.succeeded) << response.error;
    EXPECT_EQ(response.responseCode, 200);
    EXPECT_EQ(response.body, R"({"results":[]})");
    EXPECT_EQ(response.tag, "Ads");
    EXPECT_TRUE(response.error.empty());
    EXPECT_EQ(completionThread, std::this_thread::get_id());

    auto received = m_server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].target, "/1/classes/Ads?limit=10");
    EXPECT_EQ(received[0].headers["x-parse-application-id"], "app");
}

// One request to send, with the method word the server should read from the request line.
struct MethodCase {
    HttpMethod method;
    std::string body;
    const char* wire;
};

class HttpMethodTest : public HttpClientTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(HttpMethodTest, SendsMethodAndBody) {
    // Status 201 shows that success isn't tied to 200 alone.
    m_server.setRoute("/echo", HttpRoute{201, "done"});
    HttpClient client(m_queue);
    HttpRequest request;
    request.method = GetParam().method;
    request.url = m_server.url("/echo");
    request.body = GetParam().body;
    HttpResponse response = sendAndWait(client, request);
    EXPECT_TRUE(response.succeeded) << response.error;
    EXPECT_EQ(response.responseCode, 201);
    auto received = m_server.requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, GetParam().wire);
    EXPECT_EQ(received[0].body, GetParam().body);
}

// POST runs twice: once with a short JSON body and once with 300000 bytes, which must arrive
// complete and unchanged.
INSTANTIATE_TEST_SUITE_P(Methods, HttpMethodTest,
                         ::testing::Values(MethodCase{HttpMethod::Get, "", "GET"},
                                           MethodCase{HttpMethod::Post, R"({"score":12})", "POST"},
                                           MethodCase{HttpMethod::Post, std::string(300000, 'x'),
                                                      "POST"},
                                           MethodCase{HttpMethod::Put, R"({"name":"x"})", "PUT"},
                                           MethodCase{HttpMethod::Delete, "", "DELETE"}));

// A server behaviour and the report it should lead to. The expected code is 0 when no status was
// received, but stays 200 for the truncated body, whose status arrived before the transfer broke
// off.
struct FailureCase {
    const char* name;
    HttpRoute route;
    long expectedCode;
    const char* expectedError;
};

class HttpFailureTest : public HttpClientTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(HttpFailureTest, IsReportedOnceWithCodeAndErrorNamingTheAddress) {
    m_server.setRoute("/path", GetParam().route);
    HttpClientSettings settings;
    // Short enough that the route delayed by 3000 ms runs into it, while the other routes answer
    // or close without a delay.
    settings.totalTimeout = 300ms;
    HttpClient client(m_queue, settings);
    HttpRequest request;
    request.url = m_server.url("/path");
    HttpResponse response = sendAndWait(client, request);
    EXPECT_FALSE(response.succeeded);
    EXPECT_EQ(response.responseCode, GetParam().expectedCode);
    // The error has to carry the method and full address as well as the cause, so that a log line
    // is enough to identify the request.
    EXPECT_NE(response.error.find("GET " + m_server.url("/path")), std::string::npos)
        << response.error;
    EXPECT_NE(response.error.find(GetParam().expectedError), std::string::npos) << response.error;
    // Nothing more arrives later.
    std::this_thread::sleep_for(50ms);
    // A second completion for the same request would be waiting in the queue and make this count
    // non-zero.
    EXPECT_EQ(m_queue.drain(), 0u);
}

// Statuses 404 and 500 count as failures although the exchange itself worked. The other three
// cases break the exchange: too late, cut short, or closed without an answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpFailureTest,
    ::testing::Values(
        FailureCase{"NotFound", HttpRoute{404, "missing"}, 404, "HTTP 404"},
        FailureCase{"ServerError", HttpRoute{500, "oops"}, 500, "HTTP 500"},
        FailureCase{"SlowPastTimeout", HttpRoute{200, "late", {}, 3000ms}, 0, "timed out"},
        FailureCase{
            "TruncatedBody",
            HttpRoute{200, std::string(5000, 'z'), {}, 0ms, HttpRoute::Behaviour::TruncateBody},
            200, "transfer closed"},
        FailureCase{"ClosedWithoutAnswer",
                    HttpRoute{200, "", {}, 0ms, HttpRoute::Behaviour::CloseWithoutAnswer}, 0,
                    "Empty reply"}),
    [](const auto& info) { return info.param.name; });

// A failed status must not discard the body, since that is where the server explains the error.
TEST_F(HttpClientTest, ErrorStatusKeepsTheBody) {
    m_server.setRoute("/bad", HttpRoute{404, R"({"error":"no class"})"});
    HttpClient client(m_queue);
    HttpResponse response = sendAndWait(client, HttpRequest{HttpMethod::Get, m_server.url("/bad")});
    EXPECT_EQ(response.body, R"({"error":"no class"})");
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    HttpClient client(m_queue);
    // Nothing listens on this port, so the connection is refused and no status can arrive, which
    // leaves the code at 0.
    std::string url = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/";
    HttpResponse response = sendAndWait(client, HttpRequest{HttpMethod::Get, url});
    EXPECT_FALSE(response.succeeded);
    EXPECT_EQ(response.responseCode, 0);
    EXPECT_NE(response.error.find(url), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, PerRequestTimeoutOverridesTheClientsSetting) {
    m_server.setRoute("/slow", HttpRoute{200, "late", {}, 2000ms});
    HttpClient client(m_queue);  // 60 s by default
    HttpRequest request{HttpMethod::Get, m_server.url("/slow")};
    request.totalTimeout = 200ms;
    auto started = std::chrono::steady_clock::now();
    HttpResponse response = sendAndWait(client, request);
    EXPECT_FALSE(response.succeeded);
    // The bound lies below the server's 2000 ms delay, so meeting it means the 200 ms timeout
    // ended the request and not the late answer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1900ms);
}

// A listener whose accept queue is full drops new connection attempts, so connecting hangs:
// the connect timeout must end it, well before the total timeout.
TEST_F(HttpClientTest, ConnectTimeoutEndsAHangingConnect) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays 0, so the system picks a free one at bind. getsockname then writes it into
    // the same address, which the fillers and the URL use afterwards.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {  // fill the accept queue; later attempts are not answered
        // Non-blocking, because a connect that gets no answer would otherwise hang the test
        // itself.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        fillers.push_back(fd);
    }
    // Gives the fillers' handshakes time to take up the queue before the client tries.
    std::this_thread::sleep_for(50ms);

    HttpClientSettings settings;
    settings.connectTimeout = 300ms;
    // Far above the 5 s bound checked below, so an end within that bound can't come from the total
    // timeout.
    settings.totalTimeout = 20s;
    HttpClient client(m_queue, settings);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    auto started = std::chrono::steady_clock::now();
    HttpResponse response = sendAndWait(client, HttpRequest{HttpMethod::Get, url});
    auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(response.succeeded);
    EXPECT_EQ(response.responseCode, 0);
    EXPECT_NE(response.error.find(url), std::string::npos) << response.error;
    EXPECT_LT(took, 5s) << response.error;
    // Without its first letter the word matches both "Connect" and "connect".
    EXPECT_NE(response.error.find("onnect"), std::string::npos) << response.error;
    for (int fd : fillers) {
        ::close(fd);
    }
    ::close(listener);
}

// A file address must fail without any content being read, so the body stays empty and the error
// names the address.
TEST_F(HttpClientTest, OtherSchemesAreRefused) {
    HttpClient client(m_queue);
    HttpResponse response = sendAndWait(client, HttpRequest{HttpMethod::Get, "file:///etc/passwd"});
    EXPECT_FALSE(response.succeeded);
    EXPECT_TRUE(response.body.empty());
    EXPECT_NE(response.error.find("file:///etc/passwd"), std::string::npos);
}

TEST_F(HttpClientTest, AnswerLargerThanTheLimitFails) {
    m_server.setRoute("/big", HttpRoute{200, std::string(100000, 'b')});
    HttpClientSettings settings;
    // The answer is a hundred times this size, and the error has to state the limit.
    settings.maxResponseBytes = 1000;
    HttpClient client(m_queue, settings);
    HttpResponse response = sendAndWait(client, HttpRequest{HttpMethod::Get, m_server.url("/big")});
    EXPECT_FALSE(response.succeeded);
    EXPECT_NE(response.error.find("larger than 1000 bytes"), std::string::npos) << response.error;
}

// Sends 64 requests with mixed results and delays of 0 to 30 ms, so completions may arrive in
// another order than they were sent. The tag ties each response to its request.
TEST_F(HttpClientTest, ManyRequestsAtOnceEachCompleteExactlyOnce) {
    constexpr int kRequests = 64;
    for (int i = 0; i < kRequests; ++i) {
        // Multiples of 3 get a 500, the rest a 200: request 3 must fail and request 4 must
        // succeed.
        int status = i % 3 == 0 ? 500 : 200;
        m_server.setRoute("/r" + std::to_string(i),
                          HttpRoute{status, "body" + std::to_string(i), {}, (i % 4) * 10ms});
    }
    HttpClient client(m_queue);
    std::vector<HttpResponse> responses;
    for (int i = 0; i < kRequests; ++i) {
        HttpRequest request{HttpMethod::Get, m_server.url("/r" + std::to_string(i))};
        request.tag = std::to_string(i);
        // The callbacks run in the drain on this thread, so the vector needs no lock.
        client.send(request, [&](const HttpResponse& r) { responses.push_back(r); });
    }
    drainUntil(responses, kRequests);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(m_queue.drain(), 0u);
    std::map<int, int> seen;
    for (const HttpResponse& r : responses) {
        int i = std::stoi(r.tag);
        ++seen[i];
        EXPECT_EQ(r.body, "body" + std::to_string(i));
        EXPECT_EQ(r.succeeded, i % 3 != 0);
    }
    // 64 different tags, each with a count of one, rule out both lost and doubled completions.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kRequests));
    for (const auto& [i, count] : seen) {
        EXPECT_EQ(count, 1) << "request " << i;
    }
}

TEST_F(HttpClientTest, DestroyingTheClientCompletesEveryRequestInFlightOnce) {
    m_server.setRoute("/slow", HttpRoute{200, "late", {}, 5000ms});
    m_server.setRoute("/fast", HttpRoute{200, "quick"});
    // Declared outside the client's scope because the callbacks write to it after the client has
    // gone.
    std::vector<HttpResponse> responses;
    {
        HttpClient client(m_queue);
        for (int i = 0; i < 10; ++i) {
            // Odd numbers go to the slow route, so 1, 3, 5, 7 and 9 are still in flight when the
            // client is destroyed.
            client.send(HttpRequest{HttpMethod::Get, m_server.url(i % 2 ? "/slow" : "/fast")},
                        [&](const HttpResponse& r) { responses.push_back(r); });
        }
        // Time for the five fast answers to come in. Their completions stay queued, since nothing
        // drains inside this scope.
        std::this_thread::sleep_for(200ms);
    }
    // A single drain without waiting is enough only if the destructor has queued all remaining
    // completions before it returns.
    m_queue.drain();
    ASSERT_EQ(responses.size(), 10u);
    int cancelled = 0;
    for (const HttpResponse& r : responses) {
        if (!r.succeeded) {
            ++cancelled;
            EXPECT_NE(r.error.find("cancelled"), std::string::npos) << r.error;
        }
    }
    EXPECT_EQ(cancelled, 5);
}

// The probe is static and returns its result directly, so it needs neither a client nor the queue.
// An empty 204 answer counts as reachable.
TEST_F(HttpClientTest, ProbeBlocksAndReportsReachability) {
    m_server.setRoute("/generate_204", HttpRoute{204, ""});
    HttpProbeResult up = HttpClient::probe(m_server.url("/generate_204"), 2000ms);
    EXPECT_TRUE(up.reachable) << up.error;
    EXPECT_EQ(up.responseCode, 204);

    std::string refused =
        "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::unusedPort()) + "/";
    HttpProbeResult down = HttpClient::probe(refused, 2000ms);
    EXPECT_FALSE(down.reachable);
    EXPECT_NE(down.error.find(refused), std::string::npos);

    m_server.setRoute("/hang", HttpRoute{200, "", {}, 5000ms});
    auto started = std::chrono::steady_clock::now();
    HttpProbeResult slow = HttpClient::probe(m_server.url("/hang"), 200ms);
    EXPECT_FALSE(slow.reachable);
    // Well below the server's 5000 ms, so the probe's own 200 ms limit must have ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3000ms);
}

}  // namespace
}  // namespace engine
