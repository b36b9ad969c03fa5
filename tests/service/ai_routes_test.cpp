// The language-model requests through a real service against a fake model: the
// streamed chat answer, each structured answer's members, the refusals, and the
// answers without a model.
#include "ai/llm_settings.h"
#include "ai_fake_model.h"
#include "service_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace zandel::service::testing {
namespace {

// The length is given because the bytes contain zeros: without it the string would stop after the
// first 8 of its 16 bytes.
const std::string kPng("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

// Builds a form body with one part. An empty file name or type leaves that piece of the part's
// headers out, so the same function serves text fields and pictures. For data "x" under boundary B
// the body is the line --B, the part's headers, a blank line, x, and --B--. The data must not
// contain the boundary line itself.
std::string multipart(const std::string& boundary, const std::string& name,
                      const std::string& fileName, const std::string& type,
                      const std::string& data) {
    std::string body =
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"";
    if (!fileName.empty()) {
        body += "; filename=\"" + fileName + "\"";
    }
    body += "\r\n";
    if (!type.empty()) {
        body += "Content-Type: " + type + "\r\n";
    }
    return body + "\r\n" + data + "\r\n--" + boundary + "--\r\n";
}

const std::string kBoundary = "----zandelTestBoundary";
// The header announces the boundary that multipart writes, where each boundary line has two more
// dashes in front. It is built from kBoundary, so that constant has to be defined first.
const std::pair<std::string, std::string> kFormType = {
    "Content-Type", "multipart/form-data; boundary=" + kBoundary};

// The week's credits as the usage request answers them.
double weekCredits(const nlohmann::json& history) {
    // CurrentWeek holds the key of one week in the history, and the loop adds up that week's days.
    // Summing the week spares the tests from knowing which day a credit was booked on.
    double total = 0;
    for (const auto& day :
         history["CreditUsageHistory"][history["CurrentWeek"].get<std::string>()]) {
        total += day["usage"].get<double>();
    }
    return total;
}

// Runs a service against a fake model whose script can be changed between requests. model_ is
// given one fixed script that looks up script_ for each request; answerWith and its two shortcuts
// replace script_. The tests call the service, and model_.requests() shows what the service passed
// on.
class AiRoutesTest : public ServiceFixture {
protected:
    AiRoutesTest()
        : model_([this](const ModelRequest& request, ModelReply& reply) {
              ModelScript script;
              {
                  // Copied under the lock and run outside it: a script may hang until the server
                  // stops, and answerWith would be stuck behind it.
                  std::lock_guard lock(scriptMutex_);
                  script = script_;
              }
              script(request, reply);
          }) {}

    void adjust(Config& config) override {
        config.extra["ZANDEL_LLM_BASE_URL"] = model_.baseUrl();
        config.extra["ZANDEL_LLM_MODEL"] = "fake-model";
        config.extra["ZANDEL_LLM_TIMEOUT"] = "1";
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        account_ = createAccount("ann@example.com");
    }

    void answerWith(ModelScript script) {
        std::lock_guard lock(scriptMutex_);
        script_ = std::move(script);
    }

    // The model answers every request with this message content.
    void answerContent(const std::string& content) {
        // The content is copied into the script, which runs later on a server thread, after this
        // call has returned.
        answerWith([content](const ModelRequest&, ModelReply& reply) {
            reply.json(200, FakeModelServer::completion(content));
        });
    }

    void streamDeltas(std::vector<std::string> deltas) {
        answerWith([deltas](const ModelRequest&, ModelReply& reply) {
            reply.startStream();
            for (const std::string& delta : deltas) {
                reply.send(FakeModelServer::deltaEvent(delta));
                reply.pause(5);
            }
            reply.send("data: [DONE]\n\n");
        });
    }

    Headers accountHeaders() const { return {{"fw", "yes"}, {"account-id", account_}}; }

    std::string startChat() {
        return call("POST", "/api/start_aichat", accountHeaders()).json()["ChatID"];
    }

    Answer sendChat(const std::string& chatId, const std::string& message) {
        Headers headers = accountHeaders();
        headers.emplace_back("chat-id", chatId);
        headers.emplace_back("message-type", "string");
        headers.push_back(kFormType);
        // The message travels as JSON text inside one form field, json_data. The date is fixed so
        // that runs do not differ.
        const nlohmann::json data = {{"Message", message}, {"date", "2026-12-15T08:00:00.000Z"}};
        return call("POST", "/api/send_aichat", headers,
                    multipart(kBoundary, "json_data", "blob", "", data.dump()));
    }

    FakeModelServer model_;
    std::mutex scriptMutex_;
    // Until a test sets a script, the model answers 500, so a request that was not expected fails
    // at once and does not hang.
    ModelScript script_ = [](const ModelRequest&, ModelReply& reply) { reply.json(500, "{}"); };
    std::string account_;
};

TEST_F(AiRoutesTest, ChatAnswerStreamsTheModelsTextAsJsonPiecesAndIsStoredWithTheThread) {
    // The last delta holds a line break, which must reach the page as the two characters \n inside
    // a JSON string, but the stored message as a real line break.
    streamDeltas({"Hel", "lo wor", "ld, ", "I am\nIlvo."});
    const std::string chatId = startChat();
    const Answer answer = sendChat(chatId, "Say hi");
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.headers.at("content-type"), "text/event-stream; charset=utf-8");
    EXPECT_EQ(answer.header("x-answer-pieces"), "json");
    EXPECT_EQ(answer.body, "data: \"Hel\"\ndata: \"lo wor\"\ndata: \"ld, \"\n"
                           "data: \"I am\\nIlvo.\"\ndata: [DONE]\n");

    const auto threads = call("GET", "/api/get_chats_for_user", accountHeaders()).json()["Chats"];
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads[0]["ChatID"], chatId);
    EXPECT_EQ(threads[0]["ChatTitle"], "Say hi");
    const auto& messages = threads[0]["chats"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["MessageContent"], "Say hi");
    EXPECT_EQ(messages[0]["userSent"], true);
    EXPECT_EQ(messages[0]["ContentType"], "String");
    // The answer is stored as one text, the four deltas joined, without the stream's framing.
    EXPECT_EQ(messages[1]["MessageContent"], "Hello world, I am\nIlvo.");
    EXPECT_EQ(messages[1]["userSent"], false);

