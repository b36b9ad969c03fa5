#include "asset_server.h"

#include "asset_lookup.h"
#include "content_type.h"

#include <chrono>
#include <cstring>
#include <future>
#include <glib-unix.h>
#include <poll.h>

namespace zandel::gtk {

namespace {

void answerText(SoupServerMessage* message, guint status, const char* text) {
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text,
                                     std::strlen(text));
}

// Size of the request head as sent: request line and header fields.
std::size_t headSize(SoupServerMessage* message) {
    std::size_t size = std::strlen(soup_server_message_get_method(message)) + 16;
    GUri* uri = soup_server_message_get_uri(message);
    GCharPtr target(uri ? g_uri_to_string(uri) : nullptr);
    size += target ? std::strlen(target.get()) : 0;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        size += std::strlen(name) + std::strlen(value) + 4;
    return size;
}

int countHeaders(SoupServerMessage* message, const char* wanted) {
    int count = 0;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        count += g_ascii_strcasecmp(name, wanted) == 0 ? 1 : 0;
    return count;
}

// A request whose head is not complete in time loses its connection.
struct HeadDeadline {
    GSocket* socket = nullptr; // a reference
    GSource* timer = nullptr;  // on the server thread's context
};

gboolean closeSlowConnection(gpointer data) {
    g_socket_close(static_cast<HeadDeadline*>(data)->socket, nullptr);
    return G_SOURCE_REMOVE;
}

void destroyTimer(gpointer timer) {
    g_source_destroy(static_cast<GSource*>(timer));
    g_source_unref(static_cast<GSource*>(timer));
}

void freeDeadline(gpointer data) {
    auto* deadline = static_cast<HeadDeadline*>(data);
    destroyTimer(deadline->timer);
    g_object_unref(deadline->socket);
    delete deadline;
}

void onGotHeaders(SoupServerMessage* message, gpointer) {
    // Freeing the deadline removes its timer.
    g_object_set_data(G_OBJECT(message), "zandel-head-deadline", nullptr);
}

// A keep-alive connection waiting for its next request is closed after the
// idle limit. GSocket's own timeout cannot do this: libsoup 3.2 takes the
// timed-out read as the end of the connection without closing the socket, so
// the client, which still holds the connection for reuse, sends its next
// request into a socket nobody reads and waits forever. Closing the socket
// ourselves makes the client see the close and connect again.
constexpr char kIdleTimerKey[] = "zandel-idle-timer";

gboolean closeIdleConnection(gpointer socket) {
    g_socket_close(static_cast<GSocket*>(socket), nullptr);
    return G_SOURCE_REMOVE;
}

// The timer belongs to the socket (it goes with it) and holds no reference to
// it; setting a new one or clearing it destroys the previous one.
void startIdleTimer(GSocket* socket, std::chrono::seconds limit) {
    GSource* timer = g_timeout_source_new_seconds(static_cast<guint>(limit.count()));
    g_source_set_callback(timer, closeIdleConnection, socket, nullptr);
    g_source_attach(timer, g_main_context_get_thread_default());
    g_object_set_data_full(G_OBJECT(socket), kIdleTimerKey, timer, destroyTimer);
}

void stopIdleTimer(GSocket* socket) {
    g_object_set_data(G_OBJECT(socket), kIdleTimerKey, nullptr);
}

gboolean closeWhenClientClosed(gint, GIOCondition, gpointer socket) {
    auto* gsocket = static_cast<GSocket*>(socket);
    // Bytes sent just before the close are a request: libsoup reads it first.
    if (g_socket_get_available_bytes(gsocket) > 0)
        return G_SOURCE_CONTINUE;
    // Harmless on a socket libsoup closed already.
    g_socket_close(gsocket, nullptr);
    return G_SOURCE_REMOVE;
}

// libsoup 3.2 reads the end (or a reset) of a keep-alive connection the
// client closed while waiting for the next request, then drops it without
// closing its socket: every such connection would keep a descriptor for the
// life of the process. This watch closes our side once the client has
// closed its side (or the connection failed). One watch per socket: a
// keep-alive connection starts many requests.
void closeWhenClientCloses(GSocket* socket) {
    static const char key[] = "zandel-client-close-watch";
    if (g_object_get_data(G_OBJECT(socket), key))
        return;
    g_object_set_data(G_OBJECT(socket), key, GINT_TO_POINTER(1));
    // POLLRDHUP: the client shut its sending side.
    const auto closed = static_cast<GIOCondition>(POLLRDHUP | G_IO_HUP | G_IO_ERR);
    GSource* watch = g_unix_fd_source_new(g_socket_get_fd(socket), closed);
    g_source_set_callback(watch, G_SOURCE_FUNC(closeWhenClientClosed), g_object_ref(socket),
                          g_object_unref);
    g_source_attach(watch, g_main_context_get_thread_default());
    g_source_unref(watch);
}

} // namespace

Result<std::unique_ptr<AssetServer>>
AssetServer::start(const AssetStore& store, std::string appHost, AssetServerLimits limits) {
    std::unique_ptr<AssetServer> server(new AssetServer(store, std::move(appHost), limits));
    std::promise<Status> listening;
    auto ready = listening.get_future();
    AssetServer* raw = server.get();
    server->thread_ = std::thread([raw, &listening] {
        // Everything the server creates belongs to this thread's context.
        g_main_context_push_thread_default(raw->context_);
        Status status = raw->listen();
        const bool ok = status.ok();
        listening.set_value(std::move(status));
        if (ok)
            g_main_loop_run(raw->loop_);
        raw->server_.reset();
        g_main_context_pop_thread_default(raw->context_);
    });
    if (Status status = ready.get(); !status)
        return fail(status.error());
    return server;
}

