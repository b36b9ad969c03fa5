/*
 * Answers HTTP requests on a local port with whatever a test's script writes. One thread accepts
 * connections and gives each a thread of its own, which reads one request, records it, then runs
 * the script against a reply object that writes straight to the socket. One mutex guards the
 * recorded requests and the stop signal that silent scripts wait on, so a script has to run
 * without it held. Destruction raises that signal first and joins the threads afterwards, which is
 * what frees a hanging script.
 */
#include "ai_fake_model.h"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <chrono>

#include <poll.h>
#include <sys/socket.h>

namespace zandel::service::testing {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

class SocketReply final : public ModelReply {
public:
    SocketReply(tcp::socket& socket, std::mutex& mutex, std::condition_variable& stopped,
                std::atomic<bool>& stopping)
        : socket_(socket), mutex_(mutex), stopped_(stopped), stopping_(stopping) {}

    void json(unsigned status, const std::string& text) override {
        send("HTTP/1.1 " + std::to_string(status) +
             " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
             std::to_string(text.size()) + "\r\n\r\n" + text);
    }
    void startStream() override {
        // No Content-Length is given, so the stream ends for the client when the connection
        // closes, after the script returns.
        send("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nConnection: close\r\n\r\n");
    }
    void send(const std::string& bytes) override {
        boost::system::error_code ignored;
        // A client that has already left makes the write fail; dropping the error lets the script
        // run to its end.
        asio::write(socket_, asio::buffer(bytes), ignored);
    }
    void pause(int milliseconds) override {
        std::unique_lock lock(mutex_);
        // Waiting on the stop signal instead of sleeping lets the server shut down during a pause.
        // The mutex is released while it waits.
        stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                          [this] { return stopping_.load(); });
    }
    void hang() override {
        std::unique_lock lock(mutex_);
        stopped_.wait(lock, [this] { return stopping_.load(); });
    }

    bool waitForClientClose(int milliseconds) override {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < deadline && !stopping_) {
            // Waits in slices of 50 ms so that a stop or the deadline is noticed soon.
            pollfd watched{socket_.native_handle(), POLLIN, 0};
            if (::poll(&watched, 1, 50) > 0) {
                char byte = 0;
                // Nothing more is sent after the request: readable means closed.
                if (::recv(socket_.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    tcp::socket& socket_;
    std::mutex& mutex_;
    std::condition_variable& stopped_;
    std::atomic<bool>& stopping_;
};

} // namespace

FakeModelServer::FakeModelServer(ModelScript script)
    : script_(std::move(script)),
      acceptor_(context_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    // Port 0 let the system choose a free port. It is read back before the thread starts and
    // before baseUrl can be asked for.
    port_ = acceptor_.local_endpoint().port();
    acceptor_thread_ = std::thread([this] { acceptLoop(); });
}

FakeModelServer::~FakeModelServer() {
    {
        // The flag is set under the mutex so that a script between testing it and falling asleep
        // cannot miss the notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopped_.notify_all();
    // A connection of our own wakes the blocked accept.
    boost::system::error_code ignored;
    tcp::socket waker(context_);
    waker.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port_), ignored);
    // Joined first: after this no thread adds to connections_, so the list can be walked without
    // the lock.
    acceptor_thread_.join();
    for (std::thread& connection : connections_) {
        connection.join();
    }
}

std::string FakeModelServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/v1";
}

std::vector<ModelRequest> FakeModelServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string FakeModelServer::deltaEvent(const std::string& text) {
    // dump throws on bytes that are not valid UTF-8, so the text must hold whole characters.
    const nlohmann::json chunk = {{"object", "chat.completion.chunk"},
                                  {"choices", {{{"index", 0}, {"delta", {{"content", text}}}}}}};
    return "data: " + chunk.dump() + "\n\n";
}

std::string FakeModelServer::completion(const std::string& content) {
    const nlohmann::json answer = {
        {"object", "chat.completion"},
        {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", content}}}}}}};
    return answer.dump();
}

void FakeModelServer::acceptLoop() {
    while (!stopping_) {
        tcp::socket socket(context_);
        boost::system::error_code error;
        acceptor_.accept(socket, error);
        if (error || stopping_) {
            break;
        }
        std::lock_guard lock(mutex_);
        connections_.emplace_back(
            [this, connection = std::move(socket)]() mutable { serve(std::move(connection)); });
    }
}

void FakeModelServer::serve(tcp::socket socket) {
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> received;
    boost::system::error_code error;
    http::read(socket, buffer, received, error);
    if (error) {
        return;
    }
    ModelRequest request;
    request.target = std::string(received.target());
    request.body = received.body();
    for (const auto& field : received) {
        std::string name(field.name_string());
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        request.headers[name] = std::string(field.value());
    }
    {
        // Recorded before the script runs, so a test can see the request even while its script
        // hangs.
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    SocketReply reply(socket, mutex_, stopped_, stopping_);
    script_(request, reply);
    socket.shutdown(tcp::socket::shutdown_both, error);
}

} // namespace zandel::service::testing
