// The GTK/WebKit implementation of the host interface.
#pragma once

#include "asset_server.h"
#include "host.h"

#include <memory>
#include <webkit2/webkit2.h>

namespace zandel::gtk {

class GtkHost : public Host {
public:
    // The view that loadPage and runScript act on (nullptr: none yet, or gone).
    void attachView(WebKitWebView* view) { view_ = view; }
    WebKitWebView* view() const { return view_; }
    // The port of the asset server once serveAssets succeeded, else 0.
    int assetServerPort() const { return assets_ ? assets_->port() : 0; }

    void loadPage(const std::string& uri) override;
    void runScript(const std::string& script) override;
    void postToMainThread(std::function<void()> work) override;
    Status launchUri(const std::string& uri) override;
    Status serveAssets(const AssetStore& store, const std::string& appHost) override;
    void showMessage(const std::string& title, const std::string& text) override;

private:
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<AssetServer> assets_;
};

} // namespace zandel::gtk
