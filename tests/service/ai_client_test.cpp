// The language-model client against a fake OpenAI-compatible endpoint, and the
// pure pieces it is made of (stream reader, word pieces, schema check).
#include "ai/chat_pieces.h"
#include "ai/llm_client.h"
#include "ai/schema_check.h"
#include "ai/sse_reader.h"
#include "ai_fake_model.h"
#include "core/log.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zandel::service {
namespace {

using testing::FakeModelServer;
using testing::ModelReply;
using testing::ModelRequest;

// The chat page's reading of a stream marked "X-Answer-Pieces: json": each data
// line's JSON string, joined as it is, up to "[DONE]".
std::string pageReading(const std::string& stream) {
    std::string answer;
    std::size_t start = 0;
    while (start < stream.size()) {
        std::size_t end = stream.find('\n', start);
        if (end == std::string::npos) {
            end = stream.size();
        }
        const std::string line = stream.substr(start, end - start);
        start = end + 1;
        // Position 0 makes rfind test the start of the line alone. The end mark is skipped like
        // any line without the prefix, so a data line standing after it would still join the
        // answer.
        if (line.rfind("data: ", 0) != 0 || line == "data: [DONE]") {
            continue;
        }
        // Dropping the six characters of "data: " leaves one JSON string. parse throws when it is
        // malformed, so a broken piece fails the test instead of reading as missing text.
        answer += nlohmann::json::parse(line.substr(6)).get<std::string>();
    }
    return answer;
}

// Runs the deltas through one ChatPieces, as a single answer. finish comes before the end mark
// because bytes still waiting for the rest of their character are let out there and belong ahead
// of the mark.
std::string relay(const std::vector<std::string>& deltas) {
    ChatPieces pieces;
    std::string stream;
    for (const std::string& delta : deltas) {
        stream += pieces.add(delta);
    }
    return stream + pieces.finish() + kChatStreamEnd;
}

// The expected text is the deltas joined, so each case says that the cuts make no difference to
// the page. The euro sign comes as two bytes and then one, the four-byte character as two, one and
// one. The empty list covers an answer without text.
TEST(ChatPieces, PageReadsExactlyTheTextTheModelWroteWhateverTheDeltaBoundaries) {
    const std::vector<std::vector<std::string>> cases = {
        {"Hello", " world"},
        {"Hel", "lo wor", "ld!"},
        {"## Title\n\n| a | b |\n|---|---|\n", "| 1 | 2 |\n"},
        {"```python\ndef f(x):\n    return x\n```\n"},
        {"  leading", "   and   many  ", " spaces \n"},
        {"caf\xC3", "\xA9 ", "\xE2\x82", "\xAC", " \xF0\x9F", "\x98", "\x80"},
        {"tab\tand\r\nreturn \"quoted\" back\\slash"},
        {"\n", "\n\n"},
        {},
    };
    for (const auto& deltas : cases) {
        std::string written;
        for (const std::string& delta : deltas) {
            written += delta;
        }
        const std::string stream = relay(deltas);
        EXPECT_EQ(pageReading(stream), written) << stream;
        // Every line is one line: the text's own line breaks travel inside the JSON.
        for (std::size_t at = stream.find('\n'); at != std::string::npos;
             at = stream.find('\n', at + 1)) {
            // The line break that ends the stream has nothing after it to check. At the others the
            // next six characters must be the prefix, so a raw line break taken over from the text
            // would fail here.
            if (at + 1 < stream.size()) {
                EXPECT_EQ(stream.compare(at + 1, 6, "data: "), 0) << stream;
            }
        }
    }
}

TEST(ChatPieces, ACharacterSplitAcrossDeltasWaitsForItsLastByte) {
    ChatPieces pieces;
    // C3 opens a two-byte character, so the piece stops after "caf" and the byte stays in the
    // object until the next add completes it.
    EXPECT_EQ(pieces.add("caf\xC3"), "data: \"caf\"\n");
    EXPECT_EQ(pieces.add("\xA9"), "data: \"\xC3\xA9\"\n");
    EXPECT_EQ(pieces.add("\xE2\x82"), "");
    // With no more deltas to wait for, finish lets the incomplete bytes out as they are rather
    // than dropping them.
    EXPECT_EQ(pieces.finish(), "data: \"\xE2\x82\"\n");
}

TEST(SseReader, PayloadsAreTheSameHoweverTheBytesAreSplit) {
    // Mixes what a reader must cope with: a comment line, a field other than data, both line
    // endings, and data with and without a space after the colon.
    const std::string body = ": keep-alive\r\n\r\nevent: message\ndata: {\"a\":1}\r\n\r\n"
                             "data:{\"b\":2}\n\ndata: [DONE]\n\n";
    const std::vector<std::string> expected = {"{\"a\":1}", "{\"b\":2}", "[DONE]"};
    // Size 1 parts each carriage return from its line feed and cuts through the field names; 1000
    // is longer than the 76-byte body, so everything arrives in one add.
    for (std::size_t size : {1u, 2u, 7u, 1000u}) {
        SseReader reader;
        std::vector<std::string> payloads;
        for (std::size_t at = 0; at < body.size(); at += size) {
            for (auto& payload : reader.add(body.substr(at, size))) {
                payloads.push_back(payload);
            }
        }
        EXPECT_FALSE(reader.finish().has_value());
        EXPECT_EQ(payloads, expected) << "split every " << size << " bytes";
    }
    // Without a line end the reader cannot tell that the payload is complete, so add returns
    // nothing and finish hands it out when the stream is over.
    SseReader unfinished;
    EXPECT_TRUE(unfinished.add("data: last").empty());
    EXPECT_EQ(unfinished.finish(), "last");
}

TEST(SseReader, ChunksSayTextDoneErrorOrUnreadable) {
    EXPECT_TRUE(readStreamChunk("[DONE]").done);
    EXPECT_EQ(readStreamChunk(R"({"choices":[{"delta":{"content":"Hi"}}]})").textDelta, "Hi");
    EXPECT_EQ(readStreamChunk(R"({"choices":[{"delta":{"role":"assistant"}}]})").textDelta, "");
    EXPECT_EQ(readStreamChunk(R"({"choices":[{"delta":{"content":null}}]})").textDelta, "");
    EXPECT_EQ(readStreamChunk(R"({"choices":[]})").textDelta, "");
    EXPECT_EQ(readStreamChunk(R"({"error":{"message":"overloaded"}})").errorMessage, "overloaded");
    EXPECT_FALSE(readStreamChunk("{not json").readable);
}

TEST(SchemaCheck, FitsAndMisfits) {
    const auto schema = nlohmann::json::parse(R"({
        "type": "object", "additionalProperties": false, "required": ["Title", "Items"],
        "properties": {
            "Title": {"type": "string"},
            "Grade": {"type": ["string", "number"]},
            "Kind": {"type": "string", "enum": ["a", "b"]},
            "Items": {"type": "array", "minItems": 1, "items": {
                "type": "object", "required": ["n"], "properties": {"n": {"type": "integer"}}}},
            "Map": {"type": "object", "additionalProperties": {"type": "string"}}
        }})");
    struct Case {
        const char* value;
        bool fits;
    };
    // Each misfit breaks one rule and keeps the others, so a check that stops working shows under
    // the value that relies on it.
    const std::vector<Case> cases = {
        {R"({"Title":"t","Items":[{"n":1}]})", true},
        {R"({"Title":"t","Items":[{"n":1}],"Grade":"A","Kind":"b","Map":{"x":"y"}})", true},
        {R"({"Title":"t","Items":[{"n":1}],"Grade":7})", true},
        {R"({"Items":[{"n":1}]})", false},                           // required member missing
        {R"({"Title":3,"Items":[{"n":1}]})", false},                 // wrong type
        {R"({"Title":"t","Items":[]})", false},                      // too few items
        {R"({"Title":"t","Items":[{"n":"1"}]})", false},             // wrong item member type
        {R"({"Title":"t","Items":[{"n":1.5}]})", false},             // not an integer
        {R"({"Title":"t","Items":[{"n":1}],"Extra":1})", false},     // unexpected member
        {R"({"Title":"t","Items":[{"n":1}],"Kind":"c"})", false},    // not in the enum
        {R"({"Title":"t","Items":[{"n":1}],"Map":{"x":2}})", false}, // map value type
        {R"(["Title"])", false},
    };
    for (const Case& one : cases) {
        const std::string why = schemaMismatch(nlohmann::json::parse(one.value), schema);
        EXPECT_EQ(why.empty(), one.fits) << one.value << " -> " << why;
    }
    // This value breaks two rules: Title is missing and Items has none of its at least one entry.
    // The message names the missing member, with $ standing for the whole value.
    EXPECT_EQ(schemaMismatch(nlohmann::json::parse(R"({"Items":[]})"), schema), "$: missing Title");
}

