/*
 * Fills the model settings from the service's configuration and derives the request address from
 * the base URL.
 */
#include "ai/llm_settings.h"

#include "core/config.h"

#include <algorithm>
#include <charconv>

namespace zandel::service {

const char* const kNoModelSentence =
    "No language model is set up for this Zandel service: set ZANDEL_LLM_BASE_URL to an "
    "OpenAI-compatible chat-completions endpoint (with ZANDEL_LLM_MODEL, and ZANDEL_LLM_API_KEY "
    "when the endpoint needs one) and restart zandel-service.";

std::string LlmSettings::completionsUrl() const {
    std::string url = baseUrl;
    // A base ending in "/v1//" therefore gives "/v1/chat/completions".
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url + "/chat/completions";
}

LlmSettings llmSettingsFromConfig(const Config& config) {
    LlmSettings settings;
    settings.baseUrl = config.extraOr("ZANDEL_LLM_BASE_URL", "");
    settings.model = config.extraOr("ZANDEL_LLM_MODEL", "");
    settings.apiKey = config.extraOr("ZANDEL_LLM_API_KEY", "");
    const std::string timeout = config.extraOr("ZANDEL_LLM_TIMEOUT", "");
    int seconds = 0;
    const auto [end, error] =
        std::from_chars(timeout.data(), timeout.data() + timeout.size(), seconds);
    // The whole text must be a positive int: "90s", "0" or an overflowing number leaves both
    // default limits.
    if (!timeout.empty() && error == std::errc() && end == timeout.data() + timeout.size() &&
        seconds > 0) {
        settings.silenceLimitSeconds = seconds;
        // The whole-answer limit never drops below the silence limit: 900 raises both to 900,
        // while 30 leaves it at 600.
        settings.answerLimitSeconds = std::max(seconds, settings.answerLimitSeconds);
    }
    return settings;
}

} // namespace zandel::service
