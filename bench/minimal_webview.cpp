// The floors for the bench: the least WebKitGTK program that shows a page
// the way Zandel shows its pages (an in-process SoupServer on a thread of its
// own, reached as the http proxy, an 850 x 850 window). Prints
// "load-finished" on stderr.
//
//   zandel_minimal_webview              a blank page
//   zandel_minimal_webview --serve DIR  the files of DIR (the built pages, out/),
//                                       read from disk per request, "/" being
//                                       index.html: the same pages without
//                                       Zandel's shell around them
#include <cstdio>
#include <cstring>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <string>
#include <thread>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kBlankPage =
    "<!doctype html><html><head><title>blank</title></head><body></body></html>";

std::string servedDirectory; // empty: the blank page

bool isFile(const std::string& path) {
    return g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR);
}

// The same lookup order as the app: the path, then .html, then index.html.
std::string fileFor(const char* uriPath) {
    std::string rest = uriPath ? uriPath : "/";
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    const std::string base = servedDirectory + rest;
    for (const std::string& candidate : {base, base + ".html", base + "/index.html"}) {
        if (!rest.empty() && isFile(candidate))
            return candidate;
    }
    return servedDirectory + "/index.html";
}

std::string mimeTypeFor(const std::string& path) {
    if (g_str_has_suffix(path.c_str(), ".js") || g_str_has_suffix(path.c_str(), ".mjs"))
        return "text/javascript";
    gchar* guessed = g_content_type_guess(path.c_str(), nullptr, 0, nullptr);
    gchar* mime = g_content_type_get_mime_type(guessed);
    std::string type = mime ? mime : "application/octet-stream";
    g_free(mime);
    g_free(guessed);
    return type;
}

void onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    if (servedDirectory.empty()) {
        soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_STATIC,
                                         kBlankPage, std::strlen(kBlankPage));
        return;
    }
    const std::string file = fileFor(path);
    gchar* bytes = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(file.c_str(), &bytes, &size, nullptr)) {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    soup_server_message_set_response(message, mimeTypeFor(file).c_str(), SOUP_MEMORY_TAKE, bytes,
                                     size);
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_FINISHED)
        std::fprintf(stderr, "minimal: load-finished %s\n", webkit_web_view_get_uri(view));
}

// Serves on a thread of its own with its own main context, as the app does;
// returns the port once listening (0 on failure). The thread runs until exit.
int startServer() {
    int port = 0;
    GMutex mutex;
    GCond listening;
    bool ready = false;
    g_mutex_init(&mutex);
    g_cond_init(&listening);
    std::thread([&] {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        SoupServer* server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr));
        soup_server_add_handler(server, nullptr, onRequest, nullptr, nullptr);
        int found = 0;
        if (soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr)) {
            GSList* uris = soup_server_get_uris(server);
            found = g_uri_get_port(static_cast<GUri*>(uris->data));
            g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        }
        g_mutex_lock(&mutex);
        port = found;
        ready = true;
        g_cond_signal(&listening);
        g_mutex_unlock(&mutex);
        GMainLoop* loop = g_main_loop_new(context, FALSE);
        if (found > 0)
            g_main_loop_run(loop);
    }).detach();
    g_mutex_lock(&mutex);
    while (!ready)
        g_cond_wait(&listening, &mutex);
    g_mutex_unlock(&mutex);
    return port;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--serve") == 0)
        servedDirectory = argv[2];
    gtk_init(nullptr, nullptr);
    const int port = startServer();
    if (port <= 0)
        return 1;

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
    g_free(dataDir);
    return 0;
}
