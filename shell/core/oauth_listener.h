// The loopback HTTP listener that receives the OAuth redirect from the
// system browser. It binds 127.0.0.1 only, serves one connection at a time
// on its own thread and ends after the first request that carries the
// header `Full-Url`.
#pragma once

#include "json.h"
#include "unique_fd.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>

namespace zandel {

struct ListenerLimits {
    // A client that has not sent a complete request head by then is dropped,
    // so a silent or slow client cannot hold the listener.
    std::chrono::milliseconds readTimeout{5000};
    // Larger request heads are answered 431 and closed.
    std::size_t maxHeadBytes = 16 * 1024;
};

class OAuthListener {
public:
    // Runs on the listener's thread with "oauth://url" and the address, or
    // "oauth://invalid-url" and the parse error.
    using Callback = std::function<void(const std::string& event, const Json& payload)>;

    struct StartResult {
        std::unique_ptr<OAuthListener> listener;
        std::string error;
    };

    // Binds the first port of `ports` that is free on 127.0.0.1.
    static StartResult start(std::span<const int> ports, Callback callback,
                             ListenerLimits limits = {});

    OAuthListener(UniqueFd socket, int port, Callback callback, ListenerLimits limits);
    OAuthListener(const OAuthListener&) = delete;
    OAuthListener& operator=(const OAuthListener&) = delete;
    ~OAuthListener();

    int port() const { return port_; }
    bool finished() const { return finished_.load(); }
    // Ends the listener without an event and waits for its thread.
    void stop();

private:
    enum class Outcome { Next, Callback, Stop };

    void run();
    Outcome serve(int connection, std::string& fullUrl);
    bool waitReadable(int fd, std::chrono::steady_clock::time_point deadline, bool& woken);

    UniqueFd socket_;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
    int port_;
    Callback callback_;
    ListenerLimits limits_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

} // namespace zandel
