#include "http/server.h"

#include "core/log.h"
#include "http/body_budget.h"
#include "http/cors.h"
#include "http/host_names.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "services.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zandel::service {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {
class AnswerChannel;
class Session;
} // namespace

struct Server::State {
    Services& services;
    const Router& router;
    // Declared before the I/O context so they outlive the sessions it destroys (a
    // session still waiting for a deferred answer gives back its body budget then).
    std::atomic<std::size_t> connections{0};
    std::atomic<bool> stopping{false};
    std::optional<HostNames> hostNames; // set once the port is bound
    BodyBudget bodyBudget;
    // Answers completed or fed from other threads; closed when the server stops.
    std::mutex answerChannelsMutex;
    std::vector<std::weak_ptr<AnswerChannel>> answerChannels;
    // Every connection, so a drain can close the ones waiting for a next request.
    std::mutex sessionsMutex;
    std::vector<std::weak_ptr<Session>> sessions;
    net::io_context io;
    std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
    std::unique_ptr<net::thread_pool> workers;
    // On a strand of its own: a drain closes it while an accept may be finishing.
    tcp::acceptor acceptor{net::make_strand(io)};
    std::vector<std::thread> ioThreads;
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool stopDone = false;

    State(Services& s, const Router& r) : services(s), router(r), bodyBudget(s.config.bodyBudget) {}
    const Config& config() const { return services.config; }
    bool draining() const { return services.draining; }
};

namespace {

using RequestParser = http::request_parser<http::string_body>;

constexpr const char* kContinueAnswer = "HTTP/1.1 100 Continue\r\n\r\n";
// Bytes asked for when a request begins (more follow as the parser needs them).
constexpr std::size_t kFirstReadBytes = 4096;
// From this size on, an /api/ request's account is checked before its body is read.
constexpr std::size_t kAccountCheckedBodyBytes = 64 * 1024;
// After an early refusal, at most this much of the unread body is dropped, for
// at most this long, before the connection closes.
constexpr std::size_t kLingerBytes = 64 * 1024 * 1024;
constexpr int kLingerSeconds = 5;

// The Service API; its routes are the only ones a page of an allowed origin drives.
bool isApiPath(std::string_view path) {
    return path.substr(0, 5) == "/api/";
}

constexpr const char* kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

class Session;

// The link between an answer produced elsewhere (a model transfer, a renderer,
// a deferred handler) and its connection. Any thread may call it; it touches the
// session only while the session is open, and never after the server stopped.
class AnswerChannel final : public AsyncStream, public std::enable_shared_from_this<AnswerChannel> {
public:
    AnswerChannel(std::shared_ptr<Session> session, net::thread_pool& workers)
        : session_(std::move(session)), workers_(workers) {}

    bool write(std::string chunk) override;
    std::size_t queuedBytes() const override {
        std::lock_guard lock(mutex_);
        return queued_;
    }
    void whenDrained(std::function<void()> ready) override {
        {
            std::lock_guard lock(mutex_);
            if (session_ && queued_ > kStreamLowMark) {
                drainWaiters_.push_back(std::move(ready));
                return;
            }
        }
        ready();
    }
    void onClientGone(std::function<void()> gone) override {
        {
            std::lock_guard lock(mutex_);
            if (!gone_) {
                goneHandler_ = std::move(gone);
                return;
            }
            if (ended_) {
                return;
            }
        }
        gone();
    }
    void finish() override { end(true); }
    void abort() override { end(false); }

    // A deferred answer: sent as a whole (once).
    void complete(Response response);

    // From the session (on its strand): a chunk is on the wire.
    void chunkSent(std::size_t bytes) {
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex_);
            queued_ -= std::min(queued_, bytes);
            if (queued_ <= kStreamLowMark) {
                ready.swap(drainWaiters_);
            }
        }
        // On the workers, not this I/O thread: a waiter may make the next pieces (a
        // share page's HTML), and the I/O threads must stay free for everyone's sockets.
        for (auto& callback : ready) {
            net::post(workers_, std::move(callback));
        }
    }

    // The connection is finished with this answer: the body ended, the client
    // went away, or the server stops. Wakes whoever waits on the channel.
    void detach() {
        std::function<void()> gone;
        std::vector<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex_);
            if (gone_) {
                return;
            }
            gone_ = true;
            session_.reset();
            // Nothing is queued for a connection that is gone: a producer woken below
            // writes, learns that, and stops (instead of waiting for a drain for ever).
            queued_ = 0;
            if (!ended_) {
                gone = std::move(goneHandler_);
            }
            goneHandler_ = nullptr;
            ready.swap(drainWaiters_);
        }
        if (gone) {
            gone();
        }
        for (auto& callback : ready) {
            callback();
        }
    }

