// The gate in front of the routes: the host names the service answers to, early
// refusals that still reach the client, and the idle time of kept-alive connections.
#include "http/host_names.h"
#include "service_fixture.h"

#include <boost/asio.hpp>

#include <chrono>
#include <future>
#include <thread>

using namespace zandel::service;
using namespace zandel::service::testing;

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

class HostGate : public ServiceFixture {
protected:
    void adjust(Config& config) override {
        config.publicHosts = {"api.example.com"};
        config.publicBaseUrl = "https://Zandel.example.org:8443/base/";
    }
};

class EarlyRefusals : public ServiceFixture {
protected:
    void adjust(Config& config) override { config.bodyLimit = 64 * 1024; }
};

class KeptAliveConnections : public ServiceFixture {
protected:
    void adjust(Config& config) override {
        config.idleTimeoutSeconds = 1;
        config.requestTimeoutSeconds = 30;
    }
};

// Sends the head and `bodyBytes` of body as fast as the server takes them, then
// returns all the server answered before closing. Like a browser's upload, it
// gives up when the server resets the connection while the body is being sent.
std::string sendWholeRequest(std::uint16_t port, const std::string& head, std::size_t bodyBytes) {
    net::io_context io;
    tcp::socket socket(io);
    socket.connect({net::ip::make_address("127.0.0.1"), port});
    boost::system::error_code error;
    net::write(socket, net::buffer(head), error);
    if (!error) {
        net::write(socket, net::buffer(std::string(bodyBytes, 'x')), error);
    }
    if (error) {
        return "upload failed: " + error.message();
    }
    socket.shutdown(tcp::socket::shutdown_send, error);
    std::string received;
    char chunk[4096];
    for (;;) {
        boost::system::error_code error;
        const std::size_t n = socket.read_some(net::buffer(chunk), error);
        if (error) {
            break;
        }
        received.append(chunk, n);
    }
    return received;
}

} // namespace

TEST_F(HostGate, OnlyTheConfiguredHostNamesAreAnswered) {
    const std::string port = std::to_string(port_);
    struct Case {
        std::string host;
        unsigned status;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1:" + port, 200},
        {"localhost:" + port, 200},
        {"LocalHost:" + port, 200},
        {"[::1]:" + port, 200},
        {"api.example.com", 200},                  // the public host setting
        {"zandel.example.org:8443", 200},          // the public URL's host
        {"rebound.attacker.example:" + port, 421}, // DNS rebinding
        {"127.0.0.1", 421},                        // another port than the service's
        {"127.0.0.1:1", 421},
        {"localhost:" + port + ".attacker.example", 421},
        {"api.example.com.attacker.example", 421},
        {"", 421},
    };
    for (const Case& c : cases) {
        const Answer answer = call("GET", "/api/test67", {{"Host", c.host}});
        EXPECT_EQ(answer.status, c.status) << "Host: " << c.host;
        if (c.status == 421) {
            EXPECT_EQ(answer.json().value("Message", ""),
                      "This service does not answer to that host name.");
        }
    }
    // A request without any Host header is refused too.
    EXPECT_EQ(statusLine(rawExchange("GET /api/test67 HTTP/1.1\r\nConnection: close\r\n\r\n")),
              "HTTP/1.1 421 Misdirected Request");
}

TEST(HostNames, TheAuthorityOfAUrlLeavesOutUserPathAndLetterCase) {
    EXPECT_EQ(urlAuthority("https://Api.Example.com/base/"), "api.example.com");
    EXPECT_EQ(urlAuthority("http://user:secret@host.example:8080?x"), "host.example:8080");
    EXPECT_EQ(urlAuthority("no scheme here"), "");
}

TEST_F(EarlyRefusals, ClientsSendingOversizedBodiesAllReadThe413) {
    const std::string head = "POST /api/save_note HTTP/1.1\r\nHost: " + hostName() +
                             "\r\nContent-Length: 4194304\r\n\r\n";
    std::vector<std::future<std::string>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::async(std::launch::async, [this, &head] {
            return sendWholeRequest(port_, head, 4 * 1024 * 1024);
        }));
    }
    for (auto& client : clients) {
        const std::string answer = client.get();
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 413 Payload Too Large");
        EXPECT_NE(answer.find("Request body too large"), std::string::npos) << answer;
    }
}

TEST_F(EarlyRefusals, AForeignOriginIsRefusedBeforeItsBodyAndTheRefusalArrives) {
    const std::string head =
        "POST /api/save_note HTTP/1.1\r\nHost: " + hostName() +
        "\r\nOrigin: https://attacker.example\r\nContent-Length: 60000\r\n\r\n";
    std::vector<std::future<std::string>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::async(
            std::launch::async, [this, &head] { return sendWholeRequest(port_, head, 60000); }));
    }
    for (auto& client : clients) {
        EXPECT_EQ(statusLine(client.get()), "HTTP/1.1 403 Forbidden");
    }
}

TEST_F(KeptAliveConnections, AnIdleConnectionClosesAfterTheIdleTime) {
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = rawExchange(
        "GET /api/test67 HTTP/1.1\r\nHost: " + hostName() + "\r\n\r\n", /*waitSeconds=*/6.0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_LT(seconds, 4.0) << "the kept-alive connection stayed open past the idle time";
}

TEST_F(KeptAliveConnections, ARequestUnderWayIsNotCutAtTheIdleTime) {
    // A request whose head arrives slowly is held to the request time, not the idle time.
    net::io_context io;
    tcp::socket socket(io);
    socket.connect({net::ip::make_address("127.0.0.1"), port_});
    net::write(socket, net::buffer(std::string("GET /api/test67 HTTP/1.1\r\n")));
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    net::write(socket, net::buffer("Host: " + hostName() + "\r\nConnection: close\r\n\r\n"));
    std::string received;
    char chunk[4096];
    boost::system::error_code error;
    while (!error) {
        const std::size_t n = socket.read_some(net::buffer(chunk), error);
        received.append(chunk, n);
    }
    EXPECT_EQ(statusLine(received), "HTTP/1.1 200 OK");
}
