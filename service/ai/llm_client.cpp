/*
 * Builds chat-completions request bodies and runs them to their end on the calling thread. Both
 * calls test that an endpoint is set, turn the messages into JSON text through requestText and
 * hand it to a fresh LlmTransfer, whose result() yields the outcome. A structured call then passes
 * the raw body through structuredAnswer, which relies on jsonInAnswerText to find the value. The
 * client keeps nothing but its settings between calls.
 */
#include "ai/llm_client.h"

#include "ai/llm_transfer.h"

#include <sodium.h>

namespace zandel::service {

namespace {

LlmResult failure(LlmFailure kind, std::string detail) {
    LlmResult result;
    result.failure = kind;
    result.detail = std::move(detail);
    return result;
}

// Without pictures the content is a plain string; with them it becomes an array of parts, text
// first.
nlohmann::json messageContent(const LlmMessage& message) {
    if (message.images.empty()) {
        return message.text;
    }
    nlohmann::json parts = nlohmann::json::array();
    // A message with two pictures and no text yields just two image_url parts, not an empty text
    // part.
    if (!message.text.empty()) {
        parts.push_back({{"type", "text"}, {"text", message.text}});
    }
    for (const LlmImage& image : message.images) {
        parts.push_back({{"type", "image_url"}, {"image_url", {{"url", imageDataUrl(image)}}}});
    }
    return parts;
}

} // namespace

unsigned httpStatusFor(LlmFailure failure) {
    switch (failure) {
    case LlmFailure::None:
        return 200;
    case LlmFailure::NotConfigured:
        return 503;
    case LlmFailure::TimedOut:
        return 504;
    case LlmFailure::Unreachable:
    case LlmFailure::Refused:
    case LlmFailure::BadAnswer:
    case LlmFailure::Cancelled:
        return 502;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new failure kind lacks a case.
    return 502;
}

std::string imageDataUrl(const LlmImage& image) {
    // The length counts the terminating NUL: 5 bytes encode to 8 characters, so size is 9. An
    // empty picture gives 1, and the resize below leaves an empty string.
    const std::size_t size =
        sodium_base64_ENCODED_LEN(image.bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string base64(size, '\0');
    sodium_bin2base64(base64.data(), base64.size(),
                      reinterpret_cast<const unsigned char*>(image.bytes.data()),
                      image.bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    base64.resize(size - 1); // the terminating NUL
    return "data:" + image.mediaType + ";base64," + base64;
}

std::optional<nlohmann::json> jsonInAnswerText(std::string_view text) {
    // With exceptions turned off, a parse failure gives a discarded value instead of throwing.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_discarded()) {
        return value;
    }
    // Some models wrap the JSON in a Markdown code fence although asked not to.
    const std::size_t open = text.find("```");
    const std::size_t close = text.rfind("```");
    // A lone fence is found at the same position from both ends, so it counts as no fence.
    if (open == std::string_view::npos || close <= open) {
        return std::nullopt;
    }
    // For "```json\n{}\n```" open is 0 and close is 11, so inner is the 8 characters "json\n{}\n".
    // Text outside the fences is dropped.
    std::string_view inner = text.substr(open + 3, close - open - 3);
    if (inner.substr(0, 4) == "json") {
        inner.remove_prefix(4);
    }
    value = nlohmann::json::parse(inner, nullptr, false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

LlmClient::LlmClient(LlmSettings settings) : settings_(std::move(settings)) {}

nlohmann::json LlmClient::requestBody(const std::vector<LlmMessage>& messages, bool stream,
                                      const nlohmann::json* schema,
                                      std::string_view schemaName) const {
    nlohmann::json body = nlohmann::json::object();
    if (!settings_.model.empty()) {
        body["model"] = settings_.model;
    }
    nlohmann::json list = nlohmann::json::array();
    for (const LlmMessage& message : messages) {
        list.push_back({{"role", message.role}, {"content", messageContent(message)}});
    }
    body["messages"] = std::move(list);
    body["stream"] = stream;
    if (schema != nullptr) {
        body["response_format"] = {
            {"type", "json_schema"},
            {"json_schema",
             {{"name", std::string(schemaName)}, {"strict", true}, {"schema", *schema}}}};
    }
    return body;
}

LlmResult LlmClient::stream(const std::vector<LlmMessage>& messages,
                            const DeltaReceiver& receiver) const {
    if (!configured()) {
        return failure(LlmFailure::NotConfigured, kNoModelSentence);
    }
    // The receiver is captured by reference, which holds because the transfer ends before this
    // call returns. The wrapper never asks for a pause, as nothing here would resume one.
    LlmTransfer transfer(settings_, requestText(messages, true, nullptr, ""), true,
                         [&receiver](std::string_view delta) {
                             return receiver(delta) ? DeltaAction::Continue : DeltaAction::Stop;
                         });
    if (transfer.handle() == nullptr) {
        return transfer.result(CURLE_FAILED_INIT);
    }
    return transfer.result(curl_easy_perform(transfer.handle()));
}

LlmResult LlmClient::structured(const std::vector<LlmMessage>& messages,
                                std::string_view schemaName, const nlohmann::json& schema) const {
    if (!configured()) {
        return failure(LlmFailure::NotConfigured, kNoModelSentence);
    }
    LlmTransfer transfer(settings_, requestText(messages, false, &schema, schemaName), false);
    if (transfer.handle() == nullptr) {
        return transfer.result(CURLE_FAILED_INIT);
    }
    LlmResult result = transfer.result(curl_easy_perform(transfer.handle()));
    return structuredAnswer(std::move(result), transfer.rawBody(), schemaName, schema);
}

std::string LlmClient::requestText(const std::vector<LlmMessage>& messages, bool stream,
                                   const nlohmann::json* schema,
                                   std::string_view schemaName) const {
    // Invalid UTF-8 in a message is replaced with U+FFFD; the default handler would throw.
    return requestBody(messages, stream, schema, schemaName)
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace zandel::service
