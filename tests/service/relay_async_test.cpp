// The model relay through a real service: model requests hold no worker while
// the model is silent, the chat stream carries the model's text with its line
// breaks, an answer cut mid-way reaches the page as a broken stream and is not
// stored, parallel questions keep their answers next to them, and a page that
// goes away cancels its model request.
#include "ai_fake_model.h"
#include "service_fixture.h"

#include <boost/asio.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zandel::service::testing {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

const std::string kBoundary = "----relayTestBoundary";
const std::string kJpeg = "\xFF\xD8\xFF\xE0jpegdata";

std::string formPart(const std::string& name, const std::string& fileName,
                     const std::string& data) {
    std::string body =
        "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!fileName.empty()) {
        body += "; filename=\"" + fileName + "\"";
    }
    return body + "\r\n\r\n" + data + "\r\n--" + kBoundary + "--\r\n";
}

// A request written on a connection of its own, read later (or never).
class OpenRequest {
public:
    OpenRequest(std::uint16_t port, const std::string& bytes) : socket_(io_) {
        socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        net::write(socket_, net::buffer(bytes));
    }

    // Everything the service sends until it closes the connection (or the time is up).
    std::string readAll(double waitSeconds = 10.0) {
        std::string received;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
        socket_.non_blocking(true);
        char chunk[4096];
        boost::system::error_code error;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::size_t n = socket_.read_some(net::buffer(chunk), error);
            if (error == net::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            if (error) {
                break;
            }
            received.append(chunk, n);
        }
        return received;
    }

    void close() {
        boost::system::error_code ignored;
        socket_.close(ignored);
    }

private:
    net::io_context io_;
    tcp::socket socket_;
};

// A chunked answer as the page's reader sees it.
struct ChunkedAnswer {
    std::string head;
    std::string body;
    bool complete = false; // the last (empty) chunk arrived
};

ChunkedAnswer readChunked(const std::string& raw) {
    ChunkedAnswer answer;
    const std::size_t headEnd = raw.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        answer.head = raw;
        return answer;
    }
    answer.head = raw.substr(0, headEnd + 2);
    std::size_t at = headEnd + 4;
    while (at < raw.size()) {
        const std::size_t lineEnd = raw.find("\r\n", at);
        if (lineEnd == std::string::npos) {
            break;
        }
        const std::size_t size = std::stoul(raw.substr(at, lineEnd - at), nullptr, 16);
        if (size == 0) {
            answer.complete = true;
            break;
        }
        if (lineEnd + 2 + size > raw.size()) {
            answer.body += raw.substr(lineEnd + 2);
            break;
        }
        answer.body += raw.substr(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
    return answer;
}

// The text a page reads from a stream marked "X-Answer-Pieces: json".
std::string joinedPieces(const std::string& body) {
    std::string text;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string::npos) {
            end = body.size();
        }
        const std::string line = body.substr(start, end - start);
        start = end + 1;
        if (line.rfind("data: ", 0) == 0 && line != "data: [DONE]") {
            text += nlohmann::json::parse(line.substr(6)).get<std::string>();
        }
    }
    return text;
}

// The model's text cut into deltas of about `size` bytes, never inside a character.
std::vector<std::string> deltasOf(const std::string& text, std::size_t size) {
    std::vector<std::string> deltas;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = std::min(text.size(), at + size);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        deltas.push_back(text.substr(at, end - at));
        at = end;
    }
    return deltas;
}

class RelayAsyncTest : public ServiceFixture {
protected:
    RelayAsyncTest()
        : model_([this](const ModelRequest& request, ModelReply& reply) {
              ModelScript script;
              {
                  std::lock_guard lock(scriptMutex_);
                  script = script_;
              }
              script(request, reply);
          }) {}

    virtual int silenceSeconds() const { return 2; }

    void adjust(Config& config) override {
        config.extra["ZANDEL_LLM_BASE_URL"] = model_.baseUrl();
        config.extra["ZANDEL_LLM_TIMEOUT"] = std::to_string(silenceSeconds());
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        account_ = createAccount("ann@example.com");
    }

    void TearDown() override {
        released_ = true; // a model still waiting answers now
        ServiceFixture::TearDown();
    }

    void answerWith(ModelScript script) {
        std::lock_guard lock(scriptMutex_);
        script_ = std::move(script);
    }

    std::string startChat() {
        return call("POST", "/api/start_aichat", {{"account-id", account_}}).json()["ChatID"];
    }

