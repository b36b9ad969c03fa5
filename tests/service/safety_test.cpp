// Limits that protect the service: head and body sizes, JSON depth, slow and
// surplus connections, attempt limits, cross-origin rules, and streamed answers.
#include "service_fixture.h"

#include <boost/asio.hpp>

#include <chrono>
#include <thread>

using namespace zandel::service;
using namespace zandel::service::testing;

namespace {

class Safety : public ServiceFixture {
protected:
    void adjust(Config& config) override {
        config.bodyLimit = 64 * 1024;
        config.requestTimeoutSeconds = 1;
        config.extraOrigins = {"http://127.0.0.1:47800"};
    }
    void addRoutes(Router& router) override {
        router.add("GET", "/test/stream", [](const Request&, Services&) {
            return streamResponse("text/event-stream; charset=utf-8", [](ResponseStream& out) {
                for (const char* piece : {"data: Hello\n", "data: from\n", "data: [DONE]\n"}) {
                    out.write(piece);
                }
            });
        });
    }
};

// Idle connections must stay open while the test fills the server, however slow
// the machine is.
class ConnectionLimit : public Safety {
protected:
    void adjust(Config& config) override {
        Safety::adjust(config);
        config.requestTimeoutSeconds = 30;
        // Only here: the other tests open a connection per request, and on a busy machine
        // the server may not have let go of the last ones yet.
        config.maxConnections = 3;
    }
};

} // namespace

TEST(SafetyDefaults, LimitsAreSetForUploadsAndLoopback) {
    const Config config;
    EXPECT_EQ(config.bindAddress, "127.0.0.1");
    EXPECT_EQ(config.bodyLimit, 25u * 1024 * 1024);
    EXPECT_GT(config.maxConnections, 0u);
}

TEST_F(Safety, OversizedHeadAndBodyAreRefused) {
    const std::string bigHeader =
        "GET /api/test67 HTTP/1.1\r\nHost: x\r\nx-filler: " + std::string(20 * 1024, 'a') +
        "\r\n\r\n";
    EXPECT_EQ(statusLine(rawExchange(bigHeader)), "HTTP/1.1 431 Request Header Fields Too Large");

    const Answer big =
        call("POST", "/api/save_note", {{"account-id", "x"}}, std::string(65 * 1024, ' '));
    EXPECT_EQ(big.status, 413u);
    // A body announced larger than the limit is refused before it is sent.
    const std::string announced =
        "POST /api/save_note HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\n";
    EXPECT_EQ(statusLine(rawExchange(announced)), "HTTP/1.1 413 Payload Too Large");
}

TEST_F(Safety, DeepJsonIsRefused) {
    const std::string id = createAccount("ann@example.com");
    const std::string deep =
        "{\"NoteName\":\"a\",\"NoteContent\":\"b\",\"x\":" + std::string(10000, '[') +
        std::string(10000, ']') + "}";
    const Answer answer = call("POST", "/api/save_note", {{"account-id", id}}, deep);
    EXPECT_EQ(answer.status, 400u);
    EXPECT_TRUE(services_->documents->listDocuments(id).empty());
}

