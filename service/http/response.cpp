/*
 * Builds the kinds of answer a handler can return, by filling the matching field of Response. The
 * streaming helpers are layered: pulledListResponse supplies a piece source to pulledResponse,
 * which wraps it in a PulledBody and starts it through asyncStreamResponse. From then on the
 * stream's drain callbacks drive the source, so pieces are made only as the queue empties.
 */
#include "http/response.h"

#include "core/log.h"

namespace zandel::service {

namespace {

// Writes pieces of a pulled body while the stream's queue is short, then waits
// for it to drain. Kept alive by the drain callback it registers.
class PulledBody : public std::enable_shared_from_this<PulledBody> {
public:
    PulledBody(std::shared_ptr<AsyncStream> stream, PieceSource next)
        : stream_(std::move(stream)), next_(std::move(next)) {}

    void pump() {
        try {
            // The mark is checked before each piece, so the queue can pass it by up to one piece.
            // With 64 KiB pieces and nothing sent yet, four pieces reach 256 KiB and the loop
            // stops.
            while (stream_->queuedBytes() < kStreamHighMark) {
                std::optional<std::string> piece = next_();
                if (!piece) {
                    stream_->finish();
                    return;
                }
                if (!stream_->write(std::move(*piece))) {
                    return; // the client is gone
                }
            }
        } catch (const std::exception& error) {
            log::error(std::string("streamed answer stopped: ") + error.what());
            // The status is already sent, so a failure can only be shown by breaking the body off.
            stream_->abort();
            return;
        }
        // The captured shared pointer is what keeps this object alive between rounds; the other
        // exits register nothing, so it is then released.
        stream_->whenDrained([self = shared_from_this()] { self->pump(); });
    }

private:
    std::shared_ptr<AsyncStream> stream_;
    PieceSource next_;
};

} // namespace

Response jsonResponse(const nlohmann::json& value, unsigned status) {
    Response response;
    response.status = status;
    // With the replace handler, invalid UTF-8 in a string becomes U+FFFD; the default handler
    // would throw.
    response.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return response;
}

Response refusal(unsigned status, std::string_view message) {
    return jsonResponse({{"Message", std::string(message)}}, status);
}

Response streamResponse(std::string contentType, StreamProducer producer) {
    Response response;
    response.contentType = std::move(contentType);
    response.stream = std::move(producer);
    return response;
}

Response asyncStreamResponse(std::string contentType, AsyncStreamStart start) {
    Response response;
    response.contentType = std::move(contentType);
    response.asyncStream = std::move(start);
    return response;
}

Response pulledResponse(std::string contentType, PieceSource next) {
    return asyncStreamResponse(std::move(contentType),
                               [next = std::move(next)](std::shared_ptr<AsyncStream> stream) {
                                   // `next` is copied, not moved, because the lambda is const. Any
                                   // state a source must keep across copies has to be shared, as
                                   // in pulledListResponse.
                                   std::make_shared<PulledBody>(std::move(stream), next)->pump();
                               });
}

Response pulledListResponse(std::string prefix, std::size_t count, ListItemWriter appendItem,
                            std::string suffix) {
    constexpr std::size_t kPieceBytes = 64 * 1024;
    struct ListState {
        std::string prefix;
        std::string suffix;
        std::size_t count = 0;
        ListItemWriter appendItem;
        std::size_t next = 0;
        bool started = false;
        bool done = false;
    };
    // Held by shared pointer so that every copy of the source lambda advances the same position.
    auto state = std::make_shared<ListState>();
    state->prefix = std::move(prefix);
    state->suffix = std::move(suffix);
    state->count = count;
    state->appendItem = std::move(appendItem);
    return pulledResponse("application/json", [state]() -> std::optional<std::string> {
        if (state->done) {
            return std::nullopt;
        }
        std::string piece;
        if (!state->started) {
            piece = std::move(state->prefix);
            state->started = true;
        }
        // Size is checked before each item, so an item is never split and a piece may exceed 64
        // KiB by its last item and the suffix.
        while (piece.size() < kPieceBytes && state->next < state->count) {
            if (state->next > 0) {
                piece += ',';
            }
            state->appendItem(state->next, piece);
            ++state->next;
        }
        // Reached in the same call as the last item. With a count of 0 the first piece is prefix
        // plus suffix, and `done` makes the next call return nullopt.
        if (state->next == state->count) {
            piece += state->suffix;
            state->done = true;
        }
        return piece;
    });
}

Response deferredResponse(DeferredStart start) {
    Response response;
    response.deferred = std::move(start);
    return response;
}

} // namespace zandel::service
