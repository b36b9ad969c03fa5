// Stopping for a restart behind a balancer: /healthz says whether to send requests
// here, and a drain refuses new connections while the requests in flight finish.
#include "service_fixture.h"

#include "http/response.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace zandel::service::testing {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// A handler that waits until the test lets it answer.
class Gate {
public:
    void enterAndWait() {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool waitUntilEntered() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return entered_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool open_ = false;
};

class DrainTest : public ServiceFixture {
protected:
    void addRoutes(Router& router) override {
        router.add("GET", "/test/slow", [this](const Request&, Services&) {
            gate_.enterAndWait();
            Response response;
            response.contentType = "text/plain";
            response.body = "done";
            return response;
        });
    }

    void TearDown() override {
        gate_.open(); // a failed test must not leave a worker waiting
        ServiceFixture::TearDown();
    }

    // A connection with a request sent and its answer not read yet.
    std::unique_ptr<beast::tcp_stream> sendRequest(const std::string& path) {
        auto stream = std::make_unique<beast::tcp_stream>(io_);
        stream->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
        http::request<http::empty_body> request(http::verb::get, path, 11);
        request.set(http::field::host, hostName());
        request.keep_alive(true);
        http::write(*stream, request);
        return stream;
    }

    // The answer on `stream`, or status 0 when none came within 10 s. Asynchronous
    // reads, so the stream's time limit applies.
    http::response<http::string_body> readAnswer(beast::tcp_stream& stream) {
        stream.expires_after(std::chrono::seconds(10));
        beast::flat_buffer buffer;
        http::response<http::string_body> answer;
        http::async_read(stream, buffer, answer, [](beast::error_code, std::size_t) {});
        io_.restart();
        io_.run();
        return answer;
    }

    // The error that ended a read on `stream` (an error "timeout" after 5 s).
    beast::error_code readEnd(beast::tcp_stream& stream) {
        stream.expires_after(std::chrono::seconds(5));
        char byte = 0;
        beast::error_code end;
        stream.async_read_some(net::buffer(&byte, 1),
                               [&end](beast::error_code error, std::size_t) { end = error; });
        io_.restart();
        io_.run();
        return end;
    }

    net::io_context io_;
    Gate gate_;
};

TEST_F(DrainTest, HealthzIsReadyUntilTheDrainAndKeepsItsHostGate) {
    const Answer ready = call("GET", "/healthz");
    EXPECT_EQ(ready.status, 200u);
    EXPECT_EQ(ready.json(), nlohmann::json({{"status", "ok"}}));
    EXPECT_EQ(ready.header("cache-control"), "no-store");

    // A balancer's check names a host the service accepts, like any client.
    const std::string foreign =
        rawExchange("GET /healthz HTTP/1.1\r\nHost: elsewhere.example\r\n\r\n");
    EXPECT_EQ(statusLine(foreign), "HTTP/1.1 421 Misdirected Request");

    services_->draining = true;
    const Answer draining = call("GET", "/healthz");
    EXPECT_EQ(draining.status, 503u);
    EXPECT_EQ(draining.json(), nlohmann::json({{"status", "draining"}}));
}

TEST_F(DrainTest, RequestsInFlightFinishWhileNewConnectionsAreRefused) {
    auto slow = sendRequest("/test/slow");
    ASSERT_TRUE(gate_.waitUntilEntered());
    // A kept-alive connection that already had its answer and waits for more.
    auto idle = sendRequest("/healthz");
    EXPECT_EQ(readAnswer(*idle).result_int(), 200u);

    server_->beginDrain();

    tcp::socket late(io_);
    beast::error_code refused;
    late.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_), refused);
    EXPECT_EQ(refused, net::error::connection_refused);

    // The idle connection is closed instead of waiting for its idle time.
    EXPECT_EQ(readEnd(*idle), net::error::eof);

    gate_.open();
    const auto answer = readAnswer(*slow);
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_EQ(answer.body(), "done");
    EXPECT_FALSE(answer.keep_alive()) << "the client must take its next request elsewhere";

    EXPECT_TRUE(server_->finishDrain(std::chrono::seconds(10)));
    EXPECT_EQ(server_->openConnections(), 0u);
}

TEST_F(DrainTest, AConnectionOpenedBeforeTheDrainHasItsFirstRequestAnswered) {
    // A balancer connected just before the drain and sends its request just after: the
    // request reached this instance and could not be sent elsewhere, so it is answered.
    gate_.open();
    beast::tcp_stream fresh(io_);
    fresh.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
    for (int i = 0; i < 500 && server_->openConnections() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(server_->openConnections(), 1u);
    server_->beginDrain();
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the drain has looked at it

    http::request<http::empty_body> request(http::verb::get, "/test/slow", 11);
    request.set(http::field::host, hostName());
    request.keep_alive(true);
    http::write(fresh, request);
    const auto answer = readAnswer(fresh);
    EXPECT_EQ(answer.result_int(), 200u);
    EXPECT_EQ(answer.body(), "done");
    EXPECT_FALSE(answer.keep_alive());
    EXPECT_TRUE(server_->finishDrain(std::chrono::seconds(10)));
}

TEST_F(DrainTest, TheGraceBoundsTheWaitForARequestThatDoesNotEnd) {
    auto slow = sendRequest("/test/slow");
    ASSERT_TRUE(gate_.waitUntilEntered());
    server_->beginDrain();
    auto finished = std::async(std::launch::async, [this] {
        return server_->finishDrain(std::chrono::milliseconds(200));
    });
    // Past the grace the server stops; it joins its workers, so the handler may end
    // now, but the drain has already given up on its connection.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    gate_.open();
    EXPECT_FALSE(finished.get());
}

} // namespace
} // namespace zandel::service::testing