// Gives the client tests their settings, a small schema and a one-line question, and keeps the log
// quiet while they provoke failures. TearDown turns the log back on for other tests in the same
// program.
class LlmClientTest : public ::testing::Test {
protected:
    void SetUp() override { log::setQuiet(true); }
    void TearDown() override { log::setQuiet(false); }

    static LlmSettings settingsFor(const FakeModelServer& server) {
        LlmSettings settings;
        // The server's address ends in "/v1", so this makes "/v1/". The stream test expects
        // "/v1/chat/completions", which holds only if the client joins the two without doubling
        // the slash.
        settings.baseUrl = server.baseUrl() + "/";
        settings.model = "fake-model";
        // The test of failure details searches for the beginning of this value, so change both
        // together.
        settings.apiKey = "sk-test-secret-key";
        // The two limits lie far apart so that a stream that falls silent is ended after 1 second,
        // well before the 30 seconds allowed for a whole answer.
        settings.silenceLimitSeconds = 1;
        settings.answerLimitSeconds = 30;
        return settings;
    }

    static const nlohmann::json& titleSchema() {
        static const nlohmann::json schema = {{"type", "object"},
                                              {"required", {"Title"}},
                                              {"properties", {{"Title", {{"type", "string"}}}}}};
        return schema;
    }