AssetServer::AssetServer(const AssetStore& store, std::string appHost, AssetServerLimits limits)
    : store_(store), appHost_(std::move(appHost)), limits_(limits), context_(g_main_context_new()),
      loop_(g_main_loop_new(context_, FALSE)) {}

AssetServer::~AssetServer() {
    if (thread_.joinable()) {
        g_main_loop_quit(loop_);
        thread_.join();
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

Status AssetServer::listen() {
    server_.reset(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr)));
    soup_server_add_handler(server_.get(), nullptr, &AssetServer::onRequest, this, nullptr);
    g_signal_connect(server_.get(), "request-started", G_CALLBACK(&AssetServer::onRequestStarted),
                     this);
    // Either way the connection now waits for its next request.
    g_signal_connect(server_.get(), "request-finished", G_CALLBACK(&AssetServer::onRequestEnded),
                     this);
    g_signal_connect(server_.get(), "request-aborted", G_CALLBACK(&AssetServer::onRequestEnded),
                     this);
    GError* raw = nullptr;
    if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw)) {
        GErrorPtr failure(raw);
        return fail(std::string("asset server: ") + failure->message);
    }
    GSList* uris = soup_server_get_uris(server_.get());
    if (uris)
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    if (port_ <= 0)
        return fail("asset server: no listening port");
    return Done{};
}

void AssetServer::onRequestStarted(SoupServer*, SoupServerMessage* message, gpointer self) {
    const auto& limits = static_cast<AssetServer*>(self)->limits_;
    GSocket* socket = soup_server_message_get_socket(message);
    if (!socket)
        return;
    closeWhenClientCloses(socket);
    // A request is under way: the head deadline below takes over from the
    // idle timer.
    stopIdleTimer(socket);
    auto* deadline = new HeadDeadline{
        G_SOCKET(g_object_ref(socket)),
        g_timeout_source_new_seconds(static_cast<guint>(limits.headTimeout.count()))};
    g_source_set_callback(deadline->timer, closeSlowConnection, deadline, nullptr);
    g_source_attach(deadline->timer, g_main_context_get_thread_default());
    g_object_set_data_full(G_OBJECT(message), "zandel-head-deadline", deadline, freeDeadline);
    g_signal_connect(message, "got-headers", G_CALLBACK(onGotHeaders), nullptr);
}

void AssetServer::onRequestEnded(SoupServer*, SoupServerMessage* message, gpointer self) {
    GSocket* socket = soup_server_message_get_socket(message);
    if (socket && !g_socket_is_closed(socket))
        startIdleTimer(socket, static_cast<AssetServer*>(self)->limits_.idleTimeout);
}

void AssetServer::onRequest(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                            gpointer self) {
    static_cast<AssetServer*>(self)->handle(message);
}

// The host as sent, with an optional ":port" of digits.
bool AssetServer::isAppHost(const char* host) const {
    if (!host)
        return false;
    const std::string_view value(host);
    if (!value.starts_with(appHost_))
        return false;
    const auto rest = value.substr(appHost_.size());
    if (rest.empty())
        return true;
    if (rest[0] != ':' || rest.size() == 1)
        return false;
    return rest.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

void AssetServer::handle(SoupServerMessage* message) {
    GUri* uri = soup_server_message_get_uri(message);
    GCharPtr target(uri ? g_uri_to_string(uri) : nullptr);
    if (target && std::strlen(target.get()) > limits_.maxTargetBytes) {
        answerText(message, SOUP_STATUS_REQUEST_URI_TOO_LONG, "Request target too long.");
        return;
    }
    if (headSize(message) > limits_.maxHeadBytes) {
        answerText(message, 431, "Request header fields too large.");
        return;
    }
    // Two Host fields leave the target host ambiguous.
    if (countHeaders(message, "Host") != 1) {
        answerText(message, SOUP_STATUS_BAD_REQUEST, "Bad request: exactly one Host field.");
        return;
    }
    const char* hostHeader =
        soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Host");
    // Anything but the app host is refused: this server is never an open proxy.
    if (!isAppHost(hostHeader) || !uri || g_strcmp0(g_uri_get_host(uri), appHost_.c_str()) != 0) {
        answerText(message, SOUP_STATUS_FORBIDDEN, "Forbidden: this host is not served here.");
        return;
    }
    const char* method = soup_server_message_get_method(message);
    if (g_strcmp0(method, "GET") != 0 && g_strcmp0(method, "HEAD") != 0) {
        soup_message_headers_append(soup_server_message_get_response_headers(message), "Allow",
                                    "GET, HEAD");
        answerText(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "Method not allowed.");
        return;
    }
    const auto key = resolveAssetKey(store_, g_uri_get_path(uri));
    const AssetEntry* entry = key ? store_.find(*key) : nullptr;
    if (!entry) {
        answerText(message, SOUP_STATUS_NOT_FOUND, "Not found.");
        return;
    }
    auto plain = store_.read(*entry);
    if (!plain) {
        answerText(message, SOUP_STATUS_INTERNAL_SERVER_ERROR, "Damaged asset.");
        return;
    }
    const std::string type(contentTypeFor(*key));
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Cache-Control",
                                "no-cache");
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, plain->data(),
                                     plain->size());
}

} // namespace zandel::gtk
