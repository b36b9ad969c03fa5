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
            stream_->abort();
            return;
        }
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
                                   std::make_shared<PulledBody>(std::move(stream), next)->pump();
                               });
}

Response deferredResponse(DeferredStart start) {
    Response response;
    response.deferred = std::move(start);
    return response;
}

} // namespace zandel::service
