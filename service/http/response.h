#pragma once
// What a handler answers: a whole body, a stream the server sends chunk by chunk,
// or an answer completed later from any thread (no worker waits for it).
#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandel::service {

struct Response;

// Given to a stream producer. write() blocks until the chunk is sent and returns
// false once the client is gone (the producer should then stop).
class ResponseStream {
public:
    virtual ~ResponseStream() = default;
    virtual bool write(std::string_view chunk) = 0;
};

// Runs on a worker thread after the status and headers are sent.
using StreamProducer = std::function<void(ResponseStream&)>;

// A chunked body pushed from any thread. Nothing here blocks: chunks are queued
// and sent in order; a producer that can wait (a model transfer, a renderer)
// stops while queuedBytes() is above kStreamHighMark and goes on in whenDrained.
class AsyncStream {
public:
    virtual ~AsyncStream() = default;
    // Queues one chunk; false once the client is gone or the body has ended.
    virtual bool write(std::string chunk) = 0;
    // Bytes queued and not yet on the wire.
    virtual std::size_t queuedBytes() const = 0;
    // Calls `ready` once, on any thread, when the queue is down to kStreamLowMark
    // or the client is gone (at once when that is already so).
    virtual void whenDrained(std::function<void()> ready) = 0;
    // Calls `gone` once if the client goes away before the body ends (at once
    // when it already has). Used to cancel the work that feeds the stream.
    virtual void onClientGone(std::function<void()> gone) = 0;
    // Ends the body normally after the queued chunks.
    virtual void finish() = 0;
    // Ends the body as a failure: after the queued chunks the connection is
    // closed without the last chunk, so the client's reader sees a broken body.
    virtual void abort() = 0;
};

constexpr std::size_t kStreamHighMark = 256 * 1024;
constexpr std::size_t kStreamLowMark = 64 * 1024;

// Called on an I/O thread once the status and headers are sent; must not block.
using AsyncStreamStart = std::function<void(std::shared_ptr<AsyncStream>)>;

// Hands a deferred answer to the server; call it once, from any thread. A call
// after the client is gone does nothing.
using Completion = std::function<void(Response)>;
// Called on an I/O thread with the completion; must not block.
using DeferredStart = std::function<void(Completion)>;

struct Response {
    unsigned status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    StreamProducer stream;        // when set, `body` is ignored and the answer is chunked
    AsyncStreamStart asyncStream; // when set, the chunked body is pushed through an AsyncStream
    DeferredStart deferred;       // when set, the whole answer comes later through a Completion
};

// 200 (or `status`) with the JSON text of `value`.
Response jsonResponse(const nlohmann::json& value, unsigned status = 200);

// A refusal: the status with {"Message": text}. The text is shown to users, so it
// never contains a secret.
Response refusal(unsigned status, std::string_view message);

// A streamed answer with the given content type (the producer holds a worker).
Response streamResponse(std::string contentType, StreamProducer producer);

// A streamed answer pushed from any thread through an AsyncStream.
Response asyncStreamResponse(std::string contentType, AsyncStreamStart start);

// The next piece of a body, or nullopt at its end. May throw (the body is then cut).
using PieceSource = std::function<std::optional<std::string>()>;

// A chunked body made piece by piece as the client reads it: at most about
// kStreamHighMark bytes of it exist at once, and no worker waits for the client.
Response pulledResponse(std::string contentType, PieceSource next);

// A JSON list answer made as the client reads it: `prefix`, the `count` items
// separated by commas (each appended by `appendItem(index, out)`, in order), then
// `suffix`. Pieces are about 64 KiB; only the items' source exists whole.
using ListItemWriter = std::function<void(std::size_t index, std::string& out)>;
Response pulledListResponse(std::string prefix, std::size_t count, ListItemWriter appendItem,
                            std::string suffix);

// An answer that a Completion gives later (for example when a model has answered).
Response deferredResponse(DeferredStart start);

} // namespace zandel::service
