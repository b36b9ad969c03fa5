#pragma once
// One request to the chat-completions endpoint as a libcurl easy handle: the
// options, the state its callbacks keep, and the result once it has ended. The
// blocking client performs it on the calling thread; the model relay drives many
// of them from one thread.
#include "ai/llm_client.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace zandel::service {

// What the receiver of a streamed answer wants after a delta.
enum class DeltaAction {
    Continue,
    Pause, // stop reading until the transfer is resumed (the page reads slowly)
    Stop,  // give the answer up (the page went away)
};

using PausingDeltaReceiver = std::function<DeltaAction(std::string_view delta)>;

class LlmTransfer {
public:
    // `body` is the request's JSON text; a streaming transfer reads the answer as
    // server-sent events and hands each text delta to `receiver`.
    LlmTransfer(const LlmSettings& settings, std::string body, bool streaming,
                PausingDeltaReceiver receiver = nullptr);
    ~LlmTransfer();
    LlmTransfer(const LlmTransfer&) = delete;
    LlmTransfer& operator=(const LlmTransfer&) = delete;

    // nullptr when the handle could not be made (result() then says why).
    CURL* handle() const;

    // The receiver asked for a pause during the last callbacks; cleared by the call.
    bool takePauseRequest();
    // Paused transfers do not count as silent.
    void setPaused(bool paused);

    // The outcome once libcurl ended the transfer with `code`. For a structured
    // request, the answer body is in rawBody().
    LlmResult result(CURLcode code);
    const std::string& rawBody() const;

    struct State; // shared with the libcurl callbacks, defined in llm_transfer.cpp

private:
    std::unique_ptr<State> state_;
};

// Turns a structured transfer's result into the checked answer (value set), or a failure.
LlmResult structuredAnswer(LlmResult transfer, const std::string& body, std::string_view schemaName,
                           const nlohmann::json& schema);

// Makes sure libcurl's global state is set up (once per process).
void initialiseCurlOnce();

} // namespace zandel::service