    EXPECT_DOUBLE_EQ(
        weekCredits(call("GET", "/api/get_credit_usage_history", accountHeaders()).json()), 1.0);
}

TEST_F(AiRoutesTest, TheModelHearsTheEarlierExchangeOfTheThread) {
    streamDeltas({"First answer"});
    const std::string chatId = startChat();
    sendChat(chatId, "First question");
    streamDeltas({"Second answer"});
    sendChat(chatId, "Second question");

    const auto requests = model_.requests();
    ASSERT_EQ(requests.size(), 2u);
    const auto body = nlohmann::json::parse(requests[1].body);
    EXPECT_EQ(body["stream"], true);
    EXPECT_EQ(body["model"], "fake-model");
    const auto& messages = body["messages"];
    // Four messages: the system message, the first question, its answer as the assistant, and the
    // new question. A fifth would mean that the new question was sent twice, once from the stored
    // thread and once on its own.
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0]["role"], "system");
    EXPECT_EQ(messages[1]["content"], "First question");
    EXPECT_EQ(messages[2]["role"], "assistant");
    EXPECT_EQ(messages[2]["content"], "First answer");
    EXPECT_EQ(messages[3]["content"], "Second question");
}

TEST_F(AiRoutesTest, AHangingModelEndsTheChatStreamWithANoticeAndStoresNoAnswer) {
    answerWith([](const ModelRequest&, ModelReply& reply) { reply.hang(); });
    const std::string chatId = startChat();
    const Answer answer = sendChat(chatId, "Hello?");
    // The status is 200 even though the model failed, and the failure is told within the stream: a
    // notice in the same JSON form as a piece of text, followed by the usual end mark.
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.body,
              "data: \"[The language model did not answer in time. Please try again.]\"\n"
              "data: [DONE]\n");
    const auto threads = call("GET", "/api/get_chats_for_user", accountHeaders()).json()["Chats"];
    // The question remains in the thread without an answer, and a question left unanswered costs
    // nothing.
    ASSERT_EQ(threads[0]["chats"].size(), 1u);
    EXPECT_DOUBLE_EQ(
        weekCredits(call("GET", "/api/get_credit_usage_history", accountHeaders()).json()), 0.0);
}

