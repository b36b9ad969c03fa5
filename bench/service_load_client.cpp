/*
 * Sends HTTP requests to a service on the loopback address over a connection kept between calls,
 * and measures each exchange. A request goes through send to attempt, which connects if stream_ is
 * empty, writes and reads at the same time, and fills an Exchange. An empty stream_ means there is
 * no connection, and buffer_ holds received bytes that belong to the current one. Calls block by
 * running io_ until its handlers are done, so the handlers may use the caller's locals by
 * reference.
 */
#include "service_load_client.h"

#include <boost/beast/http.hpp>

#include <limits>

namespace zandel::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// An answer body that is counted and, when asked, kept: the bench fetches
// 20 MiB pages many times and needs only their size.
struct CountingBody {
    struct value_type {
        bool keep = false;
        std::size_t bytes = 0;
        std::string text;
    };

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        // The announced length is ignored, so the count comes only from bytes that really arrived.
        void init(const boost::optional<std::uint64_t>&, beast::error_code& error) { error = {}; }

        // Called by the parser for each piece of body. Returning the full size tells it that the
        // piece was consumed, whether or not it was kept.
        template <class Buffers> std::size_t put(const Buffers& buffers, beast::error_code& error) {
            error = {};
            std::size_t size = 0;
            for (auto it = net::buffer_sequence_begin(buffers);
                 it != net::buffer_sequence_end(buffers); ++it) {
                const net::const_buffer part = *it;
                if (body_.keep) {
                    body_.text.append(static_cast<const char*>(part.data()), part.size());
                }
                size += part.size();
            }
            body_.bytes += size;
            return size;
        }

        void finish(beast::error_code& error) { error = {}; }

    private:
        value_type& body_;
    };
};

double millisecondsSince(Steady::time_point start) {
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

} // namespace

LoadClient::LoadClient(unsigned short port) : port_(port) {}

// The connect is asynchronous because a tcp_stream deadline does not apply to blocking calls;
// running io_ makes it blocking for the caller.
bool LoadClient::connect(Steady::time_point deadline) {
    stream_.emplace(io_);
    stream_->expires_at(deadline);
    beast::error_code error;
    stream_->async_connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_),
                           [&error](beast::error_code result) { error = result; });
    // An io_context that has run out of work stays stopped, and run() would return at once without
    // this.
    io_.restart();
    io_.run();
    if (error) {
        stream_.reset();
        return false;
    }
    // Without Nagle's algorithm, small writes are not held back for an acknowledgement, which
    // would distort the measured times.
    stream_->socket().set_option(tcp::no_delay(true), error);
    return true;
}

void LoadClient::close() {
    if (stream_) {
        beast::error_code ignored;
        stream_->socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_->close();
        stream_.reset();
    }
    // Bytes left from the old connection would otherwise be parsed as the start of the next
    // answer.
    buffer_.clear();
}

Exchange LoadClient::send(const Outgoing& outgoing, Steady::time_point deadline, bool keepBody) {
    // Must be read before attempt, which may open or drop the connection itself.
    const bool reused = stream_.has_value();
    Exchange result = attempt(outgoing, deadline, keepBody);
    // A failed attempt has closed the stream, so the second one connects anew. It keeps the same
    // deadline, and its time replaces that of the first.
    if (reused && result.status == 0 && !result.timedOut) {
        // The service closed the kept-alive connection meanwhile: once more on a new one.
        result = attempt(outgoing, deadline, keepBody);
    }
    return result;
}

Exchange LoadClient::attempt(const Outgoing& outgoing, Steady::time_point deadline, bool keepBody) {
    Exchange result;
    const auto start = Steady::now();
    if (!stream_ && !connect(deadline)) {
        // connect reports only success or failure, so the clock decides whether the deadline was
        // the cause.
        result.timedOut = Steady::now() >= deadline;
        result.milliseconds = millisecondsSince(start);
        return result;
    }

    // The head is written by hand so the body can follow as separate buffers.
    std::size_t length = 0;
    for (std::string_view part : outgoing.body) {
        length += part.size();
    }
    std::string head = outgoing.method + " " + outgoing.target + " HTTP/1.1\r\n";
    head += "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    if (outgoing.method != "GET") {
        head += "Content-Length: " + std::to_string(length) + "\r\n";
    }
    for (const auto& [name, value] : outgoing.headers) {
        head += name + ": " + value + "\r\n";
    }
    head += "\r\n";
    // The buffers only point at head and the body parts, so these must stay unchanged until
    // io_.run() returns. Parts of 10 and 5 bytes give a Content-Length of 15 and three buffers.
    std::vector<net::const_buffer> buffers = {net::buffer(head)};
    for (std::string_view part : outgoing.body) {
        buffers.push_back(net::buffer(part.data(), part.size()));
    }

    http::response_parser<CountingBody> parser;
    // Beast's default limit for an answer body is smaller than the 20 MiB pages and would end the
    // read with an error.
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
    parser.get().body().keep = keepBody;
    // The answer is read while the body is still being written: a service may
    // refuse early (an unknown account, a full budget) without reading it all.
    beast::error_code writeError;
    beast::error_code readError;
    bool written = false;
    bool read = false;
    stream_->expires_at(deadline);
    net::async_write(*stream_, buffers, [&](beast::error_code error, std::size_t) {
        writeError = error;
        written = true;
    });
    http::async_read_header(*stream_, buffer_, parser, [&](beast::error_code error, std::size_t) {
        if (error) {
            readError = error;
            return;
        }
        // Stored as soon as the head is in, so an answer that breaks off later still shows its
        // status.
        result.status = static_cast<int>(parser.get().result_int());
        http::async_read(*stream_, buffer_, parser, [&](beast::error_code rest, std::size_t) {
            readError = rest;
            read = !rest;
            // Cancelling makes the pending write end with an error; otherwise io_.run() would go
            // on until the service took the whole body or the deadline passed.
            if (!written) {
                stream_->socket().cancel(); // the rest of the body is not wanted
            }
        });
    });
    io_.restart();
    io_.run();

    result.milliseconds = millisecondsSince(start);
    result.complete = read;
    result.timedOut = readError == beast::error::timeout;
    result.bodyBytes = parser.get().body().bytes;
    if (keepBody) {
        result.body = std::move(parser.get().body().text);
    }
    // The connection is kept only if the request was fully written, the answer fully read and the
    // service agrees. After a half-finished exchange, the next request would meet leftovers of
    // this one.
    if (!read || writeError || !parser.get().keep_alive()) {
        close();
    }
    return result;
}

std::string statusLabel(const Exchange& exchange) {
    if (exchange.status == 0) {
        return exchange.timedOut ? "unanswered" : "failed";
    }
    const std::string status = std::to_string(exchange.status);
    if (!exchange.complete) {
        return status + (exchange.timedOut ? " unfinished" : " broken");
    }
    // A complete answer is labelled by its number alone, even for an error status: 503 gives
    // "503".
    return status;
}

} // namespace zandel::bench
