/*
 * Serves HTTP on one background thread until a request with a Full-Url header arrives or stop() is
 * called. start() binds a port, then the constructor queues the first accept and launches the
 * thread. A Connection reads a head, answers, drains and ends in finish(), which frees its slot
 * and lets the server accept again. complete() and shutdown() both set `done`, after which no
 * accept is queued and the loop returns once the open connections have wound down.
 */
#include "oauth_listener.h"

#include "oauth_page.h"
#include "url_parse.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>

#include <array>
#include <atomic>
#include <set>
#include <string>

namespace zandel {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// After answering, what the client still sends is read and dropped for a
// short, bounded while, so that closing does not reset the connection
// before the client has read the answer.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr std::size_t kDrainBytes = 1 << 20;

http::response<http::string_body> makeResponse(http::status status, std::string_view contentType,
                                               std::string body) {
    http::response<http::string_body> response(status, 11);
    response.set(http::field::content_type, contentType);
    response.set(http::field::connection, "close");
    response.body() = std::move(body);
    // Sets Content-Length from the body, so it has to come after the body is in place.
    response.prepare_payload();
    return response;
}

http::response<http::string_body> textResponse(http::status status, std::string body) {
    return makeResponse(status, "text/plain; charset=utf-8", std::move(body));
}

} // namespace

namespace listener_detail {
class Connection;
} // namespace listener_detail
using listener_detail::Connection;

// The listener's state; touched only on its thread once that runs.
struct OAuthListener::Server {
    asio::io_context io;
    tcp::acceptor acceptor{io};
    int port = 0;
    Callback callback;
    ListenerLimits limits;
    // Atomic because finished() reads it from other threads; it turns true after the loop has
    // returned, later than `done`, which belongs to the loop's thread.
    std::atomic<bool> finished{false};
    bool done = false;
    // Keeps a single accept pending, since ended() calls accept() while an earlier one may still
    // be waiting.
    bool accepting = false;
    std::set<std::shared_ptr<Connection>> connections;

    void accept();
    void ended(const std::shared_ptr<Connection>& connection);
    // The first Full-Url: no more connections (`from` still gets its
    // answer), and the event goes out.
    void complete(const std::string& fullUrl, const Connection* from);
    void shutdown();
};

namespace listener_detail {

// One client's exchange. Every asynchronous handler holds a shared pointer to the connection, so
// it lives until its last handler has run, even after the server has erased it from `connections`.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(OAuthListener::Server& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(server.io) {}

    void start() {
        parser_.header_limit(static_cast<std::uint32_t>(server_.limits.maxHeadBytes));
        timer_.expires_after(server_.limits.readTimeout);
        // Cancelling makes the pending read fail and brings control to onHead(). The socket is not
        // closed here, because the 408 answer still has to go out on it.
        timer_.async_wait([self = shared_from_this()](error_code ec) {
            if (!ec) {
                self->timedOut_ = true;
                error_code ignored;
                self->socket_.cancel(ignored);
            }
        });
        http::async_read_header(
            socket_, buffer_, parser_,
            [self = shared_from_this()](error_code ec, std::size_t) { self->onHead(ec); });
    }

    void close() {
        error_code ignored;
        timer_.cancel();
        socket_.close(ignored);
    }

private:
    void onHead(error_code ec) {
        timer_.cancel();
        // The order of these checks matters: a finished server gives no answer, and a timeout must
        // be recognised before `ec` is examined, because the cancelled read also reports an error.
        if (server_.done)
            return finish();
        if (timedOut_)
            return answer(textResponse(http::status::request_timeout, "Request timed out."));
        if (ec == http::error::header_limit || ec == http::error::buffer_overflow)
            return answer(textResponse(http::status::request_header_fields_too_large,
                                       "Request header too large."));
        // The client has gone or broken off its request, so there is nobody to answer.
        if (ec == http::error::end_of_stream || ec == asio::error::eof ||
            ec == asio::error::connection_reset || ec == http::error::partial_message)
            return finish();
        const auto& request = parser_.get();
        if (ec || (request.version() != 10 && request.version() != 11))
            return answer(textResponse(http::status::bad_request, "Bad request."));
        if (const auto fullUrl = request.find("Full-Url"); fullUrl != request.end()) {
            const std::string url(fullUrl->value());
            // The answer is started first, and `this` is passed so that complete() leaves this
            // connection open while it closes the others.
            answer(textResponse(http::status::ok, "You can close this page."));
            server_.complete(url, this);
            return;
        }
        const auto host = request.find(http::field::host);
        const std::string_view hostValue =
            host == request.end() ? std::string_view() : std::string_view(host->value());
        answer(makeResponse(http::status::ok, "text/html; charset=utf-8",
                            oauthReturnPage(hostValue, server_.port)));
    }

    void answer(http::response<http::string_body> response) {
        // The response is kept in a member because async_write refers to it until its handler
        // runs.
        response_ = std::move(response);
        http::async_write(socket_, response_,
                          [self = shared_from_this()](error_code ec, std::size_t) {
                              if (ec)
                                  return self->finish();
                              error_code ignored;
                              // Closes only the sending side: the client sees the end of the
                              // answer while its remaining bytes can still be read.
                              self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                              self->timer_.expires_after(kDrainTime);
                              self->timer_.async_wait([self](error_code timerError) {
                                  if (!timerError)
                                      self->finish();
                              });
                              self->drain();
                          });
    }

