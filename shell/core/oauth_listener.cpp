#include "oauth_listener.h"

#include "http_request.h"
#include "oauth_page.h"
#include "url_parse.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace zandel {

namespace {

using Clock = std::chrono::steady_clock;

std::string response(std::string_view status, std::string_view contentType, std::string_view body) {
    std::string out = "HTTP/1.1 ";
    out += status;
    out += "\r\nContent-Type: ";
    out += contentType;
    out += "\r\nContent-Length: " + std::to_string(body.size());
    out += "\r\nConnection: close\r\n\r\n";
    out += body;
    return out;
}

std::string textResponse(std::string_view status, std::string_view body) {
    return response(status, "text/plain; charset=utf-8", body);
}

void sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Sends the answer, then reads (and drops) what the client still sends for
// a short, bounded while so that closing does not reset the connection
// before the client has read the answer.
void answerAndClose(UniqueFd connection, std::string_view answer) {
    sendAll(connection.get(), answer);
    ::shutdown(connection.get(), SHUT_WR);
    const auto deadline = Clock::now() + std::chrono::milliseconds(500);
    std::size_t drained = 0;
    char buffer[4096];
    while (drained < (1u << 20)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{connection.get(), POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t n = ::recv(connection.get(), buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        drained += static_cast<std::size_t>(n);
    }
}

UniqueFd bindLoopback(int port, int& error) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        error = errno;
        return {};
    }
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 8) != 0) {
        error = errno;
        return {};
    }
    return fd;
}

} // namespace

OAuthListener::StartResult OAuthListener::start(std::span<const int> ports, Callback callback,
                                                ListenerLimits limits) {
    if (ports.empty())
        return {nullptr, "no port given for the loopback listener"};
    int error = 0;
    for (const int port : ports) {
        if (port <= 0 || port > 65535) {
            error = EINVAL;
            continue;
        }
        UniqueFd socket = bindLoopback(port, error);
        if (socket)
            return {std::make_unique<OAuthListener>(std::move(socket), port, std::move(callback),
                                                    limits),
                    ""};
    }
    return {nullptr, std::string("could not bind the loopback listener to any given port: ") +
                         std::strerror(error)};
}

OAuthListener::OAuthListener(UniqueFd socket, int port, Callback callback, ListenerLimits limits)
    : socket_(std::move(socket)), port_(port), callback_(std::move(callback)), limits_(limits) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_.reset(fds[0]);
        wakeWrite_.reset(fds[1]);
    }
    thread_ = std::thread([this] { run(); });
}

OAuthListener::~OAuthListener() {
    stop();
}

void OAuthListener::stop() {
    if (wakeWrite_) {
        const char byte = 1;
        [[maybe_unused]] const auto n = ::write(wakeWrite_.get(), &byte, 1);
    }
    if (thread_.joinable())
        thread_.join();
}

bool OAuthListener::waitReadable(int fd, Clock::time_point deadline, bool& woken) {
    while (true) {
        int timeout = -1;
        if (deadline != Clock::time_point::max()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            timeout = static_cast<int>(left.count());
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
        const int n = ::poll(fds, 2, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (fds[1].revents) {
            woken = true;
            return false;
        }
        return true;
    }
}

void OAuthListener::run() {
    while (true) {
        bool woken = false;
        if (!waitReadable(socket_.get(), Clock::time_point::max(), woken))
            break;
        UniqueFd connection(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection)
            continue;
        std::string fullUrl;
        const int fd = connection.get();
        const Outcome outcome = serve(fd, fullUrl);
        if (outcome == Outcome::Stop)
            break;
        if (outcome == Outcome::Next) {
            answerAndClose(std::move(connection), {});
            continue;
        }
        answerAndClose(std::move(connection), textResponse("200 OK", "You can close this page."));
        socket_.reset();
        const UrlParseResult parsed = parseUrl(fullUrl);
        if (parsed.url)
            callback_("oauth://url", Json(fullUrl));
        else
            callback_("oauth://invalid-url", Json(parsed.error));
        break;
    }
    socket_.reset();
    finished_ = true;
}

OAuthListener::Outcome OAuthListener::serve(int connection, std::string& fullUrl) {
    const auto deadline = Clock::now() + limits_.readTimeout;
    const std::size_t limit = limits_.maxHeadBytes;
    std::string buffer;
    std::size_t headEnd = std::string::npos;
    while (headEnd == std::string::npos) {
        if (buffer.size() >= limit) {
            sendAll(connection, textResponse("431 Request Header Fields Too Large",
                                             "Request header too large."));
            return Outcome::Next;
        }
        bool woken = false;
        if (!waitReadable(connection, deadline, woken)) {
            if (woken)
                return Outcome::Stop;
            sendAll(connection, textResponse("408 Request Timeout", "Request timed out."));
            return Outcome::Next;
        }
        char chunk[4096];
        const std::size_t want = std::min(sizeof chunk, limit - buffer.size());
        const ssize_t n = ::recv(connection, chunk, want, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Outcome::Next;
        const std::size_t searchFrom = buffer.size() < 3 ? 0 : buffer.size() - 3;
        buffer.append(chunk, static_cast<std::size_t>(n));
        headEnd = buffer.find("\r\n\r\n", searchFrom);
    }
    const auto head = parseRequestHead(std::string_view(buffer).substr(0, headEnd));
    if (!head) {
        sendAll(connection, textResponse("400 Bad Request", "Bad request."));
        return Outcome::Next;
    }
    if (const std::string* value = head->header("Full-Url")) {
        fullUrl = *value;
        return Outcome::Callback;
    }
    const std::string* host = head->header("Host");
    sendAll(connection, response("200 OK", "text/html; charset=utf-8",
                                 oauthReturnPage(host ? *host : "", port_)));
    return Outcome::Next;
}

} // namespace zandel