    // The third member, the list of pictures, is empty, so the content is sent as a plain string
    // and not as a list of parts.
    static std::vector<LlmMessage> question() { return {{"user", "Say hello", {}}}; }
};

TEST_F(LlmClientTest, StreamRelaysEachDeltaAsItArrivesAndSendsTheRequestTheEndpointExpects) {
    FakeModelServer server([](const ModelRequest&, ModelReply& reply) {
        reply.startStream();
        // Writes and events do not line up here: a comment comes with the first event, and the
        // last two deltas share one write. The client must still hand over three deltas.
        reply.send(": ping\n\n" + FakeModelServer::deltaEvent("Hel"));
        reply.pause(100);
        reply.send(FakeModelServer::deltaEvent("lo wor") + FakeModelServer::deltaEvent("ld"));
        reply.send("data: [DONE]\n\n");
    });
    LlmClient client(settingsFor(server));
    std::vector<std::string> deltas;
    const LlmResult result = client.stream(question(), [&](std::string_view delta) {
        deltas.emplace_back(delta);
        return true;
    });
    ASSERT_TRUE(result.ok()) << result.detail;
    EXPECT_EQ(result.text, "Hello world");
    EXPECT_EQ(deltas, (std::vector<std::string>{"Hel", "lo wor", "ld"}));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/v1/chat/completions");
    EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer sk-test-secret-key");
    const auto body = nlohmann::json::parse(requests[0].body);
    EXPECT_EQ(body["model"], "fake-model");
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["messages"][0]["role"], "user");
    EXPECT_EQ(body["messages"][0]["content"], "Say hello");
}

TEST_F(LlmClientTest, AModelThatHangsMidStreamTimesOutKeepingWhatArrived) {
    FakeModelServer server([](const ModelRequest&, ModelReply& reply) {
        reply.startStream();
        reply.send(FakeModelServer::deltaEvent("Partial "));
        reply.hang();
    });
    LlmClient client(settingsFor(server));
    const auto started = std::chrono::steady_clock::now();
    const LlmResult result = client.stream(question(), [](std::string_view) { return true; });
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result.failure, LlmFailure::TimedOut);
    EXPECT_EQ(result.text, "Partial ");
    // Ten seconds lies between the two limits: ending on the 1-second silence passes, waiting for
    // the 30-second answer limit would not.
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(httpStatusFor(result.failure), 504u);
}

