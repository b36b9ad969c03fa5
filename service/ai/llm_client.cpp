#include "ai/llm_client.h"

#include "ai/schema_check.h"
#include "ai/sse_reader.h"
#include "core/log.h"

#include <curl/curl.h>
#include <sodium.h>

#include <chrono>
#include <memory>
#include <mutex>

namespace zandel::service {

namespace {

// Largest answer body kept in memory (a structured answer or an error body).
constexpr std::size_t kAnswerByteLimit = 8 * 1024 * 1024;

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State shared with the libcurl callbacks of one transfer. The callbacks never throw:
// a failure inside them is kept here and the transfer is stopped.
struct TransferState {
    CURL* curl = nullptr;
    bool streaming = false;
    const DeltaReceiver* receiver = nullptr;
    long status = 0;
    std::string body; // the whole answer (not streaming) or an error body (capped)
    SseReader sse;
    std::string text; // streamed text so far
    bool sawDone = false;
    bool stoppedByReceiver = false;
    bool tooLarge = false;
    LlmFailure streamFailure = LlmFailure::None; // an error chunk, or an unreadable chunk
    std::string streamError;
    // Silence watch: when bytes last arrived, and whether the silence limit ended the transfer.
    std::chrono::steady_clock::time_point lastBytes = std::chrono::steady_clock::now();
    std::chrono::milliseconds silenceLimit{0};
    bool silent = false;
};

bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

// Handles one payload of the stream; false stops the transfer.
bool takePayload(TransferState& state, std::string_view payload) {
    const StreamChunk chunk = readStreamChunk(payload);
    if (chunk.done) {
        state.sawDone = true;
        return true;
    }
    if (!chunk.readable) {
        state.streamFailure = LlmFailure::BadAnswer;
        state.streamError = "the model sent a chunk that is not JSON";
        return false;
    }
    if (!chunk.errorMessage.empty()) {
        state.streamFailure = LlmFailure::Refused;
        state.streamError = "the model reported an error during the answer";
        return false;
    }
    if (chunk.textDelta.empty()) {
        return true;
    }
    state.text += chunk.textDelta;
    if (!(*state.receiver)(chunk.textDelta)) {
        state.stoppedByReceiver = true;
        return false;
    }
    return true;
}

size_t receiveBytes(char* data, size_t size, size_t count, void* user) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    state.lastBytes = std::chrono::steady_clock::now();
    try {
        if (state.status == 0) {
            curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &state.status);
        }
        const std::string_view bytes(data, length);
        if (!state.streaming || !isSuccess(state.status)) {
            if (state.body.size() + length > kAnswerByteLimit) {
                state.tooLarge = true;
                return 0;
            }
            state.body.append(bytes);
            return length;
        }
        for (const std::string& payload : state.sse.add(bytes)) {
            if (!takePayload(state, payload)) {
                return 0;
            }
        }
        return length;
    } catch (...) {
        state.streamFailure = LlmFailure::BadAnswer;
        state.streamError = "the answer could not be handled";
        return 0;
    }
}

// Called by libcurl about once a second and whenever data moves: ends a transfer
// whose model has been silent for longer than the limit.
int watchSilence(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto& state = *static_cast<TransferState*>(user);
    if (std::chrono::steady_clock::now() - state.lastBytes > state.silenceLimit) {
        state.silent = true;
        return 1;
    }
    return 0;
}

LlmResult failure(LlmFailure kind, std::string detail) {
    LlmResult result;
    result.failure = kind;
    result.detail = std::move(detail);
    return result;
}