TEST_F(AiRoutesTest, ChatRefusals) {
    const std::string chatId = startChat();
    const std::string otherAccount = createAccount("bob@example.com");
    // A chat that exists but belongs to someone else. Its case below expects the same 404 as an
    // unknown chat, so the answer does not tell the two apart.
    const std::string othersChat =
        call("POST", "/api/start_aichat", {{"fw", "yes"}, {"account-id", otherAccount}})
            .json()["ChatID"];
    const auto form = [](const std::string& json) {
        return multipart(kBoundary, "json_data", "", "", json);
    };
    struct Case {
        const char* name;
        Headers headers;
        std::string body;
        unsigned status;
    };
    // Each case leaves out or spoils one thing and keeps the rest as a good request would have it,
    // so the status can be put down to that one thing. A missing account gives 401, an unknown one
    // 404, and a missing or unusable message 400.
    const std::vector<Case> cases = {
        {"no account", {{"chat-id", chatId}, kFormType}, form(R"({"Message":"hi"})"), 401},
        {"unknown account",
         {{"account-id", "nobody"}, {"chat-id", chatId}, kFormType},
         form(R"({"Message":"hi"})"),
         404},
        {"no chat id", {{"account-id", account_}, kFormType}, form(R"({"Message":"hi"})"), 400},
        {"unknown chat",
         {{"account-id", account_}, {"chat-id", "nope"}, kFormType},
         form(R"({"Message":"hi"})"),
         404},
        {"another account's chat",
         {{"account-id", account_}, {"chat-id", othersChat}, kFormType},
         form(R"({"Message":"hi"})"),
         404},
        {"not a form", {{"account-id", account_}, {"chat-id", chatId}}, R"({"Message":"hi"})", 400},
        {"no Message",
         {{"account-id", account_}, {"chat-id", chatId}, kFormType},
         form(R"({"date":"x"})"),
         400},
        {"blank Message",
         {{"account-id", account_}, {"chat-id", chatId}, kFormType},
         form(R"({"Message":"   "})"),
         400},
        {"json_data not JSON",
         {{"account-id", account_}, {"chat-id", chatId}, kFormType},
         form("Message=hi"),
         400},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(call("POST", "/api/send_aichat", one.headers, one.body).status, one.status)
            << one.name;
    }
    // Requests add up over the whole loop, so one look at the end shows that no case got as far as
    // the model.
    EXPECT_TRUE(model_.requests().empty());
}

// One structured request: what is sent, what the model says, what the page reads.
struct StructuredCase {
    const char* name;
    const char* path;
    bool jsonContentType; // Content-Type: application/json (else a JSON text body or a form)
    std::string body;
    bool form; // the body is a picture under the form field "file"
    std::string modelContent;
    std::function<void(const Answer&)> check;
};