TEST_F(LlmClientTest, StreamFailuresAreNamed) {
    struct Case {
        const char* name;
        std::function<void(ModelReply&)> script;
        LlmFailure failure;
    };
    // Refused covers both an error status and an error event inside a 200 stream. When a script
    // returns, the server closes the connection: with text received and no end mark that counts as
    // Unreachable, but a stream that held just a comment counts as BadAnswer.
    const std::vector<Case> cases = {
        {"refused status", [](ModelReply& r) { r.json(429, R"({"error":{"message":"slow"}})"); },
         LlmFailure::Refused},
        {"error chunk",
         [](ModelReply& r) {
             r.startStream();
             r.send("data: {\"error\":{\"message\":\"boom\"}}\n\n");
         },
         LlmFailure::Refused},
        {"unreadable chunk",
         [](ModelReply& r) {
             r.startStream();
             r.send("data: {broken\n\n");
         },
         LlmFailure::BadAnswer},
        {"empty stream",
         [](ModelReply& r) {
             r.startStream();
             r.send(": nothing\n\n");
         },
         LlmFailure::BadAnswer},
        {"silent before headers", [](ModelReply& r) { r.hang(); }, LlmFailure::TimedOut},
        {"closed after text without the end mark",
         [](ModelReply& r) {
             r.startStream();
             r.send(FakeModelServer::deltaEvent("Half an"));
         },
         LlmFailure::Unreachable},
    };
    for (const Case& one : cases) {
        // The script refers to the current case by reference. The server is destroyed, and its
        // threads joined, at the end of each round, before the loop moves on.
        FakeModelServer server([&](const ModelRequest&, ModelReply& reply) { one.script(reply); });
        LlmClient client(settingsFor(server));
        const LlmResult result = client.stream(question(), [](std::string_view) { return true; });
        EXPECT_EQ(result.failure, one.failure) << one.name << ": " << result.detail;
    }
}

TEST_F(LlmClientTest, AReceiverThatStopsEndsTheStream) {
    FakeModelServer server([](const ModelRequest&, ModelReply& reply) {
        reply.startStream();
        // 50 words at 10 ms apart take about half a second, so the stream is still running when
        // the receiver says stop. Sends that fail after the client has gone are ignored by the
        // reply.
        for (int i = 0; i < 50; ++i) {
            reply.send(FakeModelServer::deltaEvent("word "));
            reply.pause(10);
        }
    });
    LlmClient client(settingsFor(server));
    int received = 0;
    // The count goes 1, 2, 3 and the third call returns false. A count still at 3 afterwards shows
    // that no delta was handed over once the receiver had said stop.
    const LlmResult result =
        client.stream(question(), [&](std::string_view) { return ++received < 3; });
    EXPECT_EQ(result.failure, LlmFailure::Cancelled);
    EXPECT_EQ(received, 3);
}

TEST_F(LlmClientTest, StructuredAnswersAreCheckedAgainstTheirSchema) {
    struct Case {
        const char* name;
        unsigned status;
        std::string body;
        LlmFailure failure;
    };
    // The fenced answer passes because the client takes the JSON out of its Markdown fence; a
    // title given in prose does not. The envelope and the content are separate layers: either can
    // fail to be JSON, and both end as BadAnswer.
    const std::vector<Case> cases = {
        {"fits", 200, FakeModelServer::completion(R"({"Title":"Notes"})"), LlmFailure::None},
        {"fenced", 200, FakeModelServer::completion("```json\n{\"Title\":\"Notes\"}\n```"),
         LlmFailure::None},
        {"not JSON", 200, FakeModelServer::completion("Sure! Here is the title: Notes"),
         LlmFailure::BadAnswer},
        {"wrong shape", 200, FakeModelServer::completion(R"({"Title":["Notes"]})"),
         LlmFailure::BadAnswer},
        {"member missing", 200, FakeModelServer::completion(R"({"Name":"Notes"})"),
         LlmFailure::BadAnswer},
        {"no message", 200, R"({"choices":[]})", LlmFailure::BadAnswer},
        {"envelope not JSON", 200, "<html>", LlmFailure::BadAnswer},
        {"server error", 500, R"({"error":"down"})", LlmFailure::Refused},
    };
    for (const Case& one : cases) {
        FakeModelServer server(
            [&](const ModelRequest&, ModelReply& reply) { reply.json(one.status, one.body); });
        LlmClient client(settingsFor(server));
        const LlmResult result = client.structured(question(), "title", titleSchema());
        EXPECT_EQ(result.failure, one.failure) << one.name << ": " << result.detail;
        if (result.ok()) {
            EXPECT_EQ(result.value["Title"], "Notes") << one.name;
        }
    }
}