private:
    void end(bool complete);

    mutable std::mutex mutex_;
    std::shared_ptr<Session> session_; // empty once detached
    net::thread_pool& workers_;
    std::size_t queued_ = 0;
    bool ended_ = false; // finish, abort or complete was called
    bool gone_ = false;  // detached
    std::function<void()> goneHandler_;
    std::vector<std::function<void()>> drainWaiters_;
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, Server::State& state) : stream_(std::move(socket)), state_(state) {
        ++state_.connections;
    }
    ~Session() { --state_.connections; }

    void start() {
        {
            std::lock_guard lock(state_.sessionsMutex);
            auto& open = state_.sessions;
            open.erase(std::remove_if(open.begin(), open.end(),
                                      [](const std::weak_ptr<Session>& s) { return s.expired(); }),
                       open.end());
            open.push_back(weak_from_this());
        }
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readRequest(); });
    }

    // Draining: a kept-alive connection waiting for its next request closes now; one
    // with a request under way closes after its answer. A connection that has not sent
    // its first request yet may have it on the way (a balancer connected just before the
    // drain): it is answered, then closed; the drain's grace bounds its wait.
    void closeIfIdle() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->waitingForRequest_ && self->answeredOne_) {
                self->close();
            }
        });
    }

    // Used by the stream writer from a worker thread: sends one chunk and waits.
    bool writeChunkAndWait(std::string_view chunk) {
        auto data = std::make_shared<std::string>(chunk);
        auto done = std::make_shared<std::promise<bool>>();
        std::future<bool> result = done->get_future();
        net::post(stream_.get_executor(), [self = shared_from_this(), data, done] {
            self->stream_.expires_after(
                std::chrono::seconds(self->state_.config().writeTimeoutSeconds));
            net::async_write(
                self->stream_, http::make_chunk(net::buffer(*data)),
                [data, done](beast::error_code error, std::size_t) { done->set_value(!error); });
        });
        while (result.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready) {
            if (state_.stopping) {
                return false;
            }
        }
        return result.get();
    }

