/*
 * Carries out one chat-completions request through a libcurl easy handle. The constructor prepares
 * the handle; while it runs, receiveBytes gathers the body or feeds stream payloads to
 * takePayload, and watchSilence ends a transfer that has gone quiet. Both callbacks record what
 * happened in the shared State, and result() later turns those flags and the curl code into one
 * outcome. For a structured request, structuredAnswer then takes the value out of the collected
 * body and checks it.
 */
#include "ai/llm_transfer.h"

#include "ai/schema_check.h"
#include "ai/sse_reader.h"

#include <mutex>

namespace zandel::service {

namespace {

// Largest answer body kept in memory (a structured answer or an error body).
constexpr std::size_t kAnswerByteLimit = 8 * 1024 * 1024;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

} // namespace

// State shared with the libcurl callbacks of one transfer. The callbacks never
// throw: a failure inside them is kept here and the transfer is stopped.
struct LlmTransfer::State {
    // Stays null when setup failed; handle(), the destructor and result() depend on that.
    CURL* curl = nullptr;
    // libcurl keeps pointers to the header list, the request body and the error buffer, not
    // copies, so all three must live here unchanged until the handle is cleaned up.
    HeaderList headers;
    std::string requestBody;
    std::string url;
    char errorText[CURL_ERROR_SIZE] = {};
    int silenceLimitSeconds = 0;
    bool streaming = false;
    PausingDeltaReceiver receiver;
    long status = 0;
    std::string body; // the whole answer (not streaming) or an error body (capped)
    SseReader sse;
    std::string text; // streamed text so far
    bool sawDone = false;
    bool stoppedByReceiver = false;
    // Set inside the callback and collected later by takePauseRequest; paused is set by whoever
    // drives the transfer.
    bool pauseRequested = false;
    bool paused = false;
    bool tooLarge = false;
    LlmFailure streamFailure = LlmFailure::None; // an error chunk, or an unreadable chunk
    std::string streamError;
    // Silence watch: when bytes last arrived, and whether the silence limit ended the transfer.
    std::chrono::steady_clock::time_point lastBytes = std::chrono::steady_clock::now();
    std::chrono::milliseconds silenceLimit{0};
    bool silent = false;
};

namespace {

// Handles one payload of the stream; false stops the transfer.
bool takePayload(LlmTransfer::State& state, std::string_view payload) {
    const StreamChunk chunk = readStreamChunk(payload);
    if (chunk.done) {
        // The transfer is left to end by itself, since returning false would make libcurl report a
        // write error.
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
    // Appended before the receiver runs, so the result's text includes even the delta at which it
    // stopped.
    state.text += chunk.textDelta;
    switch (state.receiver(chunk.textDelta)) {
    case DeltaAction::Continue:
        return true;
    case DeltaAction::Pause:
        // The delta counts as taken. Payloads left in the same read are still delivered, because
        // the pause is applied only after the callbacks.
        state.pauseRequested = true;
        return true;
    case DeltaAction::Stop:
        state.stoppedByReceiver = true;
        return false;
    }
    return true;
}

// Returning 0 for a non-empty block tells libcurl to abort. The reason is put in State first,
// because the curl code alone would only say that writing failed.
size_t receiveBytes(char* data, size_t size, size_t count, void* user) noexcept {
    auto& state = *static_cast<LlmTransfer::State*>(user);
    const size_t length = size * count;
    // Any bytes restart the silence clock, even those that carry no text delta.
    state.lastBytes = std::chrono::steady_clock::now();
    try {
        if (state.status == 0) {
            curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &state.status);
        }
        const std::string_view bytes(data, length);
        // An error status on a streaming request brings an ordinary body, so it is collected
        // instead of being read as events.
        if (!state.streaming || !isSuccess(state.status)) {
            // Checked before appending, so body never grows past 8,388,608 bytes; exactly that
            // many are accepted.
            if (state.body.size() + length > kAnswerByteLimit) {
                state.tooLarge = true;
                return 0;
            }
            state.body.append(bytes);
            return length;
        }
        // The reader lives in State because one read may carry several payloads or end partway
        // through a line.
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
// whose model has been silent for longer than the limit. A transfer we paused
// (the page reads slowly) is not the model's silence.
int watchSilence(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    auto& state = *static_cast<LlmTransfer::State*>(user);
    const auto now = std::chrono::steady_clock::now();
    if (state.paused) {
        // Moving the clock along during a pause keeps that time from counting once the transfer
        // resumes.
        state.lastBytes = now;
        return 0;
    }
    if (now - state.lastBytes > state.silenceLimit) {
        state.silent = true;
        // A non-zero return makes libcurl abort; the silent flag lets result() report a timeout
        // rather than a broken connection.
        return 1;
    }
    return 0;
}

} // namespace

void initialiseCurlOnce() {
    // curl_global_init must not run concurrently with itself; threads arriving during the first
    // call wait for it to finish.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A libcurl setup failure does not throw: curl stays null and result() reports it.
LlmTransfer::LlmTransfer(const LlmSettings& settings, std::string body, bool streaming,
                         PausingDeltaReceiver receiver)
    : state_(std::make_unique<State>()) {
    initialiseCurlOnce();
    State& state = *state_;
    state.streaming = streaming;
    state.receiver = std::move(receiver);
    state.requestBody = std::move(body);
    state.url = settings.completionsUrl();
    state.silenceLimitSeconds = settings.silenceLimitSeconds;
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return;
    }
    curl_slist* raw = curl_slist_append(nullptr, "Content-Type: application/json");
    // Appending to a non-empty list keeps its head, so headers goes on owning the list. A failed
    // append returns null and leaves the list intact, which is why raw serves only as a success
    // mark afterwards.
    state.headers.reset(raw);
    if (raw != nullptr && streaming) {
        raw = curl_slist_append(state.headers.get(), "Accept: text/event-stream");
    }
    if (raw != nullptr && !settings.apiKey.empty()) {
        const std::string authorization = "Authorization: Bearer " + settings.apiKey;
        raw = curl_slist_append(state.headers.get(), authorization.c_str());
    }
    if (raw == nullptr) {
        // The handle is not in State yet, so the destructor would not free it.
        curl_easy_cleanup(handle);
        return;
    }
    state.curl = handle;
    curl_easy_setopt(handle, CURLOPT_URL, state.url.c_str());
    // Other schemes are refused, whatever the base URL names.
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, state.headers.get());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, state.requestBody.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(state.requestBody.size()));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, receiveBytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, state.errorText);
    // Keeps libcurl from using signals for timeouts, which does not work well with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(settings.connectLimitSeconds));
    // Covers the transfer from start to end, including time spent paused.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(settings.answerLimitSeconds));
    // A model that sends nothing for the silence limit is given up on.
    state.silenceLimit = std::chrono::seconds(settings.silenceLimitSeconds);
    state.lastBytes = std::chrono::steady_clock::now();
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, watchSilence);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);
    // Progress callbacks are off by default; without this line watchSilence would never run.
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_TCP_NODELAY, 1L);
}

