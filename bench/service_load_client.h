#pragma once
// A blocking HTTP/1.1 client for the service load bench: one keep-alive
// connection, every exchange bounded by a deadline (a request that is not
// answered by then is given up and its connection closed), large bodies sent
// from shared buffers without copies, and answers optionally only counted.
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandel::bench {

using Steady = std::chrono::steady_clock;

struct Outgoing {
    std::string method = "GET";
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    // The body, sent part after part (so a large shared text is not copied).
    std::vector<std::string_view> body;
};

struct Exchange {
    int status = 0;        // 0 when no answer head arrived
    bool complete = false; // the whole answer arrived
    bool timedOut = false; // the deadline passed first
    double milliseconds = 0;
    std::size_t bodyBytes = 0;
    std::string body; // only when the caller asked to keep it
};

class LoadClient {
public:
    explicit LoadClient(unsigned short port);

    // Sends one request and reads its answer until `deadline`. The answer's
    // body is kept when `keepBody`, otherwise only counted.
    Exchange send(const Outgoing& outgoing, Steady::time_point deadline, bool keepBody = false);

    // Drops the connection (the next request opens a new one).
    void close();

private:
    bool connect(Steady::time_point deadline);
    Exchange attempt(const Outgoing& outgoing, Steady::time_point deadline, bool keepBody);

    unsigned short port_;
    boost::asio::io_context io_;
    std::optional<boost::beast::tcp_stream> stream_;
    boost::beast::flat_buffer buffer_;
};

// A short text label for an exchange: its status; "unanswered" when no answer
// came before the deadline, "failed" when the connection failed first; "200
// unfinished" when the answer began but did not end in time, "200 broken" when
// the connection ended it.
std::string statusLabel(const Exchange& exchange);

} // namespace zandel::bench
