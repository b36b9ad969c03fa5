// Memory and large writes: a large body is read only for a known account and
// within the service's body budget, JSON of many tiny values is not parsed, and
// concurrent writers queue instead of failing on the database lock.
#include "http/json_reader.h"
#include "service_fixture.h"
#include "store/database.h"

#include <boost/asio.hpp>

#include <chrono>
#include <future>
#include <thread>

using namespace zandel::service;
using namespace zandel::service::testing;

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;

bool isComplete(const std::string& answer) {
    const std::size_t headEnd = answer.find("\r\n\r\n");
    const std::size_t length = answer.find("Content-Length: ");
    if (headEnd == std::string::npos || length == std::string::npos || length > headEnd) {
        return false;
    }
    return answer.size() - headEnd - 4 >= std::stoul(answer.substr(length + 16));
}

// A client that has sent a request head and holds back the body.
class HeldUpload {
public:
    HeldUpload(std::uint16_t port, const std::string& head) : socket_(io_) {
        socket_.connect({net::ip::make_address("127.0.0.1"), port});
        net::write(socket_, net::buffer(head));
    }

    // The answer that arrives within `seconds`: complete once its head and its
    // Content-Length of body are in, or all that came before the server closed.
    std::string answerWithin(double seconds) {
        std::string received;
        socket_.non_blocking(true);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        char chunk[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            boost::system::error_code error;
            const std::size_t n = socket_.read_some(net::buffer(chunk), error);
            if (error == net::error::would_block) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (error) {
                break;
            }
            received.append(chunk, n);
            if (isComplete(received)) {
                break;
            }
        }
        return received;
    }

    void sendBody(const std::string& body) {
        socket_.non_blocking(false);
        net::write(socket_, net::buffer(body));
    }

private:
    net::io_context io_;
    tcp::socket socket_;
};

std::string noteBody(std::size_t contentBytes) {
    return nlohmann::json{{"NoteName", "big"}, {"NoteContent", std::string(contentBytes, 'n')}}
        .dump();
}

class LargeBodies : public ServiceFixture {
protected:
    void adjust(Config& config) override {
        config.bodyBudget = 3 * 1024 * 1024;
        config.requestTimeoutSeconds = 10;
    }

    std::string saveHead(const std::string& accountId, std::size_t bodyBytes) const {
        return "POST /api/save_note HTTP/1.1\r\nHost: " + hostName() +
               "\r\naccount-id: " + accountId +
               "\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(bodyBytes) + "\r\n\r\n";
    }
};

} // namespace

TEST_F(LargeBodies, ALargeBodyForAnUnknownAccountIsRefusedBeforeItIsSent) {
    const std::string body = noteBody(2 * 1024 * 1024);
    for (const std::string& account : {std::string("no-such-account"), std::string()}) {
        HeldUpload upload(port_, saveHead(account, body.size()));
        const std::string answer = upload.answerWithin(3.0);
        EXPECT_EQ(statusLine(answer),
                  account.empty() ? "HTTP/1.1 401 Unauthorized" : "HTTP/1.1 404 Not Found")
            << "account '" << account << "': " << answer;
    }
    // A known account's large body is read and saved.
    const std::string id = createAccount("ann@example.com");
    HeldUpload upload(port_, saveHead(id, body.size()));
    upload.sendBody(body);
    EXPECT_EQ(statusLine(upload.answerWithin(5.0)), "HTTP/1.1 200 OK");
    ASSERT_TRUE(services_->documents->findDocument(id, "big"));
    EXPECT_EQ(services_->documents->findDocument(id, "big")->content.size(), 2u * 1024 * 1024);
}

TEST_F(LargeBodies, BodiesPastTheBudgetAreRefusedUntilItFreesUp) {
    const std::string id = createAccount("ann@example.com");
    const std::string body = noteBody(2 * 1024 * 1024);
    HeldUpload first(port_, saveHead(id, body.size()));
    // The first upload holds 2 MiB of the 3 MiB budget while its body is on the way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    HeldUpload second(port_, saveHead(id, body.size()));
    second.sendBody(body);
    const std::string refused = second.answerWithin(5.0);
    EXPECT_EQ(statusLine(refused), "HTTP/1.1 503 Service Unavailable");
    EXPECT_NE(refused.find("too many uploads at once"), std::string::npos) << refused;

    first.sendBody(body);
    EXPECT_EQ(statusLine(first.answerWithin(5.0)), "HTTP/1.1 200 OK");
    // Once the first is done its share is free again.
    HeldUpload third(port_, saveHead(id, body.size()));
    third.sendBody(body);
    EXPECT_EQ(statusLine(third.answerWithin(5.0)), "HTTP/1.1 200 OK");
}

