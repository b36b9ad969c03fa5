// Language-model help for documents and the writing tools: sentence and paragraph
// suggestions, a photo turned into a note, rewriting and graded proofreading.
#include "http/router.h"
#include "routes/ai_support.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

// How much of a document or essay goes to the model.
constexpr std::size_t kTextBytes = 48 * 1024;

nlohmann::json textListSchema(const char* member) {
    return {{"type", "object"},
            {"additionalProperties", false},
            {"required", {member}},
            {"properties",
             {{member,
               {{"type", "array"},
                {"minItems", 1},
                {"maxItems", 5},
                {"items", {{"type", "string"}}}}}}}};
}

// The texts of a checked list answer, empty ones dropped; nullopt when none is left.
std::optional<Response> textListAnswer(const nlohmann::json& value, const char* member) {
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& text : value[member]) {
        if (!text.get<std::string>().empty()) {
            texts.push_back(text);
        }
    }
    if (texts.empty()) {
        return std::nullopt;
    }
    return jsonResponse({{member, std::move(texts)}});
}

// The JSON object of a body, or nullopt.
std::optional<nlohmann::json> bodyObject(const Request& request) {
    auto body = request.json();
    if (!body || !body->is_object()) {
        return std::nullopt;
    }
    return body;
}

std::string documentContext(const nlohmann::json& body) {
    const std::string title = textMember(body, "Title").value_or("");
    const std::string text = textMember(body, "EntireText").value_or("");
    return "Document title: " + title + "\n\nWhole document:\n" + clipUtf8(text, kTextBytes);
}

Response sentenceCompletions(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    const auto body = bodyObject(request);
    const auto sentence = body ? textMember(*body, "CurrentSentence") : std::nullopt;
    if (!sentence) {
        return refusal(400, "The body needs CurrentSentence, EntireText and Title.");
    }
    StructuredAsk ask;
    ask.feature = "generate_sentence_completions";
    ask.accountId = std::get<Account>(account).id;
    ask.messages = {
        {"system",
         "You help a writer continue a sentence. Offer three short phrases (a few words each) "
         "that could be inserted right after the current sentence's text, in the document's "
         "language and tone. Answer with JSON only.",
         {}},
        {"user",
         documentContext(*body) + "\n\nCurrent sentence:\n" + clipUtf8(*sentence, 4096),
         {}}};
    ask.schemaName = "sentence_completions";
    ask.schema = textListSchema("PossiblePhrases");
    ask.answer = [](const nlohmann::json& value) {
        return textListAnswer(value, "PossiblePhrases");
    };
    return askStructured(services, ask);
}

Response paragraphCompletions(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    const auto body = bodyObject(request);
    const auto paragraph = body ? textMember(*body, "CurrentParagraph") : std::nullopt;
    if (!paragraph) {
        return refusal(400, "The body needs CurrentParagraph, EntireText and Title.");
    }
    StructuredAsk ask;
    ask.feature = "generate_paragraph_completions";
    ask.accountId = std::get<Account>(account).id;
    ask.messages = {
        {"system",
         "You help a writer with one paragraph of a document. Offer up to three versions of the "
         "current paragraph, each completing or improving it; each version replaces the whole "
         "paragraph, so keep what the writer already wrote. Use the document's language. Answer "
         "with JSON only.",
         {}},
        {"user",
         documentContext(*body) + "\n\nCurrent paragraph:\n" + clipUtf8(*paragraph, 16 * 1024),
         {}}};
    ask.schemaName = "paragraph_completions";
    ask.schema = textListSchema("PossibleCompletions");
    ask.answer = [](const nlohmann::json& value) {
        return textListAnswer(value, "PossibleCompletions");
    };
    return askStructured(services, ask);
}

Response handleUploads(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    const auto parts = request.formParts();
    const FormPart* file = parts ? findPart(*parts, "file") : nullptr;
    if (file == nullptr) {
        return refusal(400, "The form field file is missing.");
    }
    auto picture = pictureFromPart(*file);
    if (!picture) {
        return refusal(415, "The file is not a JPEG, PNG, GIF or WebP picture.");
    }
    StructuredAsk ask;
    ask.feature = "handle_uploads";
    ask.accountId = std::get<Account>(account).id;
    ask.messages = {
        {"system",
         "You turn a photo (of notes, a page, a whiteboard or a scene) into a document. Give it a "
         "short title and write its content as Markdown notes: transcribe any text faithfully, "
         "otherwise describe what matters. Answer with JSON only.",
         {}},
        {"user", "Make a document from this photo.", {std::move(*picture)}}};
    ask.schemaName = "photo_document";
    ask.schema = {
        {"type", "object"},
        {"additionalProperties", false},
        {"required", {"Title", "Notes"}},
        {"properties", {{"Title", {{"type", "string"}}}, {"Notes", {{"type", "string"}}}}}};
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        if (value["Title"].get<std::string>().empty()) {
            return std::nullopt;
        }
        return jsonResponse({{"Data", {{{"Title", value["Title"]}, {"Notes", value["Notes"]}}}}});
    };
    return askStructured(services, ask);
}