// One row for each structured request, shared by three tests: good answers, answers that do not
// fit, and no model at all. A new row takes part in all three and adds one to the expected
// credits. In the quiz row four questions go in and two come out: the right answer "3" is not
// among "1" and "2", and the second Zeta question repeats the first.
std::vector<StructuredCase> structuredCases() {
    return {
        {"sentence completions", "/api/generate_sentence_completions", false,
         R"({"CurrentSentence":"The cat","EntireText":"The cat","Title":"Pets"})", false,
         R"({"PossiblePhrases":["sat on the mat","", "ran away"]})",
         [](const Answer& a) {
             // The empty phrase in the middle is dropped and the other two keep their order.
             EXPECT_EQ(a.json()["PossiblePhrases"], nlohmann::json({"sat on the mat", "ran away"}));
         }},
        {"paragraph completions", "/api/generate_paragraph_completions", false,
         R"({"CurrentParagraph":"","EntireText":"","Title":"Pets"})", false,
         R"({"PossibleCompletions":["A whole paragraph."]})",
         [](const Answer& a) {
             EXPECT_EQ(a.json()["PossibleCompletions"], nlohmann::json({"A whole paragraph."}));
         }},
        {"rewrite", "/api/quick_rewrite_jr", true, R"({"essay":"teh text"})", false,
         R"({"EntireNewEssay":"The **text**."})",
         [](const Answer& a) { EXPECT_EQ(a.json()["EntireNewEssay"], "The **text**."); }},
        {"proofread", "/api/quick_proof", true, R"({"essay":"teh text"})", false,
         R"({"Categories":[{"Name":"Spelling","Grade":"C","ExplanationOfGrade":"*teh*"},
            {"Name":"Grammar","Grade":"A","ExplanationOfGrade":"Fine."},
            {"Name":"Spelling","Grade":"B","ExplanationOfGrade":"repeat"}]})",
         [](const Answer& a) {
             const auto answer = a.json();
             // Spelling comes twice and the first one wins, so its grade stays C and does not
             // become B. ordered_keys carries the order because the members of a JSON object have
             // none that a reader can rely on.
             EXPECT_EQ(answer["ordered_keys"], nlohmann::json({"Spelling", "Grammar"}));
             EXPECT_EQ(answer["Spelling"]["Grade"], "C");
             EXPECT_EQ(answer["Spelling"]["ExplanationOfGrade"], "*teh*");
             EXPECT_EQ(answer["Grammar"]["Grade"], "A");
         }},
        {"photo import", "/api/handle_uploads", false, kPng, true,
         R"({"Title":"Whiteboard","Notes":"- item"})",
         [](const Answer& a) {
             EXPECT_EQ(a.json()["Data"],
                       nlohmann::json::parse(R"([{"Title":"Whiteboard","Notes":"- item"}])"));
         }},
        {"product by picture", "/api/vizora/image/compare_product", false, kPng, true,
         R"({"ProductDetected":"Kettle","PresumptivePrice":"39.99","ProductLink":"",
            "Alternatives":[{"AlternativeName":"Cheap kettle","AlternativePrice":"19.99",
            "Explanation":"Same.","Link":""}]})",
         [](const Answer& a) {
             const auto answer = a.json();
             EXPECT_EQ(answer["ProductDetected"], "Kettle");
             EXPECT_EQ(answer["PresumptivePrice"], "39.99");
             EXPECT_EQ(answer["ProductLink"], "");
             EXPECT_EQ(answer["Alternatives"][0]["AlternativeName"], "Cheap kettle");
         }},
        {"product by name", "/api/vizora/name/compare_product", false, R"({"name":"Kettle"})",
         false, R"({"Alternatives":[]})",
         [](const Answer& a) { EXPECT_EQ(a.json()["Alternatives"], nlohmann::json::array()); }},
        {"product by link", "/api/vizora/link/compare_product", false,
         R"({"link":"https://shop.example.com/kettle"})", false,
         R"({"Alternatives":[{"AlternativeName":"A","AlternativePrice":"1","Explanation":"B",
            "Link":"https://example.com"}]})",
         [](const Answer& a) {
             EXPECT_EQ(a.json()["Alternatives"][0]["Link"], "https://example.com");
         }},
        {"stock comparison", "/api/vizora/compare_stocks", false,
         R"({"stock_to_compare":"AAPL","interested_stock":"TSLA"})", false,
         R"({"FirstStock":{"Pros":["Cash"],"Cons":["Price"]},
            "SecondStock":{"Pros":["Growth"],"Cons":[]},
            "RecommendedShortTerm":"AAPL","ReasonForShortTermRecommendation":"Steady.",
            "RecommendedLongTerm":"TSLA","ReasonForLongTermRecommendation":"Room."})",
         [](const Answer& a) {
             const auto answer = a.json();
             // The member names are built from the tickers in the request, not from the model's
             // answer: stock_to_compare "AAPL" gives "$AAPL_COMPARISON" and receives FirstStock.
             // The interested stock receives SecondStock in the same way.
             EXPECT_EQ(answer["$AAPL_COMPARISON"]["Pros"], nlohmann::json({"Cash"}));
             EXPECT_EQ(answer["$TSLA_COMPARISON"]["Pros"], nlohmann::json({"Growth"}));
             EXPECT_EQ(answer["$TSLA_COMPARISON"]["Cons"], nlohmann::json::array());
             EXPECT_EQ(answer["RecommendedShortTerm"], "AAPL");
             EXPECT_EQ(answer["ReasonForLongTermRecommendation"], "Room.");
         }},
        {"quiz", "/api/generate_quiz", false, R"({"topic":"Space","level":"Beginner"})", false,
         R"({"Questions":[
            {"Question":"Zeta: which planet is red?","Answers":["Mars","Venus"],"RightAnswer":"Mars"},
            {"Question":"Never right","Answers":["1","2"],"RightAnswer":"3"},
            {"Question":"Alpha: how many moons has Mars?","Answers":["1","2"],"RightAnswer":"2"},
            {"Question":"Zeta: which planet is red?","Answers":["X","Y"],"RightAnswer":"X"}]})",
         [](const Answer& a) {
             // The page plays the members in the order they stand in the text.
             EXPECT_EQ(
                 a.body,
                 R"({"Quiz":{"questions":{"Zeta: which planet is red?":{"answers":["Mars","Venus"],)"
                 R"("right_answer":"Mars"},"Alpha: how many moons has Mars?":{"answers":["1","2"],)"
                 R"("right_answer":"2"}}}})");
         }},
        {"flashcards", "/api/generate_flashcards", false, R"({"topic":"Cells","level":"Fluent"})",
         false,
         R"({"Cards":[{"Term":"Osmosis","Definition":"Water moving."},
            {"Term":"ATP","Definition":"Energy."}]})",
         [](const Answer& a) {
             // Compared as text because the order counts. Parsed into nlohmann::json, the members
             // would be sorted by name, with ATP ahead of Osmosis, and a wrong order would go
             // unseen.
             EXPECT_EQ(a.body, R"({"Flashcards":{"Osmosis":"Water moving.","ATP":"Energy."}})");
         }},
    };
}