TEST(JsonValues, TextsOfManyTinyValuesAreNotParsed) {
    struct Case {
        const char* what;
        std::string text;
        bool parsed;
    };
    const std::string bigString(4 * 1024 * 1024, 'a');
    std::string manyNumbers = "[1";
    std::string manyStrings = "[\"a\"";
    std::string manyObjects = "[{}";
    std::string fewObjects = "[{\"text\":\"" + std::string(200, 'b') + "\"}";
    for (int i = 0; i < 200000; ++i) {
        manyNumbers += ",1";
        manyStrings += ",\"a\"";
        manyObjects += ",{}";
    }
    for (int i = 0; i < 20000; ++i) {
        fewObjects += ",{\"text\":\"" + std::string(200, 'b') + "\"}";
    }
    const std::vector<Case> cases = {
        {"a note with a big text", "{\"NoteName\":\"a\",\"NoteContent\":\"" + bigString + "\"}",
         true},
        {"a small object of small values", R"({"a":1,"b":[1,2,3],"c":{"d":null}})", true},
        {"many objects of some size", fewObjects + "]", true},
        {"numbers", manyNumbers + "]", false},
        {"one-letter strings", manyStrings + "]", false},
        {"empty objects", manyObjects + "]", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readJson(c.text, 64).has_value(), c.parsed) << c.what;
    }
}

TEST(JsonValues, ReadValuesEqualTheLibrarysOwnParse) {
    for (const char* text :
         {R"({"NoteName":"a","NoteContent":"b\u00e9\n","Source":null})", R"([])", R"({})",
          R"([1,-2,3.5,true,false,null,"x",[[],{}],{"a":{"b":[1,{"c":"d"}]}}])", R"({"a":1,"a":2})",
          R"("just text")", R"(18446744073709551615)", R"( [ 1 , 2 ] )"}) {
        const auto read = readJson(text, 64);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, nlohmann::json::parse(text)) << text;
    }
    for (const char* broken : {"", "[1,]", "{\"a\":}", "[1] 2", "{\"a\" 1}", "nul"}) {
        EXPECT_FALSE(readJson(broken, 64).has_value()) << broken;
    }
}

TEST(DatabaseWriters, ConcurrentTransactionsWaitForTheirTurnHoweverLongTheQueue) {
    if (testsUsePostgres()) {
        GTEST_SKIP() << "about the SQLite Database itself; pg_database_test covers PostgreSQL";
    }
    TempDir folder;
    Database database(folder.path() / "writers.sqlite3", 16);
    database.transaction(
        [](Connection& connection) { connection.execute("CREATE TABLE notes (n INTEGER)"); });
    // Sixteen writers that each hold the write lock for 0.4 s: the last waits
    // about 6 s, past SQLite's old 5 s busy wait.
    std::vector<std::future<bool>> writers;
    for (int i = 0; i < 16; ++i) {
        writers.push_back(std::async(std::launch::async, [&database, i] {
            try {
                database.transaction([i](Connection& connection) {
                    connection.prepare("INSERT INTO notes (n) VALUES (?)").bindAll(i).run();
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                });
                return true;
            } catch (const StoreError& error) {
                ADD_FAILURE() << "writer " << i << ": " << error.what();
                return false;
            }
        }));
    }
    for (auto& writer : writers) {
        EXPECT_TRUE(writer.get());
    }
    const auto rows = database.read([](Connection& connection) {
        Statement count = connection.prepare("SELECT count(*), sum(n) FROM notes");
        count.step();
        return std::make_pair(count.columnInt(0), count.columnInt(1));
    });
    EXPECT_EQ(rows, std::make_pair(std::int64_t{16}, std::int64_t{120}));
}

TEST(DatabaseWriters, AcknowledgedWritesAreSyncedToDisk) {
    if (testsUsePostgres()) {
        GTEST_SKIP() << "about the SQLite Database itself; pg_database_test covers PostgreSQL";
    }
    TempDir folder;
    Database database(folder.path() / "durable.sqlite3", 2);
    for (int i = 0; i < 2; ++i) {
        const auto mode = database.read([](Connection& connection) {
            Statement query = connection.prepare("PRAGMA synchronous");
            query.step();
            return query.columnInt(0);
        });
        EXPECT_EQ(mode, 2) << "synchronous is not FULL"; // 2 = FULL, 1 = NORMAL
    }
}

TEST_F(LargeBodies, SixteenConcurrentLargeSavesByOneAccountAllSucceed) {
    const std::string id = createAccount("ann@example.com");
    std::vector<std::future<unsigned>> saves;
    for (int i = 0; i < 16; ++i) {
        saves.push_back(std::async(std::launch::async, [this, &id, i] {
            const nlohmann::json body = {{"NoteName", "note " + std::to_string(i)},
                                         {"NoteContent", std::string(150 * 1024, 'a' + i % 26)}};
            return call("POST", "/api/save_note", {{"account-id", id}}, body.dump()).status;
        }));
    }
    for (auto& save : saves) {
        EXPECT_EQ(save.get(), 200u);
    }
    EXPECT_EQ(services_->documents->listDocuments(id).size(), 16u);
}
