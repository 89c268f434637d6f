/*
 * Checks that the HTTP client verifies server certificates, using a real TLS server on the
 * loopback address. The fixture makes a self-signed certificate for one day, starts openssl as a
 * child process with it and waits until the port accepts connections. The same request is then
 * sent twice across the tests, once with default settings and once with the certificate given as
 * the CA bundle. Teardown stops the child and deletes the key files.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/network/HttpClient.h"
#include "engine/threading/MainThreadQueue.h"
#include "tests/support/LoopbackHttpServer.h"

namespace engine {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A plain TCP connect without TLS, enough to see that the server is listening.
bool canConnect(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return ok;
}

// A TLS server with a self-signed certificate for 127.0.0.1 (openssl s_server), started and
// stopped by the test.
class HttpsVerificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "openssl not installed";
        }
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        m_folder = fs::temp_directory_path() / ("tls-" + std::to_string(getpid()));
        fs::create_directories(m_folder);
        m_cert = (m_folder / "cert.pem").string();
        m_key = (m_folder / "key.pem").string();
        std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            m_key + "' -out '" + m_cert + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(make.c_str()), 0);
        m_port = test_support::LoopbackHttpServer::unusedPort();
        m_server = fork();
        ASSERT_GE(m_server, 0);
        if (m_server == 0) {
            std::string accept = "127.0.0.1:" + std::to_string(m_port);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", accept.c_str(),
                   "-cert", m_cert.c_str(), "-key", m_key.c_str(), static_cast<char*>(nullptr));
            // Reached only if exec failed. _exit ends the child without running the test program's
            // exit handlers or flushing its copied buffers.
            _exit(127);
        }
        // Up to 200 tries 20 ms apart, so about 4 s for the server to start.
        for (int i = 0; i < 200 && !canConnect(m_port); ++i) {
            std::this_thread::sleep_for(20ms);
        }
        ASSERT_TRUE(canConnect(m_port)) << "openssl s_server did not start";
    }

    void TearDown() override {
        // The check matters when setup ended before the fork: kill with -1 would signal every
        // process this user may signal.
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            // Collects the child, so that it doesn't stay behind as a zombie.
            waitpid(m_server, nullptr, 0);
        }
        fs::remove_all(m_folder);
    }

    HttpResponse get(const HttpClientSettings& settings) {
        HttpClient client(m_queue, settings);
        std::vector<HttpResponse> responses;
        client.send(
            HttpRequest{HttpMethod::Get, "https://127.0.0.1:" + std::to_string(m_port) + "/"},
            [&](const HttpResponse& r) { responses.push_back(r); });
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (responses.empty() && std::chrono::steady_clock::now() < deadline) {
            m_queue.drain();
            std::this_thread::sleep_for(1ms);
        }
        return responses.empty() ? HttpResponse{} : responses.front();
    }

    fs::path m_folder;
    std::string m_cert;
    std::string m_key;
    int m_port = 0;
    pid_t m_server = -1;
    MainThreadQueue m_queue;
};

TEST_F(HttpsVerificationTest, AnUntrustedCertificateIsRefused) {
    HttpResponse response = get(HttpClientSettings{});
    EXPECT_FALSE(response.succeeded);
    // The handshake fails before any HTTP is exchanged, so there is no status.
    EXPECT_EQ(response.responseCode, 0);
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
}

TEST_F(HttpsVerificationTest, ATrustedCertificateIsAccepted) {
    HttpClientSettings settings;
    // A self-signed certificate is its own issuer, so listing it as a CA is what makes the chain
    // verify.
    settings.caBundlePath = m_cert;
    HttpResponse response = get(settings);
    EXPECT_TRUE(response.succeeded) << response.error;
    EXPECT_EQ(response.responseCode, 200);
}

}  // namespace
}  // namespace engine