// When both flags are off, no Content-Type is added here although the body is JSON text; the
// service is expected to read it all the same.
Headers headersFor(const StructuredCase& one, const std::string& account) {
    Headers headers = {{"fw", "yes"}, {"account-id", account}};
    if (one.jsonContentType) {
        headers.emplace_back("Content-Type", "application/json");
    }
    if (one.form) {
        headers.push_back(kFormType);
    }
    return headers;
}

std::string bodyFor(const StructuredCase& one) {
    return one.form ? multipart(kBoundary, "file", "photo.png", "image/png", one.body) : one.body;
}

TEST_F(AiRoutesTest, StructuredAnswersHaveTheMembersThePagesRead) {
    for (const StructuredCase& one : structuredCases()) {
        // The script is set before each call and the calls run one after another, so the last
        // recorded request below is the one this row caused.
        answerContent(one.modelContent);
        const Answer answer = call("POST", one.path, headersFor(one, account_), bodyFor(one));
        ASSERT_EQ(answer.status, 200u) << one.name << ": " << answer.body;
        one.check(answer);
        const auto sent = nlohmann::json::parse(model_.requests().back().body);
        EXPECT_EQ(sent["response_format"]["type"], "json_schema") << one.name;
        // Index 1 is the user's message, and its part 1 is the picture, after the text. Searching
        // from position 0 returns 0 just when the address starts with the prefix.
        if (one.form) {
            EXPECT_EQ(
                sent["messages"][1]["content"][1]["image_url"]["url"].get<std::string>().rfind(
                    "data:image/png;base64,", 0),
                0u)
                << one.name;
        }
    }
    const auto usage = call("GET", "/api/get_credit_usage_history", accountHeaders()).json();
    // Each row was answered once at one credit, so 11 rows make a sum of 11.
    EXPECT_DOUBLE_EQ(weekCredits(usage), static_cast<double>(structuredCases().size()));
}

