// The floor for the bench: the least WebKitGTK program that shows a blank
// page the way Zandel shows its pages (an in-process SoupServer reached as
// the http proxy, an 850 x 850 window). Prints "load-finished" on stderr.
#include <cstdio>
#include <cstring>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <string>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kPage =
    "<!doctype html><html><head><title>blank</title></head><body></body></html>";

void onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_STATIC, kPage,
                                     std::strlen(kPage));
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED)
        std::fprintf(stderr, "minimal: load-finished %s\n", webkit_web_view_get_uri(view));
}

} // namespace

int main() {
    gtk_init(nullptr, nullptr);
    SoupServer* server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr));
    soup_server_add_handler(server, nullptr, onRequest, nullptr, nullptr);
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr))
        return 1;
    GSList* uris = soup_server_get_uris(server);
    const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));

    gchar* dataDir = g_build_filename(g_get_user_data_dir(), "zandel-bench-minimal", nullptr);
    WebKitWebsiteDataManager* manager =
        webkit_website_data_manager_new("base-data-directory", dataDir, nullptr);
    const gchar* const direct[] = {"127.0.0.1", "::1", nullptr};
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, direct);
    const std::string proxyUri = "http://127.0.0.1:" + std::to_string(port);
    webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", proxyUri.c_str());
    webkit_website_data_manager_set_network_proxy_settings(manager,
                                                           WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 850, 850);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "http://minimal.localhost/");
    gtk_widget_show_all(window);
    gtk_main();

    g_object_unref(context);
    g_object_unref(manager);
    g_object_unref(server);
    g_free(dataDir);
    return 0;
}
