#include "asset_server.h"

#include "asset_lookup.h"
#include "content_type.h"

#include <cstring>

namespace zandel::gtk {

namespace {

void answerText(SoupServerMessage* message, guint status, const char* text) {
    soup_server_message_set_status(message, status, nullptr);
    soup_server_message_set_response(message, "text/plain; charset=utf-8", SOUP_MEMORY_COPY, text,
                                     std::strlen(text));
}

} // namespace

Result<std::unique_ptr<AssetServer>> AssetServer::start(const AssetStore& store,
                                                        std::string appHost) {
    auto server = std::make_unique<AssetServer>(store, std::move(appHost));
    GError* raw = nullptr;
    if (!soup_server_listen_local(server->server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &raw)) {
        GErrorPtr failure(raw);
        return fail(std::string("asset server: ") + failure->message);
    }
    GSList* uris = soup_server_get_uris(server->server_.get());
    if (uris)
        server->port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    if (server->port_ <= 0)
        return fail("asset server: no listening port");
    return server;
}

AssetServer::AssetServer(const AssetStore& store, std::string appHost)
    : store_(store), appHost_(std::move(appHost)),
      server_(SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, nullptr))) {
    soup_server_add_handler(server_.get(), nullptr, &AssetServer::onRequest, this, nullptr);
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
