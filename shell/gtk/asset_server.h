// Serves the asset store as http://zandel.localhost/ from an in-process
// HTTP server on 127.0.0.1. The web view reaches it as its proxy for plain
// http, so it answers only requests for the app host and forwards nothing.
#pragma once

#include "asset_store.h"
#include "gobject_ptr.h"
#include "result.h"

#include <libsoup/soup.h>
#include <memory>
#include <string>

namespace zandel::gtk {

class AssetServer {
public:
    static Result<std::unique_ptr<AssetServer>> start(const AssetStore& store, std::string appHost);
    AssetServer(const AssetStore& store, std::string appHost);

    int port() const { return port_; }

private:
    static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path,
                          GHashTable* query, gpointer self);
    void handle(SoupServerMessage* message);
    bool isAppHost(const char* host) const;

    const AssetStore& store_;
    std::string appHost_;
    GObjectPtr<SoupServer> server_;
    int port_ = 0;
};

} // namespace zandel::gtk