private:
    // Reads the next request: its head first, so the checks that need no body
    // (host, origin, size, account) refuse a request before its body is read.
    void readRequest() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(state_.config().headLimit));
        parser_->body_limit(state_.config().bodyLimit);
        reservation_.reset();
        if (buffer_.size() > 0) {
            readHead(); // the client already sent the start of the next request
            return;
        }
        // Waiting for a request to begin is limited by the idle time; once its first
        // bytes arrive, the whole request must arrive within the request time.
        stream_.expires_after(std::chrono::seconds(state_.config().idleTimeoutSeconds));
        waitingForRequest_ = true;
        stream_.async_read_some(
            buffer_.prepare(kFirstReadBytes),
            [self = shared_from_this()](beast::error_code error, std::size_t received) {
                self->waitingForRequest_ = false;
                if (error) {
                    self->close();
                    return;
                }
                self->buffer_.commit(received);
                self->readHead();
            });
    }

    void readHead() {
        stream_.expires_after(std::chrono::seconds(state_.config().requestTimeoutSeconds));
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code error, std::size_t) {
                                    self->onHead(error);
                                });
    }

    // true when the error ended the request; answers or closes as it should.
    bool readFailed(beast::error_code error) {
        if (!error) {
            return false;
        }
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == net::error::operation_aborted || error == net::error::connection_reset ||
            error == net::error::eof) {
            close();
        } else if (error == http::error::body_limit) {
            refuseEarly(refusal(413, "Request body too large"));
        } else if (error == http::error::header_limit) {
            refuseEarly(refusal(431, "Request header fields too large"));
        } else {
            refuseEarly(refusal(400, "Bad request"));
        }
        return true;
    }

    void onHead(beast::error_code error) {
        if (readFailed(error)) {
            return;
        }
        const auto& head = parser_->get();
        keepAlive_ = head.keep_alive();
        version_ = head.version();
        auto request = std::make_shared<Request>();
        request->method = std::string(head.method_string());
        const std::string_view target = head.target();
        request->path = std::string(target.substr(0, target.find('?')));
        request->jsonDepthLimit = state_.config().jsonDepthLimit;
        beast::error_code ignored;
        request->remoteAddress = stream_.socket().remote_endpoint(ignored).address().to_string();
        for (const auto& field : head) {
            std::string name(field.name_string());
            for (char& c : name) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            request->headers.emplace_back(std::move(name), std::string(field.value()));
        }
        if (!state_.hostNames->accepts(request->header("host").value_or(""))) {
            refuseEarly(refusal(421, "This service does not answer to that host name."));
            return;
        }
        origin_.clear();
        if (auto origin = request->header("origin")) {
            const auto& extra = state_.config().extraOrigins;
            const bool listed = std::find(extra.begin(), extra.end(), *origin) != extra.end();
            if (isAllowedOrigin(*origin) || listed) {
                origin_ = std::string(*origin);
            } else if (isApiPath(request->path)) {
                // A page of another site must not drive this service. Other paths
                // (hosted pages and their module scripts) are plain files.
                refuseEarly(refusal(403, "Origin not allowed"));
                return;
            }
        }
        if (request->method == "OPTIONS") {
            send(preflight(*request));
            return;
        }
        const std::size_t declared = declaredBodyBytes();
        if (declared >= kAccountCheckedBodyBytes && isApiPath(request->path)) {
            checkAccountThenReadBody(request, declared);
            return;
        }
        reserveAndReadBody(request, declared);
    }

    // The body's size as announced; a chunked body may grow to the body limit.
    std::size_t declaredBodyBytes() const {
        if (auto length = parser_->content_length()) {
            return static_cast<std::size_t>(*length);
        }
        return parser_->chunked() ? state_.config().bodyLimit : 0;
    }

    // A large body for an /api/ route is read only for an account that exists: the
    // usual refusal otherwise, before a byte of the body is held.
    void checkAccountThenReadBody(const std::shared_ptr<Request>& request, std::size_t declared) {
        net::post(*state_.workers, [self = shared_from_this(), request, declared] {
            auto checked = requireAccount(*request, self->state_.services);
            std::optional<Response> refused;
            if (auto* response = std::get_if<Response>(&checked)) {
                refused = std::move(*response);
            }
            net::post(self->stream_.get_executor(),
                      [self, request, declared, refused = std::move(refused)]() mutable {
                          if (refused) {
                              self->refuseEarly(std::move(*refused));
                          } else {
                              self->reserveAndReadBody(request, declared);
                          }
                      });
        });
    }

    void reserveAndReadBody(const std::shared_ptr<Request>& request, std::size_t declared) {
        if (declared > 0) {
            reservation_ = state_.bodyBudget.reserve(declared);
            if (!reservation_) {
                refuseEarly(refusal(503, "The service is receiving too many uploads at once. "
                                         "Try again in a moment."));
                return;
            }
        }
        if (parser_->is_done()) {
            handle(request);
            return;
        }
        if (beast::iequals(request->header("expect").value_or(""), "100-continue")) {
            // The client waits for this before it sends the body.
            net::async_write(
                stream_, net::buffer(std::string_view(kContinueAnswer)),
                [self = shared_from_this(), request](beast::error_code error, std::size_t) {
                    if (error) {
                        self->close();
                        return;
                    }
                    self->readBody(request);
                });
            return;
        }
        readBody(request);
    }

    void readBody(const std::shared_ptr<Request>& request) {
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this(), request](beast::error_code error, std::size_t) {
                if (self->readFailed(error)) {
                    return;
                }
                request->body = std::move(self->parser_->get().body());
                self->handle(request);
            });
    }

    void handle(const std::shared_ptr<Request>& request) {
        std::shared_ptr<BodyBudget::Reservation> reservation = std::move(reservation_);
        net::post(*state_.workers, [self = shared_from_this(), request, reservation]() mutable {
            Response response = self->state_.router.dispatch(*request, self->state_.services);
            // The body's memory goes back before the answer is sent.
            request->body = std::string();
            reservation.reset();
            net::post(self->stream_.get_executor(),
                      [self, response = std::move(response)]() mutable {
                          self->send(std::move(response));
                      });
        });
    }

    // Answers a request refused before its body was read, then closes lingeringly:
    // the rest of the body is read and dropped for a bounded time and size, so
    // the closing socket does not reset the connection before the client has read
    // the answer.
    void refuseEarly(Response response) {
        keepAlive_ = false;
        lingerAfterAnswer_ = true;
        send(std::move(response));
    }

    void lingerThenClose() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        lingerBytesLeft_ = kLingerBytes;
        stream_.expires_after(std::chrono::seconds(kLingerSeconds));
        dropIncoming();
    }

    void dropIncoming() {
        buffer_.clear();
        stream_.async_read_some(
            buffer_.prepare(64 * 1024),
            [self = shared_from_this()](beast::error_code error, std::size_t received) {
                if (error || received >= self->lingerBytesLeft_) {
                    self->close();
                    return;
                }
                self->lingerBytesLeft_ -= received;
                self->dropIncoming();
            });
    }

    Response preflight(const Request& request) const {
        if (origin_.empty()) {
            return refusal(403, "Origin not allowed");
        }
        if (!requestHeadersAllowed(request.header("access-control-request-headers").value_or(""))) {
            return refusal(403, "Request header not allowed");
        }
        Response response;
        response.status = 204;
        response.contentType.clear();
        response.headers = {{"Access-Control-Allow-Methods", kAllowedMethods},
                            {"Access-Control-Allow-Headers", kAllowedRequestHeaders},
                            {"Access-Control-Max-Age", "600"}};
        if (request.header("access-control-request-private-network") == "true") {
            response.headers.emplace_back("Access-Control-Allow-Private-Network", "true");
        }
        return response;
    }

    template <typename Message> void setCommonHeaders(Message& message, const Response& response) {
        if (!response.contentType.empty()) {
            message.set(http::field::content_type, response.contentType);
        }
        message.set(http::field::cache_control, "no-store");
        message.set("X-Content-Type-Options", "nosniff");
        if (!origin_.empty()) {
            message.set(http::field::access_control_allow_origin, origin_);
            message.set(http::field::access_control_expose_headers, kExposedResponseHeaders);
        }
        message.set(http::field::vary, "Origin");
        for (const auto& [name, value] : response.headers) {
            message.set(name, value);
        }
        if (state_.draining()) {
            keepAlive_ = false; // the client opens its next connection elsewhere
        }
        message.keep_alive(keepAlive_);
    }

    void sendSimple(unsigned status, std::string_view message) {
        keepAlive_ = false;
        version_ = 11;
        send(refusal(status, message));
    }

    void send(Response response) {
        if (response.deferred) {
            waitForDeferred(std::move(response.deferred));
            return;
        }
        if (response.stream || response.asyncStream) {
            sendStream(std::move(response));
            return;
        }
        auto message = std::make_shared<http::response<http::string_body>>(
            static_cast<http::status>(response.status), version_);
        setCommonHeaders(*message, response);
        message->body() = std::move(response.body);
        message->prepare_payload();
        stream_.expires_after(std::chrono::seconds(state_.config().writeTimeoutSeconds));
        http::async_write(
            stream_, *message,
            [self = shared_from_this(), message](beast::error_code error, std::size_t) {
                self->afterResponse(error);
            });
    }

    void sendStream(Response response) {
        auto head = std::make_shared<http::response<http::empty_body>>(
            static_cast<http::status>(response.status), version_);
        setCommonHeaders(*head, response);
        head->chunked(true);
        auto serializer = std::make_shared<http::response_serializer<http::empty_body>>(*head);
        stream_.expires_after(std::chrono::seconds(state_.config().writeTimeoutSeconds));
        http::async_write_header(
            stream_, *serializer,
            [self = shared_from_this(), head, serializer, producer = std::move(response.stream),
             start = std::move(response.asyncStream)](beast::error_code error, std::size_t) {
                if (error) {
                    self->close();
                    return;
                }
                if (start) {
                    self->startAsyncStream(start);
                    return;
                }
                net::post(*self->state_.workers, [self, producer] { self->runProducer(producer); });
            });
    }