    void drain() {
        socket_.async_read_some(asio::buffer(scratch_),
                                [self = shared_from_this()](error_code ec, std::size_t n) {
                                    self->drained_ += n;
                                    if (ec || self->drained_ >= kDrainBytes)
                                        return self->finish();
                                    self->drain();
                                });
    }

    // Both the drain timer and a drain read can end up here; the flag makes the second call do
    // nothing, so the slot is given back once.
    void finish() {
        if (finished_)
            return;
        finished_ = true;
        close();
        server_.ended(shared_from_this());
    }

    OAuthListener::Server& server_;
    tcp::socket socket_;
    asio::steady_timer timer_;
    boost::beast::flat_buffer buffer_;
    http::request_parser<http::empty_body> parser_;
    http::response<http::string_body> response_;
    std::array<char, 4096> scratch_{};
    std::size_t drained_ = 0;
    bool timedOut_ = false;
    bool finished_ = false;
};

} // namespace listener_detail

void OAuthListener::Server::accept() {
    // At the connection limit nothing is queued; ended() calls this again when a slot is free.
    if (done || accepting || connections.size() >= limits.maxConnections)
        return;
    accepting = true;
    acceptor.async_accept([this](error_code ec, tcp::socket socket) {
        accepting = false;
        if (done)
            return;
        if (!ec) {
            auto connection = std::make_shared<Connection>(*this, std::move(socket));
            connections.insert(connection);
            connection->start();
        }
        accept();
    });
}

void OAuthListener::Server::ended(const std::shared_ptr<Connection>& connection) {
    connections.erase(connection);
    accept();
}

void OAuthListener::Server::complete(const std::string& fullUrl, const Connection* from) {
    if (done)
        return;
    done = true;
    error_code ignored;
    acceptor.close(ignored);
    const auto open = connections;
    // close() does not erase from `connections`: it aborts the pending operations, and their
    // handlers reach finish() later.
    for (const auto& connection : open) {
        if (connection.get() != from)
            connection->close();
    }
    // Parsing only decides which event is sent; a valid address is passed on as received.
    const Result<ParsedUrl> parsed = parseUrl(fullUrl);
    if (parsed)
        callback("oauth://url", Json(fullUrl));
    else
        callback("oauth://invalid-url", Json(parsed.error()));
}

void OAuthListener::Server::shutdown() {
    done = true;
    error_code ignored;
    acceptor.close(ignored);
    const auto open = connections;
    for (const auto& connection : open)
        connection->close();
}

Result<std::unique_ptr<OAuthListener>>
OAuthListener::start(std::span<const int> ports, Callback callback, ListenerLimits limits) {
    if (ports.empty())
        return fail("no port given for the loopback listener");
    auto server = std::make_unique<Server>();
    // Gives the final message an error to show when every port is out of range, as with {0,
    // 70000}.
    error_code ec = asio::error::invalid_argument;
    for (const int port : ports) {
        if (port <= 0 || port > 65535)
            continue;
        error_code ignored;
        // An acceptor left open by a failed attempt has to be closed before it can be opened for
        // the next port.
        server->acceptor.close(ignored);
        const tcp::endpoint endpoint(asio::ip::address_v4::loopback(),
                                     static_cast<unsigned short>(port));
        server->acceptor.open(endpoint.protocol(), ec);
        if (!ec)
            server->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
        if (!ec)
            server->acceptor.bind(endpoint, ec);
        // Each step runs only if the previous one succeeded, so `ec` ends up with the first error
        // of the last port tried.
        if (!ec)
            server->acceptor.listen(8, ec);
        if (!ec) {
            server->port = port;
            server->callback = std::move(callback);
            server->limits = limits;
            return std::unique_ptr<OAuthListener>(new OAuthListener(std::move(server), port));
        }
    }
    return fail("could not bind the loopback listener to any given port: " + ec.message());
}

OAuthListener::OAuthListener(std::unique_ptr<Server> server, int port)
    : server_(std::move(server)), port_(port) {
    // Queued before the thread starts: without pending work io.run() would return at once, and no
    // other thread touches the server yet.
    server_->accept();
    thread_ = std::thread([server = server_.get()] {
        server->io.run();
        error_code ignored;
        server->acceptor.close(ignored);
        server->finished = true;
    });
}

// The thread uses a raw pointer to the server, so it must be joined before `server_` is destroyed.
OAuthListener::~OAuthListener() {
    stop();
}

bool OAuthListener::finished() const {
    return server_->finished.load();
}

void OAuthListener::stop() {
    // Makes a repeated call harmless, including the destructor's after an explicit stop().
    if (!thread_.joinable())
        return;
    // Posted so that shutdown() touches the state on the loop's thread. If the loop has already
    // returned, the work does not run and join() has nothing to wait for. Calling stop() from the
    // callback would make the thread join itself, so it must come from another thread.
    asio::post(server_->io, [server = server_.get()] { server->shutdown(); });
    thread_.join();
    server_->finished = true;
}

} // namespace zandel
