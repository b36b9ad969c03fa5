// Document shares: creating a share id, revoking it, and the public page.
#include "core/secrets.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"
#include "share/markdown_html.h"

namespace zandel::service {

namespace {

std::string textMember(const nlohmann::json& body, const char* name) {
    const auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Response createDocumentShareId(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    auto body = request.json();
    if (!body || !body->is_object() || !body->contains("title") || !(*body)["title"].is_string() ||
        !body->contains("content") || !(*body)["content"].is_string()) {
        return refusal(400, "The body must hold the texts title and content.");
    }
    SharedDocument share;
    share.id = randomIdentifier();
    share.title = textMember(*body, "title");
    share.content = textMember(*body, "content");
    share.creationDate = textMember(*body, "creation_date");
    share.createdAt = services.clock->nowMillis();
    services.documents->createShare(std::get<Account>(account).id, share);
    return jsonResponse({{"DocumentShareID", share.id}});
}

// Holding the share id is what allows revoking it: the request names no account.
Response deleteShareId(const Request& request, Services& services) {
    auto shareId = nonEmptyHeader(request, "share-id");
    if (!shareId) {
        return refusal(400, "The share-id header is missing.");
    }
    if (!services.documents->deleteShare(*shareId)) {
        return refusal(404, "No such share.");
    }
    return jsonResponse(nlohmann::json::object());
}

Response sharePage(const Request& request, Services& services) {
    Response page;
    page.contentType = "text/html; charset=utf-8";
    // The page is static HTML: no script runs, nothing is fetched.
    page.headers = {{"Content-Security-Policy",
                     "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; "
                     "form-action 'none'; frame-ancestors 'none'"},
                    {"Referrer-Policy", "no-referrer"}};
    auto share = services.documents->sharedDocument(request.pathRest);
    if (!share) {
        page.status = 404;
        page.body = sharePageHtml("Not found", "# Not found\n\nThis shared document does not "
                                               "exist or its owner stopped sharing it.");
        return page;
    }
    page.body = sharePageHtml(share->title, share->content);
    return page;
}

} // namespace

void registerShareRoutes(Router& router) {
    router.add("POST", "/api/create_document_share_id", createDocumentShareId);
    router.add("POST", "/api/delete_share_id", deleteShareId);
    router.addPrefix("GET", "/zandel/share_doc/", sharePage);
}

} // namespace zandel::service
