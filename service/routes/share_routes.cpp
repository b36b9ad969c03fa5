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

// Pieces of the page are rendered as the client reads them: a large document is
// held once (as stored) and never as a whole page.
constexpr std::size_t kSharePieceBytes = 64 * 1024;

Response sharePage(const Request& request, Services& services) {
    const std::vector<std::pair<std::string, std::string>> headers = {
        // The page is static HTML: no script runs, nothing is fetched.
        {"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; base-uri "
                                    "'none'; form-action 'none'; frame-ancestors 'none'"},
        {"Referrer-Policy", "no-referrer"}};
    auto share = services.documents->sharedDocument(request.pathRest);
    if (!share) {
        Response page;
        page.contentType = "text/html; charset=utf-8";
        page.headers = headers;
        page.status = 404;
        page.body = sharePageHtml("Not found", "# Not found\n\nThis shared document does not "
                                               "exist or its owner stopped sharing it.");
        return page;
    }
    auto writer =
        std::make_shared<SharePageWriter>(std::move(share->title), std::move(share->content));
    Response page = pulledResponse("text/html; charset=utf-8",
                                   [writer] { return writer->next(kSharePieceBytes); });
    page.headers = headers;
    return page;
}

} // namespace

void registerShareRoutes(Router& router) {
    router.add("POST", "/api/create_document_share_id", createDocumentShareId);
    router.add("POST", "/api/delete_share_id", deleteShareId);
    router.addPrefix("GET", "/zandel/share_doc/", sharePage);
}

} // namespace zandel::service