public:
    // Called by an AnswerChannel under its lock: hand the work to the strand.
    void queueChunk(std::string chunk) {
        net::post(stream_.get_executor(),
                  [self = shared_from_this(), chunk = std::move(chunk)]() mutable {
                      self->outbox_.push_back(std::move(chunk));
                      self->pumpBody();
                  });
    }
    void queueEnd(bool complete) {
        net::post(stream_.get_executor(), [self = shared_from_this(), complete] {
            self->bodyEnd_ = complete ? BodyEnd::Finish : BodyEnd::Abort;
            self->pumpBody();
        });
    }
    void queueCompletion(Response response) {
        net::post(stream_.get_executor(),
                  [self = shared_from_this(), response = std::move(response)]() mutable {
                      self->detachChannel();
                      self->send(std::move(response));
                  });
    }

private:
    std::shared_ptr<AnswerChannel> openChannel() {
        outbox_.clear();
        bodyEnd_ = BodyEnd::None;
        bodyDone_ = false;
        channel_ = std::make_shared<AnswerChannel>(shared_from_this(), *state_.workers);
        std::lock_guard lock(state_.answerChannelsMutex);
        auto& open = state_.answerChannels;
        open.erase(
            std::remove_if(open.begin(), open.end(),
                           [](const std::weak_ptr<AnswerChannel>& c) { return c.expired(); }),
            open.end());
        open.push_back(channel_);
        return channel_;
    }

    void detachChannel() {
        if (auto channel = std::move(channel_)) {
            channel->detach();
        }
    }

    // The handler answers later: nothing is sent until its Completion is called.
    void waitForDeferred(DeferredStart start) {
        auto channel = openChannel();
        start([channel](Response response) { channel->complete(std::move(response)); });
    }

    void startAsyncStream(const AsyncStreamStart& start) {
        auto channel = openChannel();
        watchClient();
        // The first pieces are made on a worker too (see AnswerChannel::chunkSent).
        net::post(*state_.workers, [start, channel] { start(channel); });
    }

    // Reads while the body is pushed, so a client that goes away is noticed even
    // while nothing is being written (its producer is then cancelled). Bytes of a
    // next request that arrive early stay in the buffer for readRequest.
    void watchClient() {
        watching_ = true;
        stream_.socket().async_read_some(
            buffer_.prepare(4096),
            [self = shared_from_this()](beast::error_code error, std::size_t bytes) {
                self->watching_ = false;
                if (self->closedByBody_) {
                    return;
                }
                if (!error) {
                    self->buffer_.commit(bytes);
                }
                if (self->bodyDone_) {
                    // The body ended and the watch was cancelled to read the next request.
                    self->afterResponse(error == net::error::operation_aborted ? beast::error_code()
                                                                               : error);
                    return;
                }
                if (error) {
                    self->streamBroken();
                }
            });
    }

    // Sends the queued chunks one at a time, then the end the producer chose.
    // Drops the chunks not yet handed to the socket. The one being written stays
    // until its write ends: the socket still reads from it.
    void dropQueuedChunks() {
        if (writing_ && !outbox_.empty()) {
            outbox_.erase(std::next(outbox_.begin()), outbox_.end());
        } else {
            outbox_.clear();
        }
    }

    void pumpBody() {
        if (bodyDone_) {
            dropQueuedChunks();
            return;
        }
        if (writing_) {
            return;
        }
        if (!outbox_.empty()) {
            writing_ = true;
            stream_.expires_after(std::chrono::seconds(state_.config().writeTimeoutSeconds));
            net::async_write(stream_, http::make_chunk(net::buffer(outbox_.front())),
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 self->writing_ = false;
                                 const std::size_t bytes = self->outbox_.front().size();
                                 self->outbox_.pop_front();
                                 if (self->bodyDone_) {
                                     // The body broke while this chunk was on its way.
                                     self->outbox_.clear();
                                     return;
                                 }
                                 if (error) {
                                     self->streamBroken();
                                     return;
                                 }
                                 if (self->channel_) {
                                     self->channel_->chunkSent(bytes);
                                 }
                                 self->pumpBody();
                             });
            return;
        }
        if (bodyEnd_ == BodyEnd::Finish) {
            writing_ = true;
            stream_.expires_after(std::chrono::seconds(state_.config().writeTimeoutSeconds));
            net::async_write(stream_, http::make_chunk_last(),
                             [self = shared_from_this()](beast::error_code error, std::size_t) {
                                 self->writing_ = false;
                                 self->bodyDone_ = true;
                                 self->detachChannel();
                                 if (!error && self->watching_) {
                                     beast::error_code ignored;
                                     self->stream_.socket().cancel(ignored);
                                     return; // the watch's handler goes on
                                 }
                                 self->afterResponse(error);
                             });
        } else if (bodyEnd_ == BodyEnd::Abort) {
            // No last chunk: the client's reader reports a broken body.
            bodyDone_ = true;
            closedByBody_ = true;
            detachChannel();
            close();
        }
    }

    void streamBroken() {
        bodyDone_ = true;
        closedByBody_ = true;
        dropQueuedChunks();
        detachChannel();
        close();
    }

    void runProducer(const StreamProducer& producer) {
        class Writer final : public ResponseStream {
        public:
            explicit Writer(Session& session) : session_(session) {}
            bool write(std::string_view chunk) override {
                if (failed_) {
                    return false;
                }
                if (chunk.empty()) {
                    return true; // an empty chunk would end the body
                }
                failed_ = !session_.writeChunkAndWait(chunk);
                return !failed_;
            }
            bool failed() const { return failed_; }

        private:
            Session& session_;
            bool failed_ = false;
        } writer(*this);
        try {
            producer(writer);
        } catch (const std::exception& error) {
            log::error(std::string("streamed answer stopped: ") + error.what());
        } catch (...) {
            log::error("streamed answer stopped");
        }
        const bool clientGone = writer.failed();
        net::post(stream_.get_executor(), [self = shared_from_this(), clientGone] {
            if (clientGone) {
                self->close();
                return;
            }
            self->stream_.expires_after(
                std::chrono::seconds(self->state_.config().writeTimeoutSeconds));
            net::async_write(
                self->stream_, http::make_chunk_last(),
                [self](beast::error_code error, std::size_t) { self->afterResponse(error); });
        });
    }

    void afterResponse(beast::error_code error) {
        if (error || !keepAlive_ || state_.stopping || state_.draining()) {
            close();
            return;
        }
        answeredOne_ = true;
        readRequest();
    }

    void close() {
        if (lingerAfterAnswer_) {
            lingerAfterAnswer_ = false;
            lingerThenClose();
            return;
        }
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.close();
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    Server::State& state_;
    bool keepAlive_ = false;
    unsigned version_ = 11;
    std::string origin_;
    // The body bytes this request holds of the service's budget.
    std::unique_ptr<BodyBudget::Reservation> reservation_;
    bool lingerAfterAnswer_ = false;
    std::size_t lingerBytesLeft_ = 0;
    // A pushed body (asyncStream) or a deferred answer; used on the strand only.
    enum class BodyEnd { None, Finish, Abort };
    std::shared_ptr<AnswerChannel> channel_;
    std::deque<std::string> outbox_;
    BodyEnd bodyEnd_ = BodyEnd::None;
    bool writing_ = false;
    bool watching_ = false;
    bool bodyDone_ = false;
    bool closedByBody_ = false;      // the pushed body broke or was aborted
    bool waitingForRequest_ = false; // idle between requests (on the strand)
    bool answeredOne_ = false;       // a request was answered and the connection kept
};

