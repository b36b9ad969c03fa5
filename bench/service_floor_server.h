#pragma once
// The floor of the service load bench: a minimal Boost.Beast HTTP server on a
// free loopback port that answers every request with a small fixed JSON text,
// the size of GET /api/user's answer. It serves one connection at a time on
// its own thread: the bench reaches it with a single keep-alive client.
#include <boost/asio.hpp>

#include <atomic>
#include <thread>

namespace zandel::bench {

class FloorServer {
public:
    FloorServer();
    ~FloorServer();
    FloorServer(const FloorServer&) = delete;
    FloorServer& operator=(const FloorServer&) = delete;

    unsigned short port() const { return port_; }

private:
    void serve();

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false}; // set before the waking connection
    std::thread thread_;
};

} // namespace zandel::bench
