#pragma once
// The HTTP/1.1 server: Boost.Beast on Asio. I/O runs on a few threads; handlers
// run on a separate worker pool so a slow database call or model request never
// holds up other connections.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace zandel::service {

class Router;
struct Services;

class Server {
public:
    Server(Services& services, const Router& router);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Binds (port 0: any free port) and serves on background threads. Returns the
    // bound port; throws when the address cannot be bound.
    std::uint16_t start(const std::string& address, std::uint16_t port, std::size_t ioThreads = 2);

    // Stops accepting, closes every connection and joins the threads.
    void stop();

    // The first half of a graceful stop: the listening socket closes (a new
    // connection is refused once this returns), kept-alive connections waiting for
    // a next request close, and answers still to come end with "Connection: close".
    // Requests in flight go on.
    void beginDrain();

    // Waits up to `grace` for the open connections to end, then stops. true when
    // every connection ended in time.
    bool finishDrain(std::chrono::milliseconds grace);

    // For main: blocks until SIGINT or SIGTERM, drains for up to the configured
    // grace (a second signal cuts it short), then stops.
    void waitForSignal();

    std::size_t openConnections() const;

    struct State; // shared with the connections, defined in server.cpp

private:
    std::unique_ptr<State> state_;
};

} // namespace zandel::service
