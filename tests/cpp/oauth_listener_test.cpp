// The loopback listener over real sockets on 127.0.0.1.
#include "loopback_client.h"
#include "oauth_listener.h"
#include "unique_fd.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>

namespace zandel {
namespace {

using namespace std::chrono_literals;

// Holds a port for as long as the returned descriptor lives. Port 0 lets the kernel choose a free
// one, which portOf() then reads back. If bind or listen fails, the result is empty.
UniqueFd listeningSocket(int port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 1) != 0)
        return {};
    return fd;
}

int portOf(const UniqueFd& fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // The kernel stores the port in network byte order. Should getsockname fail, the zeroed
    // address gives 0.
    return ntohs(address.sin_port);
}

// A port that was free a moment ago.
int freePort() {
    // The temporary socket is closed at the end of this statement, which releases the port for the
    // listener under test.
    return portOf(listeningSocket(0));
}

// Reads until the server closes (or 10 s pass, so a broken listener fails
// the test instead of hanging it).
std::string readAll(int fd) {
    std::string out;
    char buffer[4096];
    while (true) {
        pollfd pfd{fd, POLLIN, 0};
        // The 10 s start again with each wait, so a long answer that keeps arriving is still read
        // to its end.
        if (::poll(&pfd, 1, 10000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // An orderly close and a reset both end the reading; whatever came before is returned, or
        // an empty string if nothing did.
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

// Works only with a server that closes after its answer: readAll() returns at the close, and a
// connection kept open would cost the full 10 s.
std::string roundTrip(int port, const std::string& request) {
    UniqueFd fd = connectTo(port);
    // This text matches no expected status line, so the caller's check fails and shows the reason.
    if (!fd)
        return "connect failed";
    ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL);
    return readAll(fd.get());
}

std::string body(const std::string& response) {
    const auto end = response.find("\r\n\r\n");
    // The 4 skips the blank line's "\r\n\r\n". A response whose head never ended gives an empty
    // body.
    return end == std::string::npos ? "" : response.substr(end + 4);
}

// Gathers the listener's events, which arrive while the test's own thread is busy with sockets;
// the mutex guards the list and the condition variable wakes a waiting test.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<std::string, std::string>> received;

    // The returned function keeps a pointer to this object, so the object must outlive any
    // listener that was given it.
    OAuthListener::Callback callback() {
        return [this](const std::string& event, const Json& payload) {
            std::lock_guard lock(mutex);
            received.emplace_back(event, payload.dump());
            changed.notify_all();
        };
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        // The condition is tested before the first sleep, so events that came earlier count too.
        // The result is false if fewer than `count` have arrived after 10 s.
        return changed.wait_for(lock, 10s, [&] { return received.size() >= count; });
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return received.size();
    }
};

class LoopbackListener : public testing::Test {
protected:
    void start(ListenerLimits limits = {}) {
        // Each test gets a port of its own choosing from the kernel, and with a single port in the
        // list the listener must report that very one.
        port_ = freePort();
        const std::vector<int> ports = {port_};
        auto result = OAuthListener::start(ports, events_.callback(), limits);
        ASSERT_TRUE(result) << result.error();
        listener_ = std::move(*result);
        ASSERT_EQ(listener_->port(), port_);
    }

    // Builds the request that the return page's script would send: the Full-Url field is what
    // makes the listener emit its event and end. It names port_, so start() has to come first.
    std::string fullUrlRequest(const std::string& url) {
        return "GET /cb HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
               "\r\nFull-Url: " + url + "\r\n\r\n";
    }

    // Declared before listener_ and therefore destroyed after it, because the listener's callback
    // points into this object.
    Events events_;
    int port_ = 0;
    std::unique_ptr<OAuthListener> listener_;
};

// Walks through a whole sign-in: the browser loads the page, asks for an icon, and the page then
// reports its full address. Only that last request may produce an event and end the listener.
TEST_F(LoopbackListener, ServesTheReturnPageThenEndsOnFullUrl) {
    start();
    const std::string host = "localhost:" + std::to_string(port_);
    const std::string page = roundTrip(port_, "GET /?code=abc HTTP/1.1\r\nHost: " + host +
                                                  "\r\nAccept: text/html\r\n\r\n");
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page;
    EXPECT_NE(page.find("Content-Type: text/html"), std::string::npos);
    // The length is checked against the bytes really received, so a header that disagrees with the
    // body fails.
    EXPECT_NE(page.find("Content-Length: " + std::to_string(body(page).size()) + "\r\n"),
              std::string::npos);
    EXPECT_TRUE(body(page).starts_with("<html><head><script>"));
    EXPECT_NE(body(page).find("http://" + host + "/cb"), std::string::npos);
    EXPECT_TRUE(body(page).ends_with("<body>Please return to the app.</body></html>"));

    // The browser's page stays served until the callback arrives.
    EXPECT_TRUE(roundTrip(port_, "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
                    .starts_with("HTTP/1.1 200 OK"));
    EXPECT_EQ(events_.size(), 0u);

    // The escaped slash and the fragment are there to show that the URL reaches the event
    // unchanged, neither decoded nor cut at the #.
    const std::string url = "http://localhost:" + std::to_string(port_) + "/?code=4%2F0A&x=1#frag";
    const std::string answer = roundTrip(port_, fullUrlRequest(url));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;
    ASSERT_TRUE(events_.waitFor(1));
    EXPECT_EQ(events_.received[0].first, "oauth://url");
    EXPECT_EQ(events_.received[0].second, Json(url).dump());

    // The listener is gone: its port is free again and nothing answers.
    for (int i = 0; i < 100 && !listener_->finished(); ++i)
        std::this_thread::sleep_for(20ms);
    // The answer and the event can come before the listener is fully down, hence the polling
    // above, at most 100 times 20 ms, before this check.
    EXPECT_TRUE(listener_->finished());
    EXPECT_FALSE(connectTo(port_));
    EXPECT_EQ(events_.size(), 1u);
    // A new sign-in can listen on the same port right away.
    const std::vector<int> again = {port_};
    // Binding the port that has just served connections must work at once, without waiting for the
    // old ones to expire.
    EXPECT_TRUE(OAuthListener::start(again, events_.callback()).ok());
}

// An unusable address still produces an event, under another name and with the parse error as
// payload in place of a URL.
TEST_F(LoopbackListener, InvalidFullUrlEmitsInvalidUrlWithTheParseError) {
    start();
    roundTrip(port_, fullUrlRequest("not a url"));
    ASSERT_TRUE(events_.waitFor(1));
    EXPECT_EQ(events_.received[0].first, "oauth://invalid-url");
    EXPECT_TRUE(events_.received[0].second.starts_with("\"invalid URL: "))
        << events_.received[0].second;
}

TEST_F(LoopbackListener, BadRequestsAreRefusedWithoutEndingTheListener) {
    // The limit is 16384 bytes, so the heads with 20000 letters exceed it.
    start({.readTimeout = 5000ms, .maxHeadBytes = 16 * 1024});
    // The second case never ends its head, so the size limit has to act while reading. The case
    // with Full-Url before a broken line shows that the whole head is judged before an event is
    // sent. The TLS bytes are given with their length, 11 plus 4 for the line ends, because they
    // contain zeros that would cut a plain string short.
    const struct {
        std::string request;
        const char* status;
    } cases[] = {
        {"GET / HTTP/1.1\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 431 "},
        {"GET / HTTP/1.1\r\n" + std::string(20000, 'a'), "HTTP/1.1 431 "},
        {"NONSENSE\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\nNo colon here\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\nFull-Url: http://x\r\nBroken\r\n\r\n", "HTTP/1.1 400 "},
        // Heads the HTTP parser refuses.
        {"GET\r\n\r\n", "HTTP/1.1 400 "},
        {"GET /\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/2.0\r\n\r\n", "HTTP/1.1 400 "},
        {"GET  / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1 extra\r\n\r\n", "HTTP/1.1 400 "},
        {"G(T / HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\n: value\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\nBad Name: v\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\nA: b\nC: d\r\n\r\n", "HTTP/1.1 400 "},
        {"GET / HTTP/1.1\r\nA: b\x01\r\n\r\n", "HTTP/1.1 400 "},
        {std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15),
         "HTTP/1.1 400 "}, // a TLS hello
    };
    for (const auto& c : cases) {
        const std::string answer = roundTrip(port_, c.request);
        EXPECT_TRUE(answer.starts_with(c.status)) << c.request.substr(0, 40) << " -> " << answer;
    }
    EXPECT_EQ(events_.size(), 0u);
    EXPECT_FALSE(listener_->finished());

    // A good callback after all the refusals proves that the listener still serves and was not
    // merely left unfinished.
    roundTrip(port_, fullUrlRequest("https://after.example/"));
    ASSERT_TRUE(events_.waitFor(1));
    EXPECT_EQ(events_.received[0].second, "\"https://after.example/\"");
}

TEST_F(LoopbackListener, SilentClientsAreAnswered408WhileTheListenerKeepsRunning) {
    // 300 ms is far below the 10 s that readAll() waits, so the 408 is seen as soon as the
    // listener gives up.
    start({.readTimeout = 300ms, .maxHeadBytes = 16 * 1024});
    UniqueFd silent = connectTo(port_);
    ASSERT_TRUE(silent);
    // Eight bytes of an unfinished request line do not exempt a connection from the timeout: it
    // gets the same answer as one that sent nothing.
    UniqueFd slow = connectTo(port_);
    ASSERT_TRUE(slow);
    ::send(slow.get(), "GET / HT", 8, MSG_NOSIGNAL);
    EXPECT_TRUE(readAll(silent.get()).starts_with("HTTP/1.1 408 "));
    EXPECT_TRUE(readAll(slow.get()).starts_with("HTTP/1.1 408 "));
    EXPECT_FALSE(listener_->finished());

    const std::string answer = roundTrip(port_, fullUrlRequest("http://localhost/?code=1"));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << answer;
    ASSERT_TRUE(events_.waitFor(1));
    EXPECT_EQ(events_.received[0].first, "oauth://url");
}

// Browsers open idle connections on speculation. With a read timeout far
// longer than roundTrip() waits, the callback is answered only if the
// listener reads connections side by side, including more idle ones than
// it reads at once.
TEST_F(LoopbackListener, IdleConnectionsDoNotDelayTheCallback) {
    // The 60 s timeout rules out that an idle connection simply expires in time for the callback.
    // Three idle connections and one request at a time make four, the value of maxConnections.
    start({.readTimeout = 60s, .maxHeadBytes = 16 * 1024, .maxConnections = 4});
    std::vector<UniqueFd> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(connectTo(port_));
        ASSERT_TRUE(idle.back());
    }
    // The return page is served beside the idle ones.
    const std::string page = roundTrip(port_, "GET /?code=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK")) << page;

    const std::string answer = roundTrip(port_, fullUrlRequest("http://localhost/?code=2"));
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200 OK")) << answer;
    ASSERT_TRUE(events_.waitFor(1));
    EXPECT_EQ(events_.received[0].second, "\"http://localhost/?code=2\"");
    // The listener ended with its callback and let the idle connections go.
    for (const auto& fd : idle)
        EXPECT_EQ(readAll(fd.get()), "");
}

