#pragma once
// The HTTP/1.1 server: Boost.Beast on Asio. I/O runs on a few threads; handlers
// run on a separate worker pool so a slow database call or model request never
// holds up other connections.
#include <atomic>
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

    // Blocks until stop() is called or SIGINT/SIGTERM arrives (for main).
    void waitForSignal();

    std::size_t openConnections() const;

    struct State; // shared with the connections, defined in server.cpp

private:
    std::unique_ptr<State> state_;
};

} // namespace zandel::service
