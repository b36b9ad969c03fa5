#pragma once
// What the language-model handlers share: the client for the configured model,
// the refusals when no model is set up or the model fails, pictures from a form,
// answers whose member order matters, JSON schema pieces, and the structured route
// (signed-in account, request read into a question, checked answer).
#include "ai/llm_client.h"
#include "http/multipart.h"
#include "http/request.h"
#include "http/response.h"
#include "http/router.h"
#include "services.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zandel::service {

// The client for the model the settings name (cheap to make per request).
LlmClient llmClientFor(const Services& services);

// 503 with the no-model sentence in the body and the log.
Response noModelRefusal(std::string_view feature);

// The refusal for a failed model request; the log line says why.
Response modelFailureRefusal(std::string_view feature, const LlmResult& result);

// 200 with JSON whose members keep the order they were added in.
Response orderedJsonResponse(const nlohmann::ordered_json& value);

// The picture in a form part, recognised by its first bytes (JPEG, PNG, GIF, WebP);
// nullopt for anything else.
std::optional<LlmImage> pictureFromPart(const FormPart& part);

// The picture in the multipart `file` field, or the refusal (400 missing, 415 not a picture).
std::variant<LlmImage, Response> pictureFromForm(const Request& request);

// The longest prefix of `text` within `maxBytes` that does not cut a UTF-8 character.
std::string clipUtf8(std::string_view text, std::size_t maxBytes);

// A text member of a JSON object, or nullopt when missing or not a text.
std::optional<std::string> textMember(const nlohmann::json& object, const char* name);

// The JSON object of a body, or nullopt for anything else.
std::optional<nlohmann::json> jsonObjectBody(const Request& request);

// True when the text holds nothing but spaces, tabs and line breaks.
bool isBlank(std::string_view text);

// Schema of a JSON text.
nlohmann::json textSchema();

// Schema of an object with exactly these members, all required, in this order.
nlohmann::json objectSchema(const std::vector<std::pair<std::string, nlohmann::json>>& members);

// Schema of a list of `items`; a limit of 0 (at least) or nullopt (at most) is left out.
nlohmann::json listSchema(nlohmann::json items, int minItems, std::optional<int> maxItems);

// One structured request: asks the model with `schema`, turns the checked answer
// into the response with `answer`, and records one credit for the account.
struct StructuredAsk {
    std::string feature; // for the log and the credit record, e.g. "quick_rewrite_jr"
    std::string accountId;
    std::vector<LlmMessage> messages;
    std::string schemaName;
    nlohmann::json schema;
    // Builds the answer from the checked value; nullopt when the value is unusable.
    std::function<std::optional<Response>(const nlohmann::json&)> answer;
};

// Answers later (a deferred response): the model relay asks while no worker waits.
Response askStructured(Services& services, StructuredAsk ask);

// Streams the model's answer into `stream` through the model relay: each delta is
// written as `format(delta)` ("" writes nothing), the transfer pauses while the
// page reads slowly and is cancelled when the page goes away. `done` runs on the
// relay's finishing thread with the outcome and must end the stream (finish or abort).
using DeltaFormat = std::function<std::string(std::string_view delta)>;
using StreamDone = std::function<void(const LlmResult&, AsyncStream&)>;
void relayModelStream(Services& services, const std::vector<LlmMessage>& messages,
                      std::shared_ptr<AsyncStream> stream, DeltaFormat format, StreamDone done);

// Reads a signed-in request into its question (messages, schema and answer; the
// feature and account are filled in by structuredRoute), or gives the refusal.
using AskFromRequest = std::function<std::variant<StructuredAsk, Response>(const Request&)>;

// The handler of a structured route: checks the account, reads the request with
// `read`, then asks the model and answers or refuses (askStructured).
Handler structuredRoute(std::string feature, AskFromRequest read);

// Reads the picture of the multipart `file` field (or refuses, as pictureFromForm)
// and makes the question about it with `make`.
AskFromRequest fromPicture(StructuredAsk (*make)(LlmImage picture));

} // namespace zandel::service