TEST_F(AiRoutesTest, AModelAnswerThatDoesNotFitIsRefusedWithAFailureStatus) {
    struct Bad {
        const char* name;
        std::string content;
    };
    // Three ways to miss: no JSON at all, JSON without the wanted members, and the right names
    // with wrong types. The third is aimed at the quiz, the flashcards and the proofreading; for
    // the other rows it is one more answer with members missing.
    const std::vector<Bad> answers = {
        {"prose instead of JSON", "Sure! Here you go."},
        {"JSON of another shape", R"({"Answer":"42"})"},
        {"wrong member types", R"({"Questions":"none","Cards":7,"Categories":{}})"},
    };
    for (const Bad& bad : answers) {
        answerContent(bad.content);
        for (const StructuredCase& one : structuredCases()) {
            const Answer answer = call("POST", one.path, headersFor(one, account_), bodyFor(one));
            EXPECT_EQ(answer.status, 502u) << one.name << " / " << bad.name << ": " << answer.body;
        }
    }
    // Nothing was answered, so nothing is charged.
    const auto usage = call("GET", "/api/get_credit_usage_history", accountHeaders()).json();
    EXPECT_DOUBLE_EQ(weekCredits(usage), 0.0);
}

TEST_F(AiRoutesTest, AnAnswerWithNothingUsableIsRefused) {
    // The shape is right, but the right answer "c" of the one question is not among "a" and "b",
    // so the question is dropped and none is left.
    answerContent(R"({"Questions":[{"Question":"Q","Answers":["a","b"],"RightAnswer":"c"}]})");
    EXPECT_EQ(
        call("POST", "/api/generate_quiz", accountHeaders(), R"({"topic":"T","level":"Beginner"})")
            .status,
        502u);
    // Both texts are present and of the right type, yet empty, so there is nothing to import.
    answerContent(R"({"Title":"","Notes":""})");
    EXPECT_EQ(call("POST", "/api/handle_uploads", {{"account-id", account_}, kFormType},
                   multipart(kBoundary, "file", "p.png", "image/png", kPng))
                  .status,
              502u);
}

TEST_F(AiRoutesTest, AHangingModelGivesGatewayTimeout) {
    // A structured request can report the timeout in its status, since it answers as a whole. The
    // chat test with the same script expects 200 and a notice in the stream instead.
    answerWith([](const ModelRequest&, ModelReply& reply) { reply.hang(); });
    EXPECT_EQ(call("POST", "/api/quick_rewrite_jr",
                   {{"Content-Type", "application/json"}, {"account-id", account_}},
                   R"({"essay":"text"})")
                  .status,
              504u);
}