LlmTransfer::~LlmTransfer() {
    // Runs before State is destroyed, so the buffers outlive the handle. A handle added to a multi
    // handle must be removed from it first.
    if (state_->curl != nullptr) {
        curl_easy_cleanup(state_->curl);
    }
}

CURL* LlmTransfer::handle() const {
    return state_->curl;
}

bool LlmTransfer::takePauseRequest() {
    const bool requested = state_->pauseRequested;
    state_->pauseRequested = false;
    return requested;
}

// Only keeps the books: the caller must also call curl_easy_pause. Restarting the clock gives a
// resumed model its full silence limit.
void LlmTransfer::setPaused(bool paused) {
    state_->paused = paused;
    state_->lastBytes = std::chrono::steady_clock::now();
}

const std::string& LlmTransfer::rawBody() const {
    return state_->body;
}

LlmResult LlmTransfer::result(CURLcode code) {
    State& state = *state_;
    LlmResult result;
    if (state.curl == nullptr) {
        result.failure = LlmFailure::Unreachable;
        result.detail = "the HTTP client could not start";
        return result;
    }
    // An answer without a body never reaches receiveBytes, so its status is read here.
    if (state.status == 0) {
        curl_easy_getinfo(state.curl, CURLINFO_RESPONSE_CODE, &state.status);
    }
    if (code == CURLE_OK && state.streaming && isSuccess(state.status)) {
        // A last data line without a line feed still counts.
        if (auto last = state.sse.finish()) {
            // This may call the receiver once more and set the flags tested below, so it has to
            // come first.
            takePayload(state, *last);
        }
    }
    result.text = state.text;
    // Recorded causes are tested before the curl code: a receiver's stop also surfaces as a write
    // error, which would otherwise be reported as Unreachable.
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
        result.detail =
            "the model sent nothing for " + std::to_string(state.silenceLimitSeconds) + " seconds";
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        // The connect limit ends with this code too, not just the whole-answer limit.
        result.failure = LlmFailure::TimedOut;
        result.detail = "the model did not answer in time (" + std::string(state.errorText) + ")";
    } else if (code != CURLE_OK) {
        result.failure = LlmFailure::Unreachable;
        result.detail = std::string("the model endpoint could not be reached: ") +
                        (state.errorText[0] != '\0' ? state.errorText : curl_easy_strerror(code));
    } else if (!isSuccess(state.status)) {
        // The error body is not repeated: some endpoints quote part of the key in it.
        result.failure = LlmFailure::Refused;
        result.detail = "the model endpoint answered status " + std::to_string(state.status);
    } else if (state.streaming && !state.sawDone && state.text.empty()) {
        result.failure = LlmFailure::BadAnswer;
        result.detail = "the model's stream held no answer";
    } else if (state.streaming && !state.sawDone) {
        // The connection ended without the stream's end mark: the answer was cut.
        result.failure = LlmFailure::Unreachable;
        result.detail = "the model's stream ended before its end mark";
    }
    return result;
}

