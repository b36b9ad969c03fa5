// The main window and its web view, with the web context that keeps the
// pages' data under the per-user data directory and reaches the asset
// server as the proxy for plain http. While a developer's hosted page is
// shown, a "Back to Zandel" control above the view (and Alt+Left) return
// to the app's root page.
#pragma once

#include "app_config.h"
#include "bridge_host.h"
#include "gobject_ptr.h"
#include "result.h"

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace zandel::gtk {

struct WebViewSetup {
    std::string dataDirectory;
    int assetServerPort = 0;
    bool automation = false;
};

class MainWindow {
public:
    static Result<std::unique_ptr<MainWindow>>
    create(const AppConfig& config, const WebViewSetup& setup, BridgeHost& bridgeHost);
    MainWindow() = default;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    WebKitWebView* view() const { return view_; }
    WebKitWebContext* context() const { return context_.get(); }
    // Called on the main thread whenever a new page replaces the old one.
    void onPageCommitted(std::function<void()> callback) { pageCommitted_ = std::move(callback); }
    // Shows and focuses the window (the page is loaded through the host).
    void show();

private:
    // The jobs of create(), in order.
    void createWebContext(const WebViewSetup& setup);
    Status createWebView(bool automation);
    Status createWindow(const AppConfig& config);
    void connectSignals(const AppConfig& config, bool automation);

    void returnToApp();
    bool showsHostedPage() const;
    static void onBackClicked(GtkButton* button, gpointer self);
    static gboolean onKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self);
    static void onDestroy(GtkWidget* window, gpointer self);
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

    GObjectPtr<WebKitWebsiteDataManager> dataManager_;
    GObjectPtr<WebKitWebContext> context_;
    GObjectPtr<WebKitUserContentManager> contentManager_;
    const AppConfig* config_ = nullptr;
    GtkWidget* window_ = nullptr;  // a toplevel: GTK owns it until destroyed
    GtkWidget* backBar_ = nullptr; // "Back to Zandel", shown over hosted pages
    WebKitWebView* view_ = nullptr;
    std::function<void()> pageCommitted_;
};

} // namespace zandel::gtk
