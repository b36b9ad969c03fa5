// Documents: the list and save (create or overwrite by name).
#include "core/text.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

Response getNotes(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    nlohmann::json notes = nlohmann::json::array();
    for (const Document& document :
         services.documents->listDocuments(std::get<Account>(account).id)) {
        notes.push_back({{"Name", document.name},
                         {"Content", document.content},
                         {"Created", isoTimeFromMillis(document.createdAt)}});
    }
    return jsonResponse({{"Notes", std::move(notes)}});
}

Response saveNote(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    auto body = request.json();
    if (!body || !body->is_object()) {
        return refusal(400, "The body must be a JSON object.");
    }
    const auto name = body->find("NoteName");
    const auto content = body->find("NoteContent");
    const auto source = body->find("Source");
    if (name == body->end() || !name->is_string() ||
        trimSpaces(name->get_ref<const std::string&>()).empty()) {
        return refusal(400, "NoteName must be a non-empty text.");
    }
    if (content == body->end() || !content->is_string()) {
        return refusal(400, "NoteContent must be a text.");
    }
    const std::string sourceText =
        source != body->end() && source->is_string() ? source->get<std::string>() : "";
    services.documents->saveDocument(std::get<Account>(account).id, name->get<std::string>(),
                                     content->get<std::string>(), sourceText,
                                     services.clock->nowMillis());
    return jsonResponse(nlohmann::json::object());
}

} // namespace

void registerDocumentRoutes(Router& router) {
    router.add("GET", "/api/tarvel/webapp/get_notes", getNotes);
    router.add("POST", "/api/save_note", saveNote);
}

} // namespace zandel::service