bool AnswerChannel::write(std::string chunk) {
    std::lock_guard lock(mutex_);
    if (!session_ || ended_) {
        return false;
    }
    if (chunk.empty()) {
        return true; // an empty chunk would end the body
    }
    queued_ += chunk.size();
    session_->queueChunk(std::move(chunk));
    return true;
}

void AnswerChannel::end(bool complete) {
    std::lock_guard lock(mutex_);
    if (!session_ || ended_) {
        return;
    }
    ended_ = true;
    session_->queueEnd(complete);
}

void AnswerChannel::complete(Response response) {
    std::lock_guard lock(mutex_);
    if (!session_ || ended_) {
        return;
    }
    ended_ = true;
    session_->queueCompletion(std::move(response));
}

void acceptNext(Server::State& state) {
    state.acceptor.async_accept(
        net::make_strand(state.io), [&state](beast::error_code error, tcp::socket socket) {
            if (error == net::error::operation_aborted || state.stopping) {
                return;
            }
            if (!error) {
                // A connection accepted as a drain began is still served.
                if (state.connections >= state.config().maxConnections) {
                    // Over the limit: a short refusal, then the connection is dropped.
                    beast::error_code ignored;
                    socket.non_blocking(true, ignored);
                    socket.write_some(net::buffer(std::string_view(kBusyAnswer)), ignored);
                    socket.shutdown(tcp::socket::shutdown_both, ignored);
                    socket.close(ignored);
                } else {
                    std::make_shared<Session>(std::move(socket), state)->start();
                }
            }
            if (state.draining()) {
                return;
            }
            acceptNext(state);
        });
}

} // namespace