TEST_F(AiRoutesTest, RequestsThatCannotBeAnsweredAreRefusedBeforeTheModelIsAsked) {
    struct Case {
        const char* name;
        const char* path;
        Headers headers;
        std::string body;
        unsigned status;
    };
    const Headers account = {{"account-id", account_}};
    const Headers form = {{"account-id", account_}, kFormType};
    // Pictures are judged by their bytes and not by the declared type or name: "%PDF-1.7" sent as
    // image/png gives 415, and so does "GIF8" sent as image/jpeg. A form without the file gives
    // 400. Text made of blanks counts as missing: an essay of spaces and a line break gives 400,
    // as an absent member does.
    const std::vector<Case> cases = {
        {"no account", "/api/quick_proof", {}, R"({"essay":"x"})", 401},
        {"unknown account",
         "/api/generate_quiz",
         {{"account-id", "nobody"}},
         R"({"topic":"x","level":"y"})",
         404},
        {"sentence missing", "/api/generate_sentence_completions", account, R"({"Title":"x"})",
         400},
        {"paragraph not text", "/api/generate_paragraph_completions", account,
         R"({"CurrentParagraph":3})", 400},
        {"body not JSON", "/api/quick_rewrite_jr", account, "essay=x", 400},
        {"blank essay", "/api/quick_proof", account, R"({"essay":"  \n"})", 400},
        {"upload without file", "/api/handle_uploads", form,
         multipart(kBoundary, "other", "", "", "x"), 400},
        {"upload not a picture", "/api/handle_uploads", form,
         multipart(kBoundary, "file", "a.png", "image/png", "%PDF-1.7"), 415},
        {"camera not a picture", "/api/vizora/camera/calculate", form,
         multipart(kBoundary, "file", "a.jpg", "image/jpeg", "GIF8"), 415},
        {"empty product name", "/api/vizora/name/compare_product", account, R"({"name":""})", 400},
        {"link missing", "/api/vizora/link/compare_product", account, R"({"name":"x"})", 400},
        {"bad ticker", "/api/vizora/compare_stocks", account,
         R"({"stock_to_compare":"AAPL","interested_stock":"A B"})", 400},
        {"quiz without level", "/api/generate_quiz", account, R"({"topic":"x"})", 400},
        {"flashcards blank topic", "/api/generate_flashcards", account,
         R"({"topic":" ","level":"Beginner"})", 400},
    };
    for (const Case& one : cases) {
        EXPECT_EQ(call("POST", one.path, one.headers, one.body).status, one.status) << one.name;
    }
    EXPECT_TRUE(model_.requests().empty());
}

TEST_F(AiRoutesTest, SnapshotAnalysisStreamsTheModelsMarkdownAsItComes) {
    streamDeltas({"## Result\n\n", "The answer is ", "$x = 2$."});
    const Answer answer =
        call("POST", "/api/vizora/camera/calculate",
             {{"fw", "yes"}, {"account-id", account_}, kFormType},
             multipart(kBoundary, "file", "snap.jpg", "image/jpeg", "\xFF\xD8\xFF\xE0jpegdata"));
    EXPECT_EQ(answer.status, 200u);
    // Plain text, unlike the chat's event stream: the deltas are joined as they are, with real
    // line breaks and no JSON around them.
    EXPECT_EQ(answer.headers.at("content-type"), "text/plain; charset=utf-8");
    EXPECT_EQ(answer.body, "## Result\n\nThe answer is $x = 2$.");
    const auto sent = nlohmann::json::parse(model_.requests().back().body);
    EXPECT_EQ(sent["stream"], true);
    EXPECT_EQ(sent["messages"][1]["content"][1]["image_url"]["url"].get<std::string>().rfind(
                  "data:image/jpeg;base64,", 0),
              0u);
}

TEST_F(AiRoutesTest, SnapshotAnalysisCutShortSaysSoAfterWhatArrived) {
    answerWith([](const ModelRequest&, ModelReply& reply) {
        reply.startStream();
        reply.send(FakeModelServer::deltaEvent("Half an answer"));
        reply.hang();
    });
    const Answer answer =
        call("POST", "/api/vizora/camera/calculate", {{"account-id", account_}, kFormType},
             multipart(kBoundary, "file", "snap.jpg", "image/jpeg", "\xFF\xD8\xFF\xE0jpeg"));
    // The text that arrived stays, and the failure follows it after a blank line, which makes it a
    // Markdown paragraph of its own. The call does come to an end because the hang runs into the
    // timeout set in adjust.
    EXPECT_EQ(answer.body,
              "Half an answer\n\n**Error:** The language model did not answer in time.");
}

// Does not override adjust, so unlike AiRoutesTest it hands the service no model address or name.
// It still creates an account, since the language-model requests are refused without one before a
// model comes into question.
class NoModelTest : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        account_ = createAccount("ann@example.com");
    }
    std::string account_;
};

