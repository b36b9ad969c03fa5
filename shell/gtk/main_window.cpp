#include "main_window.h"

#include "automation.h"
#include "drop_target.h"
#include "navigation.h"

#include <cstdio>

namespace zandel::gtk {

namespace {

// Plain http goes to the asset server, which answers only the app host;
// loopback addresses (local test services) go direct. "localhost" is not
// listed: that entry would also match the app host zandel.localhost.
void routeHttpThroughAssetServer(WebKitWebsiteDataManager* manager, int port) {
    const gchar* const direct[] = {"127.0.0.1", "::1", nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, direct);
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", server.c_str());
    webkit_website_data_manager_set_network_proxy_settings(manager,
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
}

WebKitSettings* makeSettings(bool automation) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_media_stream(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, automation);
    return settings;
}

void onViewClose(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

} // namespace

std::unique_ptr<MainWindow> MainWindow::create(const AppConfig& config, const WebViewSetup& setup,
                                               BridgeHost& bridgeHost, std::string& error) {
    auto main = std::make_unique<MainWindow>();
    const std::string cache = setup.dataDirectory + "/cache";
    main->dataManager_.reset(
        webkit_website_data_manager_new("base-data-directory", setup.dataDirectory.c_str(),
                                        "base-cache-directory", cache.c_str(), nullptr));
    // The dev build has no asset server: the dev server is reached directly.
    if (setup.assetServerPort > 0)
        routeHttpThroughAssetServer(main->dataManager_.get(), setup.assetServerPort);

    main->context_.reset(
        webkit_web_context_new_with_website_data_manager(main->dataManager_.get()));
    const std::string cookies = setup.dataDirectory + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(main->dataManager_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    main->contentManager_.reset(webkit_user_content_manager_new());
    bridgeHost.install(main->contentManager_.get(), config);

    GObjectPtr<WebKitSettings> settings(makeSettings(setup.automation));
    GtkWidget* view = GTK_WIDGET(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", main->context_.get(), "user-content-manager",
        main->contentManager_.get(), "settings", settings.get(), "is-controlled-by-automation",
        setup.automation ? TRUE : FALSE, nullptr));
    if (!view) {
        error = "cannot create the web view";
        return nullptr;
    }
    main->view_ = WEBKIT_WEB_VIEW(view);

    const WindowConfig& wc = config.mainWindow;
    main->window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!main->window_) {
        g_object_ref_sink(view);
        g_object_unref(view);
        error = "cannot create the main window";
        return nullptr;
    }
    GtkWindow* window = GTK_WINDOW(main->window_);
    gtk_window_set_title(window, wc.title.c_str());
    gtk_window_set_default_size(window, wc.width, wc.height);
    gtk_window_set_resizable(window, wc.resizable);
    gtk_window_set_decorated(window, wc.decorations);
    gtk_window_set_icon_name(window, config.identifier.c_str());
    gtk_container_add(GTK_CONTAINER(window), view);

    connectNavigationRules(main->view_, config);
    acceptFileDrops(main->view_);
    g_signal_connect(view, "close", G_CALLBACK(onViewClose), main->window_);
    g_signal_connect(view, "load-changed", G_CALLBACK(&MainWindow::onLoadChanged), main.get());
    g_signal_connect(main->window_, "destroy", G_CALLBACK(&MainWindow::onDestroy), main.get());
    if (setup.automation)
        allowAutomation(main->context_.get(), main->view_, config);
    return main;
}

MainWindow::~MainWindow() {
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
    }
}

void MainWindow::show(const std::string& uri) {
    webkit_web_view_load_uri(view_, uri.c_str());
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void MainWindow::onDestroy(GtkWidget*, gpointer self) {
    auto* main = static_cast<MainWindow*>(self);
    main->window_ = nullptr;
    main->view_ = nullptr;
    gtk_main_quit();
}

void MainWindow::onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* main = static_cast<MainWindow*>(self);
    if (event == WEBKIT_LOAD_COMMITTED && main->pageCommitted_)
        main->pageCommitted_();
#ifdef ZANDEL_AUTOMATION
    // Test build only: lets the bench see when a page has finished loading.
    if (event == WEBKIT_LOAD_FINISHED)
        std::fprintf(stderr, "zandel: load-finished %s\n", webkit_web_view_get_uri(view));
#else
    (void)view;
#endif
}

} // namespace zandel::gtk
