#pragma once
// Where the language model lives: any OpenAI-compatible chat-completions endpoint.
#include <string>

namespace zandel::service {

struct Config;

struct LlmSettings {
    std::string baseUrl; // ZANDEL_LLM_BASE_URL, e.g. http://127.0.0.1:8080/v1
    std::string model;   // ZANDEL_LLM_MODEL
    std::string apiKey;  // ZANDEL_LLM_API_KEY; sent as a bearer token, never logged
    // ZANDEL_LLM_TIMEOUT: the longest the model may stay silent, in seconds.
    int silenceLimitSeconds = 120;
    // The longest one whole answer may take.
    int answerLimitSeconds = 600;
    int connectLimitSeconds = 10;

    bool configured() const { return !baseUrl.empty(); }

    // The chat-completions address: the base URL without a trailing "/", then "/chat/completions".
    std::string completionsUrl() const;
};

LlmSettings llmSettingsFromConfig(const Config& config);

// The one sentence every AI request answers with while no model is set up.
extern const char* const kNoModelSentence;

} // namespace zandel::service
