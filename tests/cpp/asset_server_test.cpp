// The asset server over real sockets: its own thread, the refusals of
// malformed heads and the reclaiming of idle, closed and slow connections.
#include "asset_server.h"
#include "loopback_client.h"
#include "test_store.h"
#include "unique_fd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>

namespace zandel {
namespace {

using namespace std::chrono_literals;

// The first bytes the server answers, or "" when it closes first (10 s at most).
std::string firstAnswer(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 10000) <= 0)
        return "no answer";
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n <= 0 ? "" : std::string(buffer, static_cast<std::size_t>(n));
}

std::string ask(int port, const std::string& request) {
    UniqueFd fd = connectTo(port);
    ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    return firstAnswer(fd.get());
}

// Sockets of this process on `port` in a TCP state ("08" is CLOSE-WAIT).
int socketsInState(int port, const char* state) {
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, ":%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    int count = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, st;
        fields >> slot >> local >> remote >> st;
        count += local.ends_with(portHex) && st == state ? 1 : 0;
    }
    return count;
}

// Open file descriptors of this process.
int openFds() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count - 3; // ".", ".." and the directory's own descriptor
}

// Waits up to `limit` for `done` to hold; true when it did.
template <typename Condition> bool waitUntil(Condition done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class AssetServerTest : public testing::Test {
protected:
    void SetUp() override {
        auto started = gtk::AssetServer::start(
            pages_.store(), "zandel.localhost",
            {.idleTimeout = 1s, .headTimeout = 1s, .maxTargetBytes = 8192, .maxHeadBytes = 16384});
        ASSERT_TRUE(started) << started.error();
        server_ = std::move(*started);
    }
    test::TestStore pages_{{{"/index.html", "<p>root</p>"}}};
    std::unique_ptr<gtk::AssetServer> server_;
};

TEST_F(AssetServerTest, ServesFromItsOwnThreadAndRefusesMalformedHeads) {
    // No main loop runs in this test: the server serves from its own thread.
    const int port = server_->port();
    EXPECT_TRUE(ask(port, "GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\n\r\n")
                    .starts_with("HTTP/1.1 200 "));
    const struct {
        std::string request;
        const char* status;
    } cases[] = {
        {"GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\nHost: "
         "evil.example\r\n\r\n",
         "HTTP/1.1 400 "},
        {"GET http://zandel.localhost/" + std::string(9000, 'a') +
             " HTTP/1.1\r\nHost: zandel.localhost\r\n\r\n",
         "HTTP/1.1 414 "},
        {"GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\nX-Big: " +
             std::string(20000, 'b') + "\r\n\r\n",
         "HTTP/1.1 431 "},
        {"GET http://evil.example/ HTTP/1.1\r\nHost: evil.example\r\n\r\n", "HTTP/1.1 403 "},
    };
    for (const auto& c : cases) {
        const std::string answer = ask(port, c.request);
        EXPECT_TRUE(answer.starts_with(c.status))
            << c.request.substr(0, 60) << " -> " << answer.substr(0, 40);
    }
}

TEST_F(AssetServerTest, ClosedIdleAndSlowConnectionsAreReclaimed) {
    const int port = server_->port();
    // Keep-alive connections the client closes after one request.
    for (int i = 0; i < 20; ++i) {
        UniqueFd fd = connectTo(port);
        const std::string request =
            "GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\n\r\n";
        ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
        ASSERT_TRUE(firstAnswer(fd.get()).starts_with("HTTP/1.1 200 "));
    }
    // An idle connection and one that sends a byte now and then.
    UniqueFd idle = connectTo(port);
    UniqueFd slow = connectTo(port);
    const std::string head = "GET http://zandel.localhost/ HTTP/1.1\r\n";
    bool slowClosed = false;
    for (std::size_t i = 0; i < head.size() && !slowClosed; ++i) {
        slowClosed = ::send(slow.get(), &head[i], 1, MSG_NOSIGNAL) < 0;
        std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(socketsInState(port, "08"), 0) << "sockets left in CLOSE-WAIT";
    EXPECT_EQ(firstAnswer(idle.get()), "");
    EXPECT_TRUE(slowClosed || firstAnswer(slow.get()).empty());
}

TEST_F(AssetServerTest, AKeepAliveConnectionLeftIdleIsClosedNotForgotten) {
    // The web view's network process keeps connections for reuse. One reused
    // after the server's idle limit must have been closed by the server (the
    // client then opens another) or be answered, never left silent: a silent
    // one hangs the navigation or script load sent on it.
    UniqueFd fd = connectTo(server_->port());
    const std::string request =
        "GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\n\r\n";
    ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    // The whole first answer, head and body, may come in pieces.
    std::string first;
    while (!first.ends_with("<p>root</p>")) {
        const std::string piece = firstAnswer(fd.get());
        ASSERT_FALSE(piece.empty() || piece == "no answer") << first;
        first += piece;
    }
    ASSERT_TRUE(first.starts_with("HTTP/1.1 200 "));
    std::this_thread::sleep_for(2500ms);
    ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = firstAnswer(fd.get());
    EXPECT_TRUE(answer.empty() || answer.starts_with("HTTP/1.1 200 ")) << answer.substr(0, 40);
}

TEST(AssetServerClosing, ConnectionsTheClientClosedAreClosedAtOnce) {
    // Read timeouts far longer than the wait below: only noticing the
    // client's close frees these descriptors in time.
    test::TestStore pages{{{"/index.html", "<p>root</p>"}}};
    auto started = gtk::AssetServer::start(pages.store(), "zandel.localhost",
                                           {.idleTimeout = 60s, .headTimeout = 60s});
    ASSERT_TRUE(started) << started.error();
    const int port = (*started)->port();
    const int before = openFds();
    const std::string request =
        "GET http://zandel.localhost/ HTTP/1.1\r\nHost: zandel.localhost\r\n\r\n";
    for (int i = 0; i < 30; ++i) {
        UniqueFd fd = connectTo(port);
        ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
        ASSERT_TRUE(firstAnswer(fd.get()).starts_with("HTTP/1.1 200 "));
    }
    EXPECT_TRUE(waitUntil([&] { return openFds() <= before; }, 5s))
        << "open fds " << openFds() << ", before " << before << "; sockets in CLOSE-WAIT "
        << socketsInState(port, "08");
}

} // namespace
} // namespace zandel