TEST_F(LlmClientTest, StructuredRequestAsksForTheSchemaAndCarriesPicturesAsImageParts) {
    FakeModelServer server([](const ModelRequest&, ModelReply& reply) {
        reply.json(200, FakeModelServer::completion(R"({"Title":"Photo"})"));
    });
    LlmClient client(settingsFor(server));
    const std::vector<LlmMessage> messages = {
        {"system", "Describe.", {}}, {"user", "What is this?", {{"image/png", "\x89PNG"}}}};
    ASSERT_TRUE(client.structured(messages, "title", titleSchema()).ok());

    const auto body = nlohmann::json::parse(server.requests().at(0).body);
    EXPECT_EQ(body["stream"], false);
    EXPECT_EQ(body["response_format"]["type"], "json_schema");
    EXPECT_EQ(body["response_format"]["json_schema"]["name"], "title");
    EXPECT_EQ(body["response_format"]["json_schema"]["schema"], titleSchema());
    const auto& parts = body["messages"][1]["content"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]["text"], "What is this?");
    EXPECT_EQ(parts[1]["type"], "image_url");
    // The four bytes 89 50 4E 47 become eight base64 characters: the first three fill "iVBO", the
    // fourth gives "Rw" and two padding signs.
    EXPECT_EQ(parts[1]["image_url"]["url"], "data:image/png;base64,iVBORw==");
}

TEST_F(LlmClientTest, AStructuredAnswerThatNeverComesTimesOut) {
    FakeModelServer server([](const ModelRequest&, ModelReply& reply) { reply.hang(); });
    LlmClient client(settingsFor(server));
    const LlmResult result = client.structured(question(), "title", titleSchema());
    EXPECT_EQ(result.failure, LlmFailure::TimedOut);
}

TEST_F(LlmClientTest, WithoutAModelNothingIsAskedAndTheSentenceSaysHowToSetOne) {
    // No server is started: default settings hold no model, so both calls have to answer on their
    // own.
    LlmClient client(LlmSettings{});
    const LlmResult streamed = client.stream(question(), [](std::string_view) { return true; });
    const LlmResult structured = client.structured(question(), "title", titleSchema());
    for (const LlmResult& result : {streamed, structured}) {
        EXPECT_EQ(result.failure, LlmFailure::NotConfigured);
        EXPECT_EQ(result.detail, kNoModelSentence);
        EXPECT_EQ(httpStatusFor(result.failure), 503u);
    }
    EXPECT_NE(std::string(kNoModelSentence).find("ZANDEL_LLM_BASE_URL"), std::string::npos);
}

TEST_F(LlmClientTest, FailureDetailsNeverCarryTheKey) {
    // Some endpoints quote the key they refused in the error body.
    FakeModelServer server([](const ModelRequest&, ModelReply& reply) {
        reply.json(401,
                   R"({"error":{"message":"Incorrect API key provided: sk-test-secret-key"}})");
    });
    LlmClient client(settingsFor(server));
    const LlmResult result = client.structured(question(), "title", titleSchema());
    EXPECT_EQ(result.failure, LlmFailure::Refused);
    EXPECT_EQ(result.detail.find("sk-test"), std::string::npos) << result.detail;

    // The same key, but now the failure arises before any reply: port 1 on the local machine is
    // expected to have no listener. This covers the details that do not come from an endpoint's
    // error body.
    LlmSettings unreachable = settingsFor(server);
    unreachable.baseUrl = "http://127.0.0.1:1/v1";
    const LlmResult refused = LlmClient(unreachable).structured(question(), "t", titleSchema());
    EXPECT_EQ(refused.failure, LlmFailure::Unreachable);
    EXPECT_EQ(refused.detail.find("sk-test"), std::string::npos) << refused.detail;
}

} // namespace
} // namespace zandel::service
