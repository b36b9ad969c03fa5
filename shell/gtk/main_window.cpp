#include "main_window.h"

#include "automation.h"
#include "drop_target.h"
#include "navigation.h"
#include "origin.h"
#include "script_dialogs.h"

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

void enableFeature(WebKitSettings* settings, const char* identifier) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
        WebKitFeature* feature = webkit_feature_list_get(features, i);
        if (g_strcmp0(webkit_feature_get_identifier(feature), identifier) == 0)
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
}

WebKitSettings* makeSettings(bool automation) {
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_media_stream(settings, TRUE);
    // WebDriver tests take pictures with WebKit's fake camera, which would
    // otherwise be granted without asking the permission handler.
    webkit_settings_set_enable_mock_capture_devices(settings, automation);
    if (automation)
        enableFeature(settings, "MockCaptureDevicesPrompt");
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, automation);
    // Nothing goes back in history: the back control and Alt+Left load the app's
    // root again. Pages kept for going back would only hold memory (a whole
    // dashboard while a hosted app page is shown).
    webkit_settings_set_enable_page_cache(settings, FALSE);
    return settings;
}

void onViewClose(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
}

} // namespace

Result<std::unique_ptr<MainWindow>>
MainWindow::create(const AppConfig& config, const WebViewSetup& setup, BridgeHost& bridgeHost) {
    auto main = std::make_unique<MainWindow>();
    main->config_ = &config;
    main->createWebContext(setup);
    main->contentManager_.reset(webkit_user_content_manager_new());
    bridgeHost.install(main->contentManager_.get(), config);
    if (const Status made = main->createWebView(setup.automation); !made)
        return fail(made.error());
    if (const Status made = main->createWindow(config); !made)
        return fail(made.error());
    main->connectSignals(config, setup.automation);
    return main;
}

// Pages' data under the data directory; cookies persist in SQLite.
void MainWindow::createWebContext(const WebViewSetup& setup) {
    const std::string cache = setup.dataDirectory + "/cache";
    dataManager_.reset(
        webkit_website_data_manager_new("base-data-directory", setup.dataDirectory.c_str(),
                                        "base-cache-directory", cache.c_str(), nullptr));
    // The dev build has no asset server: the dev server is reached directly.
    if (setup.assetServerPort > 0)
        routeHttpThroughAssetServer(dataManager_.get(), setup.assetServerPort);
    context_.reset(webkit_web_context_new_with_website_data_manager(dataManager_.get()));
    const std::string cookies = setup.dataDirectory + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(dataManager_.get()), cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

Status MainWindow::createWebView(bool automation) {
    GObjectPtr<WebKitSettings> settings(makeSettings(automation));
    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "user-content-manager",
                     contentManager_.get(), "settings", settings.get(),
                     "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    if (!view)
        return fail("cannot create the web view");
    // Held until the window takes it.
    view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(view));
    return Done{};
}

Status MainWindow::createWindow(const AppConfig& config) {
    const WindowConfig& wc = config.mainWindow;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = GTK_WIDGET(view_);
    if (!window_) {
        g_object_unref(view);
        view_ = nullptr;
        return fail("cannot create the main window");
    }
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, wc.title.c_str());
    gtk_window_set_default_size(window, wc.width, wc.height);
    gtk_window_set_resizable(window, wc.resizable);
    gtk_window_set_decorated(window, wc.decorations);
    gtk_window_set_icon_name(window, config.identifier.c_str());

    // A hosted app page gets a way back above the view; hidden otherwise.
    backBar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    GtkWidget* back = gtk_button_new_with_label("Back to Zandel");
    gtk_widget_set_name(back, "zandel-back");
    gtk_box_pack_start(GTK_BOX(backBar_), back, FALSE, FALSE, 4);
    gtk_widget_set_no_show_all(backBar_, TRUE);
    gtk_widget_show(back);
    g_signal_connect(back, "clicked", G_CALLBACK(&MainWindow::onBackClicked), this);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), backBar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), view, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);
    g_object_unref(view); // the window holds it now
    return Done{};
}

void MainWindow::returnToApp() {
    webkit_web_view_load_uri(view_, rootUrl(*config_).c_str());
}

bool MainWindow::showsHostedPage() const {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    return uri && isHostedAppUri(uri, *config_);
}

void MainWindow::onBackClicked(GtkButton*, gpointer self) {
    static_cast<MainWindow*>(self)->returnToApp();
}

// Alt+Left on a hosted page returns to the app, as the back control does.
gboolean MainWindow::onKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
    auto* main = static_cast<MainWindow*>(self);
    const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (event->keyval == GDK_KEY_Left && modifiers == GDK_MOD1_MASK && main->showsHostedPage()) {
        main->returnToApp();
        return TRUE;
    }
    return FALSE;
}

void MainWindow::connectSignals(const AppConfig& config, bool automation) {
    GtkWidget* view = GTK_WIDGET(view_);
    connectNavigationRules(view_, config);
    acceptFileDrops(view_);
    g_signal_connect(view, "close", G_CALLBACK(onViewClose), window_);
    g_signal_connect(view, "load-changed", G_CALLBACK(&MainWindow::onLoadChanged), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&MainWindow::onDestroy), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(&MainWindow::onKeyPress), this);
    // Under WebDriver the session answers the page's dialogs itself.
    if (automation)
        allowAutomation(context_.get(), view_, config);
    else
        showScriptDialogsAsAppDialogs(view_, GTK_WINDOW(window_));
}

MainWindow::~MainWindow() {
    if (window_) {
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
    }
}

void MainWindow::show() {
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
    if (event == WEBKIT_LOAD_COMMITTED) {
        gtk_widget_set_visible(main->backBar_, main->showsHostedPage());
        if (main->pageCommitted_)
            main->pageCommitted_();
    }
#ifdef ZANDEL_AUTOMATION
    // Test build only: lets the bench see when a page has finished loading.
    if (event == WEBKIT_LOAD_FINISHED)
        std::fprintf(stderr, "zandel: load-finished %s\n", webkit_web_view_get_uri(view));
#else
    (void)view;
#endif
}

} // namespace zandel::gtk
