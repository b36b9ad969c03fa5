/*
 * Answers HTTP requests on a loopback port with a short server-sent event stream whose pace
 * follows a mode that another thread may change meanwhile. One thread accepts, and each connection
 * gets a thread of its own that reads one request, waits out the silent mode, streams its words
 * and closes. The mode, the stop flag and the set of open handles share one mutex; a condition
 * variable wakes held requests on a mode change or on stop.
 */
#include "service_fake_model.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>

#include <chrono>
#include <string>

namespace zandel::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

constexpr int kSlowWords = 20;
constexpr auto kSlowPace = std::chrono::milliseconds(250);

const std::string kStreamHead = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n"
                                "Cache-Control: no-store\r\nConnection: close\r\n\r\n";

std::string wordEvent(const std::string& word) {
    return "data: {\"choices\":[{\"delta\":{\"content\":\"" + word + " \"}}]}\n\n";
}

} // namespace

FakeModel::FakeModel() : acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
    port_ = acceptor_.local_endpoint().port();
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

FakeModel::~FakeModel() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int handle : openSockets_) {
            ::shutdown(handle, SHUT_RDWR); // wakes a connection blocked in a read
        }
    }
    changed_.notify_all();
    // The accept blocks without a time limit, so a throwaway connection makes it return; stopping_
    // is already set by then, and acceptLoop leaves without serving it.
    beast::error_code ignored;
    tcp::socket waker(io_);
    waker.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_), ignored);
    // Only the accept thread appends to connections_, so it must be joined before the vector is
    // walked without the lock.
    acceptThread_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
}

void FakeModel::setMode(ModelMode mode) {
    {
        std::lock_guard lock(mutex_);
        mode_ = mode;
    }
    changed_.notify_all();
}

bool FakeModel::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

ModelMode FakeModel::awaitAnswerMode() {
    std::unique_lock lock(mutex_);
    if (mode_ == ModelMode::Silent) {
        ++held_;
        changed_.wait(lock, [this] { return stopping_ || mode_ != ModelMode::Silent; });
        --held_;
    }
    // On stop this may still be Silent, which is why serve asks stopping() before it writes.
    return mode_;
}

void FakeModel::acceptLoop() {
    while (true) {
        tcp::socket socket(io_);
        beast::error_code error;
        acceptor_.accept(socket, error);
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
        if (!error) {
            openSockets_.insert(socket.native_handle());
            connections_.emplace_back(
                [this, socket = std::move(socket)]() mutable { serve(std::move(socket)); });
        }
    }
}

void FakeModel::serve(tcp::socket socket) {
    const int handle = socket.native_handle();
    beast::error_code error;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::read(socket, buffer, request, error);
    if (!error) {
        const ModelMode mode = awaitAnswerMode();
        if (!stopping()) {
            net::write(socket, net::buffer(kStreamHead), error);
            const int words = mode == ModelMode::Slow ? kSlowWords : 1;
            for (int i = 0; i < words && !error && !stopping(); ++i) {
                if (mode == ModelMode::Slow) {
                    std::this_thread::sleep_for(kSlowPace);
                }
                net::write(socket, net::buffer(wordEvent("word" + std::to_string(i))), error);
            }
            net::write(socket, net::buffer(std::string("data: [DONE]\n\n")), error);
        }
    }
    // The handle leaves the set before the socket closes, under the lock the destructor's loop
    // takes, so a number the system has reused is not shut down by mistake.
    std::lock_guard lock(mutex_);
    openSockets_.erase(handle);
    socket.shutdown(tcp::socket::shutdown_both, error);
    socket.close(error);
}

} // namespace zandel::bench