// Runs one POST of `body` to the completions address.
LlmResult runTransfer(const LlmSettings& settings, const std::string& body, TransferState& state) {
    initialiseCurlOnce();
    CurlHandle curl(curl_easy_init());
    if (!curl) {
        return failure(LlmFailure::Unreachable, "the HTTP client could not start");
    }
    state.curl = curl.get();
    curl_slist* raw = curl_slist_append(nullptr, "Content-Type: application/json");
    HeaderList headers(raw);
    if (state.streaming) {
        raw = curl_slist_append(headers.get(), "Accept: text/event-stream");
    }
    if (!settings.apiKey.empty()) {
        const std::string authorization = "Authorization: Bearer " + settings.apiKey;
        raw = curl_slist_append(headers.get(), authorization.c_str());
    }
    if (raw == nullptr) {
        return failure(LlmFailure::Unreachable, "the HTTP client ran out of memory");
    }
    const std::string url = settings.completionsUrl();
    char errorText[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(settings.connectLimitSeconds));
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(settings.answerLimitSeconds));
    // A model that sends nothing for the silence limit is given up on.
    state.silenceLimit = std::chrono::seconds(settings.silenceLimitSeconds);
    state.lastBytes = std::chrono::steady_clock::now();
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watchSilence);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);

    const CURLcode code = curl_easy_perform(handle);
    if (state.status == 0) {
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &state.status);
    }
    if (code == CURLE_OK && state.streaming && isSuccess(state.status)) {
        // A last data line without a line feed still counts.
        if (auto last = state.sse.finish()) {
            takePayload(state, *last);
        }
    }
    LlmResult result;
    result.text = state.text;
    if (state.stoppedByReceiver) {
        result.failure = LlmFailure::Cancelled;
        result.detail = "the receiver stopped the answer";
    } else if (state.streamFailure != LlmFailure::None) {
        result.failure = state.streamFailure;
        result.detail = state.streamError;
    } else if (state.tooLarge) {
        result.failure = LlmFailure::BadAnswer;
        result.detail = "the model's answer is larger than the service accepts";
    } else if (state.silent) {
        result.failure = LlmFailure::TimedOut;
        result.detail = "the model sent nothing for " +
                        std::to_string(settings.silenceLimitSeconds) + " seconds";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.failure = LlmFailure::TimedOut;
        result.detail = "the model did not answer in time (" + std::string(errorText) + ")";
    } else if (code != CURLE_OK) {
        result.failure = LlmFailure::Unreachable;
        result.detail = std::string("the model endpoint could not be reached: ") +
                        (errorText[0] != '\0' ? errorText : curl_easy_strerror(code));
    } else if (!isSuccess(state.status)) {
        // The error body is not repeated: some endpoints quote part of the key in it.
        result.failure = LlmFailure::Refused;
        result.detail = "the model endpoint answered status " + std::to_string(state.status);
    }
    return result;
}

nlohmann::json messageContent(const LlmMessage& message) {
    if (message.images.empty()) {
        return message.text;
    }
    nlohmann::json parts = nlohmann::json::array();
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
    return 502;
}

std::string imageDataUrl(const LlmImage& image) {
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
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_discarded()) {
        return value;
    }
    // Some models wrap the JSON in a Markdown code fence although asked not to.
    const std::size_t open = text.find("```");
    const std::size_t close = text.rfind("```");
    if (open == std::string_view::npos || close <= open) {
        return std::nullopt;
    }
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
    const std::string body = requestBody(messages, true, nullptr, "")
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    TransferState state;
    state.streaming = true;
    state.receiver = &receiver;
    LlmResult result = runTransfer(settings_, body, state);
    if (result.ok() && !state.sawDone && state.text.empty()) {
        result.failure = LlmFailure::BadAnswer;
        result.detail = "the model's stream held no answer";
    }
    return result;
}

LlmResult LlmClient::structured(const std::vector<LlmMessage>& messages,
                                std::string_view schemaName, const nlohmann::json& schema) const {
    if (!configured()) {
        return failure(LlmFailure::NotConfigured, kNoModelSentence);
    }
    const std::string body = requestBody(messages, false, &schema, schemaName)
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    TransferState state;
    LlmResult result = runTransfer(settings_, body, state);
    if (!result.ok()) {
        return result;
    }
    const auto envelope = nlohmann::json::parse(state.body, nullptr, false);
    const nlohmann::json* content = nullptr;
    if (envelope.is_object() && envelope.contains("choices") && envelope["choices"].is_array() &&
        !envelope["choices"].empty()) {
        const auto& first = envelope["choices"][0];
        if (first.is_object() && first.contains("message") && first["message"].is_object() &&
            first["message"].contains("content") && first["message"]["content"].is_string()) {
            content = &first["message"]["content"];
        }
    }
    if (content == nullptr) {
        return failure(LlmFailure::BadAnswer, "the model's answer has no message content");
    }
    result.text = content->get<std::string>();
    auto value = jsonInAnswerText(result.text);
    if (!value) {
        return failure(LlmFailure::BadAnswer, "the model's answer is not JSON");
    }
    if (std::string why = schemaMismatch(*value, schema); !why.empty()) {
        return failure(LlmFailure::BadAnswer, "the model's answer does not fit the " +
                                                  std::string(schemaName) + " schema: " + why);
    }
    result.value = std::move(*value);
    return result;
}

} // namespace zandel::service
