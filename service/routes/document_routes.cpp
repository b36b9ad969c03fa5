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
    // Written directly (many times faster than building a JSON value first) and
    // piece by piece as the client reads; each document is let go once written.
    auto documents = std::make_shared<std::vector<Document>>(
        services.documents->listDocuments(std::get<Account>(account).id));
    const std::size_t count = documents->size();
    return pulledListResponse(
        "{\"Notes\":[", count,
        [documents](std::size_t index, std::string& out) {
            Document& document = (*documents)[index];
            out += "{\"Name\":";
            appendJsonString(out, document.name);
            out += ",\"Content\":";
            appendJsonString(out, document.content);
            out += ",\"Created\":";
            appendJsonString(out, isoTimeFromMillis(document.createdAt));
            out += '}';
            document = Document{};
        },
        "]}");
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