TEST_F(NoModelTest, ChatAnswersWithTheSentenceThatSaysHowToSetUpAModel) {
    const std::string chatId =
        call("POST", "/api/start_aichat", {{"account-id", account_}}).json()["ChatID"];
    const Answer answer =
        call("POST", "/api/send_aichat", {{"account-id", account_}, {"chat-id", chatId}, kFormType},
             multipart(kBoundary, "json_data", "", "",
                       R"({"Message":"Hi","date":"2026-12-15T08:00:00.000Z"})"));
    EXPECT_EQ(answer.status, 200u);
    // The sentence arrives as if it were the model's answer, in the normal stream form. dump adds
    // the quotes and escapes, so the expectation holds whatever characters the sentence contains.
    EXPECT_EQ(answer.body, "data: " + nlohmann::json(kNoModelSentence).dump() + "\ndata: [DONE]\n");
}

TEST_F(NoModelTest, EveryOtherLanguageModelRequestAnswers503WithTheSentence) {
    for (const StructuredCase& one : structuredCases()) {
        // The same requests give 200 when a model answers them, so the 503 is due to the missing
        // model alone.
        const Answer answer = call("POST", one.path, headersFor(one, account_), bodyFor(one));
        EXPECT_EQ(answer.status, 503u) << one.name;
        EXPECT_EQ(answer.json()["Message"], kNoModelSentence) << one.name;
    }
    // The snapshot request is not among the structured cases, so it is asked separately. With a
    // model it answers in plain text; without one it gives 503 and a JSON body like the others.
    const Answer camera =
        call("POST", "/api/vizora/camera/calculate", {{"account-id", account_}, kFormType},
             multipart(kBoundary, "file", "snap.jpg", "image/jpeg", "\xFF\xD8\xFF\xE0jpeg"));
    EXPECT_EQ(camera.status, 503u);
    EXPECT_EQ(camera.json()["Message"], kNoModelSentence);
}

TEST_F(NoModelTest, StockListIsEmptyWithoutAQuoteSource) {
    // No account-id is sent: the list is served without one, and having no source gives an empty
    // list, not an error.
    const Answer answer = call("GET", "/api/vizora/get_stock_info", {{"fw", "yes"}});
    EXPECT_EQ(answer.status, 200u);
    EXPECT_EQ(answer.json(), nlohmann::json::parse(R"({"StockInfo":[]})"));
}

class QuoteSourceTest : public ServiceFixture {
protected:
    void adjust(Config& config) override {
        const auto file = dataDir_.path() / "quotes.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its address is handed on. The three quotes differ: lower-case and capitalised member
        // names, numbers and texts, and one entry with no symbol.
        std::ofstream(file) << R"({"quotes":[
            {"symbol":"AAPL","price":189.84,"change":1.23,"changePercent":"0.65%","open":188,
             "high":"190.10","low":187.5,"prevClose":188.61},
            {"Symbol":"TSLA","Price":"172.10","ChangePercent":"-1.94%"},
            {"price":"1"}]})";
        config.extra["ZANDEL_STOCK_QUOTE_URL"] = "file://" + file.string();
    }
};

TEST_F(QuoteSourceTest, QuotesFromTheSourceAreListedWithTextMembers) {
    const auto quotes =
        call("GET", "/api/vizora/get_stock_info", {{"fw", "yes"}}).json()["StockInfo"];
    // Three quotes went in; the one without a symbol is left out.
    ASSERT_EQ(quotes.size(), 2u);
    EXPECT_EQ(quotes[0]["Symbol"], "AAPL");
    // Numbers become text without added digits: 189.84 gives "189.84" and 188 gives "188". The
    // high was text already and keeps its last zero, "190.10".
    EXPECT_EQ(quotes[0]["Price"], "189.84");
    EXPECT_EQ(quotes[0]["Open"], "188");
    EXPECT_EQ(quotes[0]["High"], "190.10");
    EXPECT_EQ(quotes[0]["ChangePercent"], "0.65%");
    EXPECT_EQ(quotes[1]["Symbol"], "TSLA");
    EXPECT_EQ(quotes[1]["ChangePercent"], "-1.94%");
    // A member that the source does not give is still present, as empty text.
    EXPECT_EQ(quotes[1]["Open"], "");
}

} // namespace
} // namespace zandel::service::testing
