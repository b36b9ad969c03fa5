/*
 * Carries a question to the language model and its result back to the client. structuredRoute
 * checks the account, has a reader turn the request into a StructuredAsk and hands it to
 * askStructured, which defers the response until the relay calls back; structuredOutcome then
 * builds the answer and records a credit, or picks a refusal. relayModelStream is the other path:
 * it writes deltas to a stream, with pausing and cancelling. The callbacks hold the services or
 * their relay by reference, so these must outlive the transfers. The remaining functions read
 * pictures, texts and bodies, or build schema pieces.
 */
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
    // Handled before the log line below, so a missing model gives 503 and one warning, not the
    // default 502.
    if (result.failure == LlmFailure::NotConfigured) {
        return noModelRefusal(feature);
    }
    log::warn(std::string(feature) + ": the language model failed: " + result.detail);
    switch (result.failure) {
    case LlmFailure::TimedOut:
        return refusal(504, "The language model did not answer in time.");
    case LlmFailure::BadAnswer:
        return refusal(502, "The language model's answer did not have the expected form.");
    // A failure kind without a case of its own lands here, so a new kind is reported as
    // unreachable until it gets one.
    default:
        return refusal(502, "The language model could not be reached.");
    }
}

Response orderedJsonResponse(const nlohmann::ordered_json& value) {
    Response response;
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default strict handler would
    // throw. An indent of -1 keeps the JSON on one line.
    response.body = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return response;
}

std::optional<LlmImage> pictureFromPart(const FormPart& part) {
    const std::string_view bytes = part.data;
    const auto startsWith = [&](std::string_view magic, std::size_t at = 0) {
        // The size test must come first, because substr throws when `at` lies past the end. "WEBP"
        // at 8 needs 12 bytes, so a 5-byte part is just no match.
        return bytes.size() >= at + magic.size() && bytes.substr(at, magic.size()) == magic;
    };
    // The type is decided by the content alone, whatever type or file name the sender gave.
    std::string mediaType;
    if (startsWith("\xFF\xD8\xFF")) {
        mediaType = "image/jpeg";
    } else if (startsWith("\x89PNG\r\n\x1A\n")) {
        mediaType = "image/png";
    } else if (startsWith("GIF87a") || startsWith("GIF89a")) {
        mediaType = "image/gif";
    } else if (startsWith("RIFF") && startsWith("WEBP", 8)) {
        // RIFF is a container for other formats too, so bytes 8 to 11 must also say WEBP; the
        // length field between them is not compared.
        mediaType = "image/webp";
    } else {
        return std::nullopt;
    }
    return LlmImage{mediaType, part.data};
}

std::variant<LlmImage, Response> pictureFromForm(const Request& request) {
    const auto parts = request.formParts();
    // A body that cannot be read as a form and a form without the field both leave this null, and
    // so share the 400.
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
    // `end` is the first byte left out, and it is in range because the text is longer than
    // maxBytes. With "a€" (61 E2 82 AC) and a limit of 3, it steps from AC over 82 to E2 at index
    // 1, and "a" is returned.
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
    // A member of another type, null included, counts as missing; get would throw on it.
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
    // Empty text is blank too, since there is no character to find.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

nlohmann::json textSchema() {
    return {{"type", "string"}};
}

nlohmann::json objectSchema(const std::vector<std::pair<std::string, nlohmann::json>>& members) {
    // The given order lives in this array; `properties` is a plain json object, which sorts its
    // keys by name.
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

namespace {

// The response for a structured model result: the built answer (one credit
// recorded) or the refusal.
Response structuredOutcome(Services& services, const StructuredAsk& ask, const LlmResult& result) {
    if (!result.ok()) {
        return modelFailureRefusal(ask.feature, result);
    }
    std::optional<Response> answer = ask.answer(result.value);
    if (!answer) {
        // Works on a copy because `result` is const. Passing it on as BadAnswer gives the same 502
        // and log line as an answer of the wrong form.
        LlmResult unusable = result;
        unusable.failure = LlmFailure::BadAnswer;
        unusable.detail = "the answer fits the schema but holds nothing usable";
        return modelFailureRefusal(ask.feature, unusable);
    }
    // Comes after the answer is built, so neither a refusal nor an exception from `answer` costs a
    // credit.
    services.credits->record(ask.accountId, ask.feature, 1.0);
    return std::move(*answer);
}

} // namespace

Response askStructured(Services& services, StructuredAsk ask) {
    const LlmSettings settings = llmSettingsFromConfig(services.config);
    // Checked before deferring, so without a model the refusal is returned at once and the relay
    // is not involved.
    if (!settings.configured()) {
        return noModelRefusal(ask.feature);
    }
    // Shared because the callbacks still need the question after this function has returned.
    auto shared = std::make_shared<StructuredAsk>(std::move(ask));
    return deferredResponse([&services, settings, shared](Completion complete) {
        services.modelRelay->structured(
            settings, shared->messages, shared->schemaName, shared->schema,
            [&services, shared, complete = std::move(complete)](LlmResult result) {
                Response response;
                // `answer` may throw; turning that into a 500 lets `complete` run on this path
                // too, so the client is not left waiting.
                try {
                    response = structuredOutcome(services, *shared, result);
                } catch (const std::exception& error) {
                    log::error(shared->feature + " failed: " + error.what());
                    response = refusal(500, "Something went wrong on the service.");
                }
                complete(std::move(response));
            });
    });
}

void relayModelStream(Services& services, const std::vector<LlmMessage>& messages,
                      std::shared_ptr<AsyncStream> stream, DeltaFormat format, StreamDone done) {
    ModelRelay& relay = *services.modelRelay;
    // The delta callback gets the transfer's id as an argument, because the id returned here does
    // not exist yet when the callback is created.
    const ModelRelay::TransferId id = relay.stream(
        llmSettingsFromConfig(services.config), messages,
        [stream, &relay, format = std::move(format)](std::string_view delta,
                                                     ModelRelay::TransferId transfer) {
            const std::string piece = format(delta);
            if (!piece.empty() && !stream->write(piece)) {
                return DeltaAction::Stop; // the page went away
            }
            if (stream->queuedBytes() > kStreamHighMark) {
                // The page reads slowly: stop reading the model until it catches up.
                stream->whenDrained([&relay, transfer] { relay.resume(transfer); });
                return DeltaAction::Pause;
            }
            return DeltaAction::Continue;
        },
        [stream, done = std::move(done)](LlmResult result) {
            // `done` is the one who ends the stream; if it throws, abort ends it instead.
            try {
                done(result, *stream);
            } catch (const std::exception& error) {
                log::error(std::string("streamed answer stopped: ") + error.what());
                stream->abort();
            }
        });
    // Has to follow relay.stream, since cancelling needs the id it returned.
    stream->onClientGone([&relay, id] { relay.cancel(id); });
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
        // Set after `read`, overwriting anything it put there, so the credit goes to the account
        // that passed the check.
        asked.feature = feature;
        asked.accountId = std::get<Account>(account).id;
        return askStructured(services, std::move(asked));
    };
}

// `make` is a plain function pointer, so it can be a function or a lambda without captures, but
// cannot carry state.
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