LlmResult structuredAnswer(LlmResult transfer, const std::string& body, std::string_view schemaName,
                           const nlohmann::json& schema) {
    if (!transfer.ok()) {
        return transfer;
    }
    LlmResult result;
    const auto envelope = nlohmann::json::parse(body, nullptr, false);
    const nlohmann::json* content = nullptr;
    // Each level's type is tested before it is indexed, because a const JSON value must not be
    // indexed with a missing key.
    if (envelope.is_object() && envelope.contains("choices") && envelope["choices"].is_array() &&
        !envelope["choices"].empty()) {
        const auto& first = envelope["choices"][0];
        if (first.is_object() && first.contains("message") && first["message"].is_object() &&
            first["message"].contains("content") && first["message"]["content"].is_string()) {
            content = &first["message"]["content"];
        }
    }
    if (content == nullptr) {
        result.failure = LlmFailure::BadAnswer;
        result.detail = "the model's answer has no message content";
        return result;
    }
    // Set before the checks, so a failed result still carries the model's text.
    result.text = content->get<std::string>();
    auto value = jsonInAnswerText(result.text);
    if (!value) {
        result.failure = LlmFailure::BadAnswer;
        result.detail = "the model's answer is not JSON";
        return result;
    }
    if (std::string why = schemaMismatch(*value, schema); !why.empty()) {
        result.failure = LlmFailure::BadAnswer;
        result.detail =
            "the model's answer does not fit the " + std::string(schemaName) + " schema: " + why;
        return result;
    }
    result.value = std::move(*value);
    return result;
}

} // namespace zandel::service
