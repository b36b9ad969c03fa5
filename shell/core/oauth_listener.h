// The loopback HTTP listener that receives the OAuth redirect from the
// system browser. It binds 127.0.0.1 only, runs on its own thread, reads
// the connections it accepts side by side (so an idle connection the
// browser opened on speculation delays nothing) and ends after the first
// request that carries the header `Full-Url`.
#pragma once

#include "event_callback.h"
#include "result.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <thread>

namespace zandel {

struct ListenerLimits {
    // A client that has not sent a complete request head by then is answered
    // 408 and dropped, so a silent or slow client cannot hold a slot.
    std::chrono::milliseconds readTimeout{5000};
    // Larger request heads are answered 431 and closed.
    std::size_t maxHeadBytes = 16 * 1024;
    // Connections read at the same time; more wait in the accept queue.
    std::size_t maxConnections = 16;
};

class OAuthListener {
public:
    // Called on the listener's thread with "oauth://url" and the address, or
    // "oauth://invalid-url" and the parse error.
    using Callback = EventCallback;

    // Binds the first port of `ports` that is free on 127.0.0.1.
    static Result<std::unique_ptr<OAuthListener>>
    start(std::span<const int> ports, Callback callback, ListenerLimits limits = {});

    OAuthListener(const OAuthListener&) = delete;
    OAuthListener& operator=(const OAuthListener&) = delete;
    ~OAuthListener();

    int port() const { return port_; }
    bool finished() const;
    // Ends the listener without an event and waits for its thread.
    void stop();

    // The sockets and the event loop, defined in the .cpp.
    struct Server;

private:
    OAuthListener(std::unique_ptr<Server> server, int port);

    std::unique_ptr<Server> server_;
    int port_;
    std::thread thread_;
};

} // namespace zandel