    std::string chatRequest(const std::string& chatId, const std::string& message,
                            const std::string& extraHeaders = "") const {
        const std::string body =
            formPart("json_data", "", nlohmann::json({{"Message", message}}).dump());
        return "POST /api/send_aichat HTTP/1.1\r\nHost: " + hostName() +
               "\r\naccount-id: " + account_ + "\r\nchat-id: " + chatId + "\r\n" + extraHeaders +
               "Content-Type: multipart/form-data; boundary=" + kBoundary +
               "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

    std::vector<nlohmann::json> storedMessages(const std::string& chatId) {
        const auto threads =
            call("GET", "/api/get_chats_for_user", {{"account-id", account_}}).json()["Chats"];
        for (const auto& thread : threads) {
            if (thread["ChatID"] == chatId) {
                return thread["chats"].get<std::vector<nlohmann::json>>();
            }
        }
        return {};
    }

    // Waits until the model has received `count` requests in all (or the time is up).
    void waitForModelRequests(std::size_t count, double seconds = 5.0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (model_.requests().size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    FakeModelServer model_;
    std::mutex scriptMutex_;
    ModelScript script_ = [](const ModelRequest&, ModelReply& reply) { reply.json(500, "{}"); };
    std::atomic<bool> released_{false};
    std::string account_;
};

// The model stays silent for as long as a test lets it.
class SilentModelTest : public RelayAsyncTest {
protected:
    int silenceSeconds() const override { return 60; }
};

TEST_F(SilentModelTest, SilentModelsHoldNoWorkerSoOtherAccountsAreAnswered) {
    answerWith([this](const ModelRequest&, ModelReply& reply) {
        while (!released_) {
            reply.pause(20);
        }
        reply.json(500, "{}");
    });
    const std::string other = createAccount("bob@example.com");
    const std::string chatId = startChat();
    struct Kind {
        const char* name;
        std::function<std::string()> request;
    };
    const std::string picture = formPart("file", "snap.jpg", kJpeg);
    const std::vector<Kind> kinds = {
        {"chat stream", [&] { return chatRequest(chatId, "Are you there?"); }},
        {"camera stream",
         [&] {
             return "POST /api/vizora/camera/calculate HTTP/1.1\r\nHost: " + hostName() +
                    "\r\n"
                    "account-id: " +
                    account_ + "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
                    "\r\nContent-Length: " + std::to_string(picture.size()) + "\r\n\r\n" + picture;
         }},
        {"structured answer",
         [&] {
             const std::string body = R"({"essay":"teh text"})";
             return "POST /api/quick_rewrite_jr HTTP/1.1\r\nHost: " + hostName() +
                    "\r\naccount-id: " + account_ +
                    "\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n" + body;
         }},
    };
    // Twice as many silent requests as there are workers, of each kind.
    const std::size_t perKind = 2 * services_->config.workerThreads;
    std::vector<std::unique_ptr<OpenRequest>> open;
    for (const Kind& kind : kinds) {
        for (std::size_t i = 0; i < perKind; ++i) {
            open.push_back(std::make_unique<OpenRequest>(port_, kind.request()));
        }
        waitForModelRequests(open.size());
        EXPECT_EQ(model_.requests().size(), open.size()) << kind.name << " requests waiting";
        Answer user;
        try {
            user = call("GET", "/api/user", {{"account-id", other}});
        } catch (const std::exception& error) {
            ADD_FAILURE() << kind.name << ": GET /api/user got no answer: " << error.what();
        }
        EXPECT_EQ(user.status, 200u) << kind.name;
        EXPECT_FALSE(released_) << "the silent models said nothing before the answer";
    }
    released_ = true;
    for (auto& request : open) {
        request->close();
    }
}

TEST_F(RelayAsyncTest, TheModelsLinesReachThePageAndTheThreadExactlyAsWritten) {
    const std::string written = "## Sorting, compared\r\n"
                                "\n"
                                "| Algorithm | Average time |  \n"
                                "|---|---|\n"
                                "| insertion | $O(n^2)$ |\n"
                                "\n"
                                "1. First\n"
                                "   - nested item with trailing spaces   \n"
                                "\n"
                                "```python\n"
                                "def insertion_sort(xs):\n"
                                "    for i in range(1, len(xs)):\n"
                                "\t\tpass  # \"quoted\" \\ back\n"
                                "```\n"
                                "\n\n\n"
                                "$$\n\\sum_{i=1}^{n} i = \\frac{n(n+1)}{2}\n$$\n"
                                "Grüße, 日本語, emoji 😀 – done.  ";
    answerWith([written](const ModelRequest&, ModelReply& reply) {
        reply.startStream();
        for (const std::string& delta : deltasOf(written, 7)) {
            reply.send(FakeModelServer::deltaEvent(delta));
        }
        reply.send("data: [DONE]\n\n");
    });
    const std::string chatId = startChat();
    OpenRequest request(
        port_, chatRequest(chatId, "Compare sorts", "Origin: http://zandel.localhost\r\n"));
    const ChunkedAnswer answer = readChunked(request.readAll());
    EXPECT_NE(answer.head.find("X-Answer-Pieces: json\r\n"), std::string::npos) << answer.head;
    EXPECT_NE(answer.head.find("Access-Control-Expose-Headers: X-Answer-Pieces\r\n"),
              std::string::npos)
        << answer.head;
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(joinedPieces(answer.body), written);
    EXPECT_EQ(answer.body.substr(answer.body.size() - 13), "data: [DONE]\n");

    const auto messages = storedMessages(chatId);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1]["MessageContent"], written);
    EXPECT_EQ(messages[1]["userSent"], false);
}

TEST_F(RelayAsyncTest, AnAnswerCutMidWayEndsTheStreamBrokenAndIsNotStored) {
    struct Case {
        const char* name;
        std::function<void(ModelReply&)> cut;
    };
    const std::vector<Case> cases = {
        {"connection closed", [](ModelReply&) {}},
        {"error chunk", [](ModelReply& r) { r.send("data: {\"error\":{\"message\":\"x\"}}\n\n"); }},
        {"unreadable chunk", [](ModelReply& r) { r.send("data: {broken\n\n"); }},
        {"silent past the limit", [](ModelReply& r) { r.hang(); }},
    };
    for (const Case& one : cases) {
        answerWith([&one](const ModelRequest&, ModelReply& reply) {
            reply.startStream();
            reply.send(FakeModelServer::deltaEvent("The first half, "));
            reply.send(FakeModelServer::deltaEvent("and then"));
            one.cut(reply);
        });
        const std::string chatId = startChat();
        OpenRequest request(port_, chatRequest(chatId, "Tell me everything"));
        const ChunkedAnswer answer = readChunked(request.readAll());
        EXPECT_NE(answer.head.find("200"), std::string::npos) << one.name;
        EXPECT_EQ(joinedPieces(answer.body), "The first half, and then") << one.name;
        EXPECT_EQ(answer.body.find("[DONE]"), std::string::npos) << one.name << ": " << answer.body;
        EXPECT_FALSE(answer.complete) << one.name;
        const auto messages = storedMessages(chatId);
        ASSERT_EQ(messages.size(), 1u) << one.name;
        EXPECT_EQ(messages[0]["userSent"], true) << one.name;
    }
}

TEST_F(RelayAsyncTest, ParallelQuestionsToOneThreadKeepEachAnswerAfterItsQuestion) {
    constexpr std::size_t kQuestions = 4;
    answerWith([this](const ModelRequest& request, ModelReply& reply) {
        const auto sent = nlohmann::json::parse(request.body);
        const std::string question = sent["messages"].back()["content"];
        // Every question is stored before any answer comes.
        waitForModelRequests(kQuestions, 3.0);
        reply.startStream();
        reply.send(FakeModelServer::deltaEvent("Answer to " + question));
        reply.send("data: [DONE]\n\n");
    });
    const std::string chatId = startChat();
    std::vector<std::unique_ptr<OpenRequest>> open;
    for (std::size_t i = 0; i < kQuestions; ++i) {
        open.push_back(std::make_unique<OpenRequest>(
            port_, chatRequest(chatId, "Question " + std::to_string(i))));
    }
    for (auto& request : open) {
        EXPECT_TRUE(readChunked(request->readAll()).complete);
    }
    const auto messages = storedMessages(chatId);
    ASSERT_EQ(messages.size(), 2 * kQuestions);
    for (std::size_t i = 0; i < messages.size(); i += 2) {
        const std::string question = messages[i]["MessageContent"];
        EXPECT_EQ(messages[i]["userSent"], true) << i;
        EXPECT_EQ(messages[i + 1]["userSent"], false) << i;
        EXPECT_EQ(messages[i + 1]["MessageContent"], "Answer to " + question) << i;
    }
}

TEST_F(SilentModelTest, APageThatGoesAwayCancelsItsSilentModelRequest) {
    std::atomic<bool> cancelled{false};
    answerWith([&cancelled](const ModelRequest&, ModelReply& reply) {
        reply.startStream();
        reply.send(FakeModelServer::deltaEvent("Thinking"));
        cancelled = reply.waitForClientClose(10000);
    });
    const std::string chatId = startChat();
    {
        OpenRequest request(port_, chatRequest(chatId, "Long question"));
        waitForModelRequests(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        request.close();
    }
    // Long before the silence limit (60 s) the model's request is closed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (!cancelled && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(cancelled);
    // A cut answer is not stored.
    EXPECT_EQ(storedMessages(chatId).size(), 1u);
}

} // namespace
} // namespace zandel::service::testing
