#include "routes/ai_support.h"

#include "core/credit_recorder.h"
#include "core/log.h"
#include "routes/handler_support.h"

namespace zandel::service {

LlmClient llmClientFor(const Services& services) {
    return LlmClient(llmSettingsFromConfig(services.config));
}

Response noModelRefusal(std::string_view feature) {
    log::warn(std::string(feature) + ": " + kNoModelSentence);
    Response response = refusal(503, kNoModelSentence);
    return response;
}

Response modelFailureRefusal(std::string_view feature, const LlmResult& result) {
    if (result.failure == LlmFailure::NotConfigured) {
        return noModelRefusal(feature);
    }
    log::warn(std::string(feature) + ": the language model failed: " + result.detail);
    switch (result.failure) {
    case LlmFailure::TimedOut:
        return refusal(504, "The language model did not answer in time.");
    case LlmFailure::BadAnswer:
        return refusal(502, "The language model's answer did not have the expected form.");
    default:
        return refusal(502, "The language model could not be reached.");
    }
}

Response orderedJsonResponse(const nlohmann::ordered_json& value) {
    Response response;
    response.body = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return response;
}

std::optional<LlmImage> pictureFromPart(const FormPart& part) {
    const std::string_view bytes = part.data;
    const auto startsWith = [&](std::string_view magic, std::size_t at = 0) {
        return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
    };
    std::string mediaType;
    if (startsWith("\xFF\xD8\xFF")) {
        mediaType = "image/jpeg";
    } else if (startsWith("\x89PNG\r\n\x1A\n")) {
        mediaType = "image/png";
    } else if (startsWith("GIF87a") || startsWith("GIF89a")) {
        mediaType = "image/gif";
    } else if (startsWith("RIFF") && startsWith("WEBP", 8)) {
        mediaType = "image/webp";
    } else {
        return std::nullopt;
    }
    return LlmImage{mediaType, part.data};
}

std::variant<LlmImage, Response> pictureFromForm(const Request& request) {
    const auto parts = request.formParts();
    const FormPart* file = parts ? findPart(*parts, "file") : nullptr;
    if (file == nullptr) {
        return refusal(400, "The form field file is missing.");
    }
    auto picture = pictureFromPart(*file);
    if (!picture) {
        return refusal(415, "The file is not a JPEG, PNG, GIF or WebP picture.");
    }
    return std::move(*picture);
}

std::string clipUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return std::string(text);
    }
    std::size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of a character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end));
}

std::optional<std::string> textMember(const nlohmann::json& object, const char* name) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(name);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

std::optional<nlohmann::json> jsonObjectBody(const Request& request) {
    auto body = request.json();
    if (!body || !body->is_object()) {
        return std::nullopt;
    }
    return body;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

nlohmann::json textSchema() {
    return {{"type", "string"}};
}

nlohmann::json objectSchema(const std::vector<std::pair<std::string, nlohmann::json>>& members) {
    nlohmann::json required = nlohmann::json::array();
    nlohmann::json properties = nlohmann::json::object();
    for (const auto& [name, schema] : members) {
        required.push_back(name);
        properties[name] = schema;
    }
    return {{"type", "object"},
            {"additionalProperties", false},
            {"required", std::move(required)},
            {"properties", std::move(properties)}};
}

nlohmann::json listSchema(nlohmann::json items, int minItems, std::optional<int> maxItems) {
    nlohmann::json schema = {{"type", "array"}, {"items", std::move(items)}};
    if (minItems > 0) {
        schema["minItems"] = minItems;
    }
    if (maxItems) {
        schema["maxItems"] = *maxItems;
    }
    return schema;
}

Response askStructured(Services& services, const StructuredAsk& ask) {
    const LlmClient client = llmClientFor(services);
    if (!client.configured()) {
        return noModelRefusal(ask.feature);
    }
    const LlmResult result = client.structured(ask.messages, ask.schemaName, ask.schema);
    if (!result.ok()) {
        return modelFailureRefusal(ask.feature, result);
    }
    std::optional<Response> answer = ask.answer(result.value);
    if (!answer) {
        LlmResult unusable = result;
        unusable.failure = LlmFailure::BadAnswer;
        unusable.detail = "the answer fits the schema but holds nothing usable";
        return modelFailureRefusal(ask.feature, unusable);
    }
    services.credits->record(ask.accountId, ask.feature, 1.0);
    return *answer;
}

Handler structuredRoute(std::string feature, AskFromRequest read) {
    return [feature = std::move(feature), read = std::move(read)](const Request& request,
                                                                  Services& services) {
        auto account = requireAccount(request, services);
        if (auto* refused = std::get_if<Response>(&account)) {
            return *refused;
        }
        auto ask = read(request);
        if (auto* refused = std::get_if<Response>(&ask)) {
            return *refused;
        }
        StructuredAsk& asked = std::get<StructuredAsk>(ask);
        asked.feature = feature;
        asked.accountId = std::get<Account>(account).id;
        return askStructured(services, asked);
    };
}

AskFromRequest fromPicture(StructuredAsk (*make)(LlmImage picture)) {
    return [make](const Request& request) -> std::variant<StructuredAsk, Response> {
        auto picture = pictureFromForm(request);
        if (auto* refused = std::get_if<Response>(&picture)) {
            return *refused;
        }
        return make(std::get<LlmImage>(std::move(picture)));
    };
}

} // namespace zandel::service