// The essay of a rewrite or proofreading body, or the refusal.
std::variant<std::string, Response> essayOf(const Request& request) {
    const auto body = bodyObject(request);
    const auto essay = body ? textMember(*body, "essay") : std::nullopt;
    if (!essay || essay->find_first_not_of(" \t\r\n") == std::string::npos) {
        return refusal(400, "The body needs a non-empty essay text.");
    }
    if (essay->size() > kTextBytes) {
        return refusal(413, "The text is too long to rewrite or proofread at once.");
    }
    return *essay;
}

Response quickRewrite(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    auto essay = essayOf(request);
    if (auto* refused = std::get_if<Response>(&essay)) {
        return *refused;
    }
    StructuredAsk ask;
    ask.feature = "quick_rewrite_jr";
    ask.accountId = std::get<Account>(account).id;
    ask.messages = {
        {"system",
         "You rewrite texts: keep the meaning, the language and the facts, improve flow, clarity "
         "and structure. Write the rewritten text in Markdown. Answer with JSON only.",
         {}},
        {"user", std::get<std::string>(essay), {}}};
    ask.schemaName = "rewrite";
    ask.schema = {{"type", "object"},
                  {"additionalProperties", false},
                  {"required", {"EntireNewEssay"}},
                  {"properties", {{"EntireNewEssay", {{"type", "string"}}}}}};
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        if (value["EntireNewEssay"].get<std::string>().empty()) {
            return std::nullopt;
        }
        return jsonResponse({{"EntireNewEssay", value["EntireNewEssay"]}});
    };
    return askStructured(services, ask);
}

Response quickProof(const Request& request, Services& services) {
    auto account = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&account)) {
        return *refused;
    }
    auto essay = essayOf(request);
    if (auto* refused = std::get_if<Response>(&essay)) {
        return *refused;
    }
    StructuredAsk ask;
    ask.feature = "quick_proof";
    ask.accountId = std::get<Account>(account).id;
    ask.messages = {
        {"system",
         "You proofread texts. Grade the text in these categories, in this order: Grammar, "
         "Spelling, Punctuation, Clarity, Style, Structure. For each give a grade (a letter from "
         "A to F) and an explanation in Markdown that quotes the problems found and how to fix "
         "them. Answer with JSON only.",
         {}},
        {"user", std::get<std::string>(essay), {}}};
    ask.schemaName = "proofreading";
    ask.schema = {{"type", "object"},
                  {"additionalProperties", false},
                  {"required", {"Categories"}},
                  {"properties",
                   {{"Categories",
                     {{"type", "array"},
                      {"minItems", 1},
                      {"maxItems", 12},
                      {"items",
                       {{"type", "object"},
                        {"additionalProperties", false},
                        {"required", {"Name", "Grade", "ExplanationOfGrade"}},
                        {"properties",
                         {{"Name", {{"type", "string"}}},
                          {"Grade", {{"type", "string"}}},
                          {"ExplanationOfGrade", {{"type", "string"}}}}}}}}}}}};
    ask.answer = [](const nlohmann::json& value) -> std::optional<Response> {
        nlohmann::json answer = nlohmann::json::object();
        nlohmann::json order = nlohmann::json::array();
        for (const auto& category : value["Categories"]) {
            const std::string name = category["Name"].get<std::string>();
            // A category is shown once; a name that would clash with the order list is dropped.
            if (name.empty() || name == "ordered_keys" || answer.contains(name)) {
                continue;
            }
            order.push_back(name);
            answer[name] = {{"Grade", category["Grade"]},
                            {"ExplanationOfGrade", category["ExplanationOfGrade"]}};
        }
        if (order.empty()) {
            return std::nullopt;
        }
        answer["ordered_keys"] = std::move(order);
        return jsonResponse(answer);
    };
    return askStructured(services, ask);
}

} // namespace

void registerWritingAiRoutes(Router& router) {
    router.add("POST", "/api/generate_sentence_completions", sentenceCompletions);
    router.add("POST", "/api/generate_paragraph_completions", paragraphCompletions);
    router.add("POST", "/api/handle_uploads", handleUploads);
    router.add("POST", "/api/quick_rewrite_jr", quickRewrite);
    router.add("POST", "/api/quick_proof", quickProof);
}

} // namespace zandel::service