TEST_F(Safety, SlowClientIsDisconnected) {
    const auto start = std::chrono::steady_clock::now();
    // Half a request head, then silence: the one-second request timeout closes it.
    const std::string answer = rawExchange("GET /api/test67 HTTP/1.1\r\nHost:", 5.0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(answer.empty()) << answer;
    EXPECT_LT(seconds, 4.5) << "the connection stayed open";
}

TEST_F(ConnectionLimit, ConnectionsOverTheLimitGetBusy) {
    namespace net = boost::asio;
    net::io_context io;
    std::vector<net::ip::tcp::socket> idle;
    for (int i = 0; i < 3; ++i) {
        idle.emplace_back(io);
        idle.back().connect({net::ip::make_address("127.0.0.1"), port_});
    }
    // Give the server a moment to accept the three.
    for (int i = 0; i < 100 && server_->openConnections() < 3; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(statusLine(rawExchange("GET /api/test67 HTTP/1.1\r\nHost: x\r\n\r\n", 1.0)),
              "HTTP/1.1 503 Service Unavailable");
    idle.clear();
    for (int i = 0; i < 100 && server_->openConnections() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(call("GET", "/api/test67").status, 200u);
}

TEST_F(Safety, WrongCodesPastTheLimitLockTheSignUp) {
    const Answer created =
        call("POST", "/api/csu",
             {{"n-un", "Ann"}, {"n-pw", "password123"}, {"n-em", "ann@example.com"}});
    const std::string id = created.json()["Message"];
    const std::string code = mailer_->lastCodeFor("ann@example.com");
    const std::string wrong = code == "000000" ? "000001" : "000000";
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(call("POST", "/api/csu2", {{"account-id", id}, {"uic", wrong}}).status, 403u);
    }
    EXPECT_NE(call("POST", "/api/csu2", {{"account-id", id}, {"uic", code}}).status, 200u)
        << "the right code worked after five wrong ones";
    EXPECT_EQ(call("GET", "/api/does_account_id_exist", {{"account-id", id}}).status, 404u);
}

TEST_F(Safety, FailedLoginsPastTheLimitAreRefused) {
    createAccount("ann@example.com");
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(call("POST", "/api/login", {{"un", "ann@example.com"}, {"pw", "wrong-password"}})
                      .status,
                  401u);
    }
    EXPECT_EQ(call("POST", "/api/login", {{"un", "ann@example.com"}, {"pw", "password123"}}).status,
              429u);
    clock_->advanceMillis(15 * 60 * 1000);
    EXPECT_EQ(call("POST", "/api/login", {{"un", "ann@example.com"}, {"pw", "password123"}}).status,
              200u);
}

TEST_F(Safety, CrossOriginRules) {
    const Answer preflight =
        call("OPTIONS", "/api/send_aichat",
             {{"Origin", "http://zandel.localhost"},
              {"Access-Control-Request-Method", "POST"},
              {"Access-Control-Request-Headers", "account-id,chat-id,message-type,fw"}});
    EXPECT_EQ(preflight.status, 204u);
    EXPECT_EQ(preflight.header("access-control-allow-origin"), "http://zandel.localhost");
    EXPECT_NE(preflight.header("access-control-allow-headers").find("chat-id"), std::string::npos);
    EXPECT_NE(preflight.header("access-control-allow-methods").find("POST"), std::string::npos);

    const Answer dev = call("GET", "/api/test67", {{"Origin", "http://localhost:3000"}});
    EXPECT_EQ(dev.status, 200u);
    EXPECT_EQ(dev.header("access-control-allow-origin"), "http://localhost:3000");

    const Answer listed = call("GET", "/api/test67", {{"Origin", "http://127.0.0.1:47800"}});
    EXPECT_EQ(listed.status, 200u);
    EXPECT_EQ(listed.header("access-control-allow-origin"), "http://127.0.0.1:47800");

    for (const char* origin : {"http://evil.example", "null"}) {
        const Answer foreign = call("OPTIONS", "/api/user",
                                    {{"Origin", origin}, {"Access-Control-Request-Method", "GET"}});
        EXPECT_EQ(foreign.status, 403u) << origin;
        EXPECT_EQ(foreign.headers.count("access-control-allow-origin"), 0u) << origin;
        EXPECT_EQ(call("POST", "/api/csu",
                       {{"Origin", origin},
                        {"n-un", "E"},
                        {"n-pw", "password123"},
                        {"n-em", "e@example.com"}})
                      .status,
                  403u)
            << origin;
    }
    EXPECT_TRUE(mailer_->sent().empty());
    const Answer oddHeader = call(
        "OPTIONS", "/api/user",
        {{"Origin", "http://zandel.localhost"}, {"Access-Control-Request-Headers", "x-other"}});
    EXPECT_EQ(oddHeader.status, 403u);
}

TEST_F(Safety, StreamedAnswersArriveChunked) {
    const Answer answer = call("GET", "/test/stream", {{"Origin", "http://zandel.localhost"}});
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.header("transfer-encoding"), "chunked");
    EXPECT_EQ(answer.header("content-type"), "text/event-stream; charset=utf-8");
    EXPECT_EQ(answer.header("access-control-allow-origin"), "http://zandel.localhost");
    EXPECT_EQ(answer.body, "data: Hello\ndata: from\ndata: [DONE]\n");
}
