#pragma once
// A client for an OpenAI-compatible chat-completions endpoint (llama.cpp's server,
// vLLM, hosted services): streamed answers relayed delta by delta, and structured
// answers asked for as JSON with a schema and checked against it. These calls
// block the calling thread (time limits keep a silent model from holding it for
// ever); request handlers use the model relay (model_relay.h), which does not.
#include "ai/llm_settings.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandel::service {

// A picture sent to the model as an image part (a base64 data URL).
struct LlmImage {
    std::string mediaType; // "image/jpeg", "image/png", …
    std::string bytes;
};

struct LlmMessage {
    std::string role; // "system", "user" or "assistant"
    std::string text;
    std::vector<LlmImage> images;
};

enum class LlmFailure {
    None,
    NotConfigured, // no model endpoint set
    Unreachable,   // no connection, or the transfer broke
    TimedOut,      // the model stayed silent too long, or the answer took too long
    Refused,       // the endpoint answered with a failure status or an error
    BadAnswer,     // the answer is not what was asked for (not JSON, wrong shape)
    Cancelled,     // the receiver stopped the stream
};

struct LlmResult {
    LlmFailure failure = LlmFailure::None;
    std::string text;     // the answer text (for a stream: what arrived)
    nlohmann::json value; // a structured answer, parsed and checked
    std::string detail;   // why it failed; safe to log (never holds the key)

    bool ok() const { return failure == LlmFailure::None; }
};

// The status a request handler answers with for a failure of the model.
unsigned httpStatusFor(LlmFailure failure);

// Receives each text delta of a streamed answer; returns false to stop the stream.
using DeltaReceiver = std::function<bool(std::string_view delta)>;

class LlmClient {
public:
    explicit LlmClient(LlmSettings settings);

    bool configured() const { return settings_.configured(); }
    const LlmSettings& settings() const { return settings_; }

    // Streams the answer, calling `receiver` with each text delta as it arrives.
    LlmResult stream(const std::vector<LlmMessage>& messages, const DeltaReceiver& receiver) const;

    // Asks for a JSON answer following `schema`; refuses an answer that does not fit.
    LlmResult structured(const std::vector<LlmMessage>& messages, std::string_view schemaName,
                         const nlohmann::json& schema) const;

    // The request body sent to the endpoint (exposed for the tests).
    nlohmann::json requestBody(const std::vector<LlmMessage>& messages, bool stream,
                               const nlohmann::json* schema, std::string_view schemaName) const;
    // The same as JSON text.
    std::string requestText(const std::vector<LlmMessage>& messages, bool stream,
                            const nlohmann::json* schema, std::string_view schemaName) const;

private:
    LlmSettings settings_;
};

// The JSON value inside a model's answer text; tolerates a surrounding ``` fence.
std::optional<nlohmann::json> jsonInAnswerText(std::string_view text);

// "data:image/png;base64,…" for a picture.
std::string imageDataUrl(const LlmImage& image);

} // namespace zandel::service