Server::Server(Services& services, const Router& router)
    : state_(std::make_unique<State>(services, router)) {}

Server::~Server() {
    stop();
}

std::uint16_t Server::start(const std::string& address, std::uint16_t port, std::size_t ioThreads) {
    const tcp::endpoint endpoint(net::ip::make_address(address), port);
    state_->acceptor.open(endpoint.protocol());
    state_->acceptor.set_option(net::socket_base::reuse_address(true));
    state_->acceptor.bind(endpoint);
    state_->acceptor.listen(net::socket_base::max_listen_connections);
    const std::uint16_t bound = state_->acceptor.local_endpoint().port();
    state_->hostNames.emplace(state_->config(), bound);
    state_->workers = std::make_unique<net::thread_pool>(state_->config().workerThreads);
    state_->work.emplace(net::make_work_guard(state_->io));
    acceptNext(*state_);
    for (std::size_t i = 0; i < ioThreads; ++i) {
        state_->ioThreads.emplace_back([this] { state_->io.run(); });
    }
    return bound;
}

void Server::stop() {
    if (state_->stopping.exchange(true)) {
        return;
    }
    net::post(state_->acceptor.get_executor(), [this] {
        beast::error_code ignored;
        state_->acceptor.close(ignored);
    });
    state_->work.reset();
    state_->io.stop();
    for (std::thread& thread : state_->ioThreads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    // Answers still fed from other threads stop touching their connections.
    std::vector<std::shared_ptr<AnswerChannel>> channels;
    {
        std::lock_guard lock(state_->answerChannelsMutex);
        for (const auto& weak : state_->answerChannels) {
            if (auto channel = weak.lock()) {
                channels.push_back(std::move(channel));
            }
        }
        state_->answerChannels.clear();
    }
    for (const auto& channel : channels) {
        channel->detach();
    }
    if (state_->workers) {
        state_->workers->join();
    }
    {
        std::lock_guard lock(state_->stopMutex);
        state_->stopDone = true;
    }
    state_->stopped.notify_all();
}

void Server::beginDrain() {
    if (state_->stopping || state_->services.draining.exchange(true)) {
        return;
    }
    // Closed on the acceptor's strand; once that ran, a new connection is refused.
    std::promise<void> closed;
    net::post(state_->acceptor.get_executor(), [this, &closed] {
        beast::error_code ignored;
        state_->acceptor.close(ignored);
        closed.set_value();
    });
    closed.get_future().wait();
    std::vector<std::shared_ptr<Session>> sessions;
    {
        std::lock_guard lock(state_->sessionsMutex);
        for (const auto& weak : state_->sessions) {
            if (auto session = weak.lock()) {
                sessions.push_back(std::move(session));
            }
        }
    }
    for (const auto& session : sessions) {
        session->closeIfIdle();
    }
}

bool Server::finishDrain(std::chrono::milliseconds grace) {
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (state_->connections > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool finished = state_->connections == 0;
    stop();
    return finished;
}

void Server::waitForSignal() {
    net::io_context signalContext;
    net::signal_set signals(signalContext, SIGINT, SIGTERM);
    int received = 0;
    const auto listen = [&] {
        signals.async_wait([&received](beast::error_code error, int) {
            if (!error) {
                ++received;
            }
        });
    };
    listen();
    signalContext.run();
    const int graceSeconds = state_->config().shutdownGraceSeconds;
    log::info("stopping: new connections are refused; requests in flight have " +
              std::to_string(graceSeconds) + " s to finish (a second signal stops at once)");
    beginDrain();
    signalContext.restart();
    listen();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(graceSeconds);
    while (state_->connections > 0 && received < 2 && std::chrono::steady_clock::now() < deadline) {
        signalContext.run_for(std::chrono::milliseconds(50));
    }
    const std::size_t left = state_->connections;
    if (left > 0) {
        log::info("stopping with " + std::to_string(left) + " connection(s) still open");
    }
    stop();
}

std::size_t Server::openConnections() const {
    return state_->connections;
}

} // namespace zandel::service
