#pragma once
// A fake OpenAI-compatible chat-completions endpoint for the tests: each request
// is answered by a script the test gives, which can stream chunks, answer with
// any JSON, or go silent until the server stops.
#include <boost/asio.hpp>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zandel::service::testing {

struct ModelRequest {
    std::string target;
    std::map<std::string, std::string> headers; // lower-case names
    std::string body;
};

// How one request is answered; the script calls these in order.
class ModelReply {
public:
    virtual ~ModelReply() = default;
    // A whole answer with this status and JSON text.
    virtual void json(unsigned status, const std::string& text) = 0;
    // Starts a streamed (server-sent events) answer.
    virtual void startStream() = 0;
    // Sends bytes of the stream at once.
    virtual void send(const std::string& bytes) = 0;
    // Waits the given milliseconds (or less when the server stops).
    virtual void pause(int milliseconds) = 0;
    // Stays silent until the server stops: a model that hangs.
    virtual void hang() = 0;
    // Stays silent until the client (the service) closes the connection; true when
    // it did within the time.
    virtual bool waitForClientClose(int milliseconds) = 0;
};

using ModelScript = std::function<void(const ModelRequest&, ModelReply&)>;

class FakeModelServer {
public:
    explicit FakeModelServer(ModelScript script);
    ~FakeModelServer();
    FakeModelServer(const FakeModelServer&) = delete;
    FakeModelServer& operator=(const FakeModelServer&) = delete;

    // "http://127.0.0.1:<port>/v1"
    std::string baseUrl() const;
    std::vector<ModelRequest> requests() const;

    // One streamed chunk carrying a text delta, as the endpoint sends it.
    static std::string deltaEvent(const std::string& text);
    // A whole chat completion whose message content is `content`.
    static std::string completion(const std::string& content);

private:
    void acceptLoop();
    void serve(boost::asio::ip::tcp::socket socket);

    ModelScript script_;
    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    unsigned short port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    std::vector<ModelRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_thread_;
};

} // namespace zandel::service::testing
