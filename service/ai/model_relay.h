#pragma once
// Runs every model request of the service without holding a request worker: one
// relay thread drives all transfers with libcurl's multi interface. A streamed
// answer's deltas are handed over as they arrive (on the relay thread, so the
// receiver must not block); a receiver that cannot take more pauses its transfer
// and resumes it later. When a transfer ends, its `done` runs on a finishing
// thread of the relay, where storing an answer may take a moment without holding
// up the other transfers.
#include "ai/llm_client.h"
#include "ai/llm_transfer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zandel::service {

class ModelRelay {
public:
    ModelRelay();
    // Cancels what still runs (each `done` is called with Cancelled) and joins.
    ~ModelRelay();
    ModelRelay(const ModelRelay&) = delete;
    ModelRelay& operator=(const ModelRelay&) = delete;

    using TransferId = std::uint64_t;
    using Done = std::function<void(LlmResult)>;

    // Gets each text delta of a stream on the relay thread, with the transfer's id
    // (to resume it after a Pause).
    using DeltaReceiver = std::function<DeltaAction(std::string_view delta, TransferId id)>;

    // Streams an answer: `delta` gets each text delta, then `done` gets the outcome
    // (its text is the whole text that arrived).
    TransferId stream(const LlmSettings& settings, const std::vector<LlmMessage>& messages,
                      DeltaReceiver delta, Done done);

    // Asks for a JSON answer following `schema`; `done` gets the checked value or the failure.
    TransferId structured(const LlmSettings& settings, const std::vector<LlmMessage>& messages,
                          std::string schemaName, nlohmann::json schema, Done done);

    // Goes on reading a transfer whose receiver asked for a pause (any thread).
    void resume(TransferId id);
    // Gives a transfer up; its `done` gets Cancelled (any thread; unknown ids are ignored).
    void cancel(TransferId id);

    struct Inner; // the relay thread's state, defined in model_relay.cpp

private:
    std::unique_ptr<Inner> inner_;
};

} // namespace zandel::service
