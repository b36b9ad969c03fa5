// Documents: the list and save (create or overwrite by name).
#include "core/json_text.h"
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
    const auto documents = services.documents->listDocuments(std::get<Account>(account).id);
    // Written directly: for a thousand documents this is many times faster than
    // building a JSON value first.
    std::size_t size = 16;
    for (const Document& document : documents) {
        size += document.name.size() + document.content.size() + 80;
    }
    Response response;
    std::string& out = response.body;
    out.reserve(size + size / 16);
    out += "{\"Notes\":[";
    for (std::size_t i = 0; i < documents.size(); ++i) {
        out += i == 0 ? "{\"Name\":" : ",{\"Name\":";
        appendJsonString(out, documents[i].name);
        out += ",\"Content\":";
        appendJsonString(out, documents[i].content);
        out += ",\"Created\":";
        appendJsonString(out, isoTimeFromMillis(documents[i].createdAt));
        out += '}';
    }
    out += "]}";
    return response;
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
    // By reference: a note may be megabytes, and the parsed body already holds it.
    services.documents->saveDocument(
        std::get<Account>(account).id, name->get_ref<const std::string&>(),
        content->get_ref<const std::string&>(), sourceText, services.clock->nowMillis());
    return jsonResponse(nlohmann::json::object());
}

} // namespace

void registerDocumentRoutes(Router& router) {
    router.add("GET", "/api/tarvel/webapp/get_notes", getNotes);
    router.add("POST", "/api/save_note", saveNote);
}

} // namespace zandel::service