TEST_F(LoopbackListener, StopEndsWithoutAnEvent) {
    start();
    UniqueFd idle = connectTo(port_); // a connection in progress does not block stop()
    ASSERT_TRUE(idle);
    // finished() is checked right afterwards without polling, so stop() must return only when the
    // listener has ended and its port is closed.
    listener_->stop();
    EXPECT_TRUE(listener_->finished());
    EXPECT_FALSE(connectTo(port_));
    EXPECT_EQ(events_.size(), 0u);
}

TEST(LoopbackListenerPorts, TakesTheFirstBindablePort) {
    // Both sockets stay open to the end of the test, which keeps their ports taken for every start
    // below.
    UniqueFd busyA = listeningSocket(0);
    UniqueFd busyB = listeningSocket(0);
    ASSERT_TRUE(busyA && busyB);
    const int free = freePort();
    Events events;

    // The free port stands last, so the listener has to fail on two ports and go on before it
    // succeeds.
    const std::vector<int> list = {portOf(busyA), portOf(busyB), free};
    auto started = OAuthListener::start(list, events.callback());
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ((*started)->port(), free);

    // Every port busy (the listener itself now holds `free`).
    auto none = OAuthListener::start(list, events.callback());
    EXPECT_FALSE(none);
    // The error must carry the system's own reason for the failed bind, not just say that no port
    // was left.
    EXPECT_NE(none.error().find("Address already in use"), std::string::npos) << none.error();

    // With no ports there is no system error to pass on, yet the caller must still get a message.
    auto empty = OAuthListener::start({}, events.callback());
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.error().empty());
}

// The kernel's table of TCP sockets shows where the listener is bound.
TEST(LoopbackListenerPorts, BindsLoopbackOnly) {
    Events events;
    const std::vector<int> ports = {freePort()};
    auto started = OAuthListener::start(ports, events.callback());
    ASSERT_TRUE(started) << started.error();
    std::ifstream table("/proc/net/tcp");
    char portHex[8];
    // The table writes ports as four upper-case hex digits: 3000 becomes ":0BB8". The leading
    // colon keeps the match to the port part of the address.
    std::snprintf(portHex, sizeof portHex, ":%04X", ports[0]);
    std::vector<std::string> listening;
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is LISTEN. The table's heading line goes through the same split and drops out
        // here, as its fourth word is no state code.
        if (local.ends_with(portHex) && state == "0A")
            listening.push_back(local);
    }
    EXPECT_EQ(listening, std::vector<std::string>{std::string("0100007F") + portHex});
}

} // namespace
} // namespace zandel
