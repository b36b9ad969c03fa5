// Serves the asset store as http://zandel.localhost/ from an in-process
// HTTP server on 127.0.0.1. The web view reaches it as its proxy for plain
// http, so it answers only requests for the app host and forwards nothing.
//
// The server runs on a thread of its own with its own GMainContext, so
// serving never waits for the UI's main loop (nor the UI for it). Every
// socket has a read timeout, so idle keep-alive connections and slow
// clients are reclaimed; a connection the client closed is closed at once;
// a request head that takes longer than the head timeout in total is cut off.
#pragma once

#include "asset_store.h"
#include "gobject_ptr.h"
#include "result.h"

#include <chrono>
#include <libsoup/soup.h>
#include <memory>
#include <string>
#include <thread>

namespace zandel::gtk {

struct AssetServerLimits {
    // Longest wait of a keep-alive connection for its next request.
    std::chrono::seconds idleTimeout{15};
    // Longest time from the start of a request to its complete head.
    std::chrono::seconds headTimeout{10};
    // Longer request targets are answered 414, larger heads 431.
    std::size_t maxTargetBytes = 8 * 1024;
    std::size_t maxHeadBytes = 16 * 1024;
};

class AssetServer {
public:
    static Result<std::unique_ptr<AssetServer>> start(const AssetStore& store, std::string appHost,
                                                      AssetServerLimits limits = {});
    AssetServer(const AssetServer&) = delete;
    AssetServer& operator=(const AssetServer&) = delete;
    // Stops the server thread and closes every connection.
    ~AssetServer();

    int port() const { return port_; }

private:
    AssetServer(const AssetStore& store, std::string appHost, AssetServerLimits limits);
    Status listen();
    static void onRequestStarted(SoupServer* server, SoupServerMessage* message, gpointer self);
    static void onRequestEnded(SoupServer* server, SoupServerMessage* message, gpointer self);
    static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path,
                          GHashTable* query, gpointer self);
    void handle(SoupServerMessage* message);
    bool isAppHost(const char* host) const;

    const AssetStore& store_;
    std::string appHost_;
    AssetServerLimits limits_;
    GMainContext* context_ = nullptr; // owned; the server thread's default
    GMainLoop* loop_ = nullptr;       // owned
    GObjectPtr<SoupServer> server_;
    int port_ = 0;
    std::thread thread_;
};

} // namespace zandel::gtk
