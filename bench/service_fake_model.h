#pragma once
// An OpenAI-compatible chat-completions endpoint for the service load bench,
// on a free loopback port. What it does with each request depends on its mode:
//   Silent  – reads the request and says nothing until the mode changes;
//   Slow    – streams a word every 250 ms for 5 s, then [DONE];
//   Instant – answers one word and [DONE] at once.
// Leaving Silent answers every held request at once, so the service's streams
// end and the next load starts on a quiet service.
#include <boost/asio.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zandel::bench {

enum class ModelMode { Silent, Slow, Instant };

class FakeModel {
public:
    FakeModel();
    ~FakeModel();
    FakeModel(const FakeModel&) = delete;
    FakeModel& operator=(const FakeModel&) = delete;

    unsigned short port() const { return port_; }
    void setMode(ModelMode mode);
    // Requests held now by the silent mode.
    int held() const { return held_; }

private:
    void acceptLoop();
    void serve(boost::asio::ip::tcp::socket socket);
    // Waits while the mode is Silent; returns the mode to answer with.
    ModelMode awaitAnswerMode();
    bool stopping();

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::thread acceptThread_;

    std::mutex mutex_;
    std::condition_variable changed_;
    ModelMode mode_ = ModelMode::Instant;
    bool stopping_ = false;
    std::set<int> openSockets_; // native handles, shut down on stop
    std::vector<std::thread> connections_;
    std::atomic<int> held_{0};
};

} // namespace zandel::bench
