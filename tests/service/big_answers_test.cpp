// Big answers made piece by piece: the share page and the list answers read the
// same whatever the piece size, and arrive chunked through a real service.
#include "service_fixture.h"
#include "share/markdown_html.h"

#include <boost/asio.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zandel::service::testing {
namespace {

TEST(SharePagePieces, PiecesJoinToTheWholePageForAnyPieceSize) {
    const std::string markdown = "# Title\r\n\nA paragraph\nover two lines with **bold**.\n\n"
                                 "- one\n- two\n1. first\n\n```\n  <code> & more\n\n```\n"
                                 "text after\n\n```\nunclosed fence";
    const std::string whole = sharePageHtml("T", markdown);
    for (std::size_t pieceBytes : {std::size_t{1}, std::size_t{40}, std::size_t{1000}}) {
        SharePageWriter writer("T", markdown);
        std::string joined;
        int pieces = 0;
        while (auto piece = writer.next(pieceBytes)) {
            joined += *piece;
            ++pieces;
        }
        EXPECT_EQ(joined, whole) << pieceBytes;
        EXPECT_GT(pieces, pieceBytes < 1000 ? 1 : 0) << pieceBytes;
    }
}

// A 3 MiB Markdown document, big enough to go out in many pieces.
std::string bigMarkdown() {
    std::string content;
    while (content.size() < 3 * 1024 * 1024) {
        content += "## Part\n\nSome text with `code` & <tags>.\n\n- item\n\n";
    }
    return content;
}

class BigAnswersTest : public ServiceFixture {
protected:
    // Shares `content` under the title "Big"; the share id, or "" when refused.
    std::string share(const std::string& account, const std::string& content) {
        const Answer shared = call("POST", "/api/create_document_share_id",
                                   {{"account-id", account}, {"Content-Type", "application/json"}},
                                   nlohmann::json({{"title", "Big"}, {"content", content}}).dump());
        return shared.status == 200u ? shared.json()["DocumentShareID"].get<std::string>() : "";
    }
};

TEST_F(BigAnswersTest, LargeShareAndListAnswersArriveWholeInPieces) {
    const std::string account = createAccount("ann@example.com");
    const std::string content = bigMarkdown();
    const std::string shareId = share(account, content);
    ASSERT_FALSE(shareId.empty());
    const Answer page = call("GET", "/zandel/share_doc/" + shareId);
    EXPECT_EQ(page.status, 200u);
    EXPECT_EQ(page.header("transfer-encoding"), "chunked");
    EXPECT_EQ(page.header("content-security-policy").rfind("default-src 'none'", 0), 0u);
    EXPECT_EQ(page.body, sharePageHtml("Big", content));

    for (int i = 0; i < 3; ++i) {
        std::string name = "n";
        name += std::to_string(i);
        ASSERT_EQ(call("POST", "/api/save_note",
                       {{"account-id", account}, {"Content-Type", "application/json"}},
                       nlohmann::json({{"NoteName", name},
                                       {"NoteContent", content.substr(0, 100000 * (i + 1))}})
                           .dump())
                      .status,
                  200u);
    }
    const auto notes = call("GET", "/api/tarvel/webapp/get_notes", {{"account-id", account}});
    const auto list = notes.json()["Notes"];
    ASSERT_EQ(list.size(), 3u);
    for (const auto& note : list) {
        const std::size_t n = std::stoul(note["Name"].get<std::string>().substr(1));
        EXPECT_EQ(note["Content"], content.substr(0, 100000 * (n + 1)));
    }
    const auto empty = call("GET", "/api/get_chats_for_user", {{"account-id", account}});
    EXPECT_EQ(empty.json(), nlohmann::json::parse(R"({"Chats":[]})"));
}

// A reader that goes away in the middle of a big answer leaves the service serving:
// the piece maker learns that the connection is gone and stops.
TEST_F(BigAnswersTest, AReaderLeavingMidAnswerStopsItsPiecesAndTheServiceGoesOn) {
    namespace net = boost::asio;
    const std::string account = createAccount("ann@example.com");
    const std::string content = bigMarkdown();
    const std::string shareId = share(account, content);
    ASSERT_FALSE(shareId.empty());
    const std::string request =
        "GET /zandel/share_doc/" + shareId + " HTTP/1.1\r\nHost: " + hostName() + "\r\n\r\n";
    for (int reader = 0; reader < 4; ++reader) {
        net::io_context io;
        net::ip::tcp::socket socket(io);
        socket.connect({net::ip::make_address("127.0.0.1"), port_});
        net::write(socket, net::buffer(request));
        std::string start(64 * 1024, '\0');
        net::read(socket, net::buffer(start)); // the first part, then away
    }
    // Time for the service to notice the closed connections and wake their pieces.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(call("GET", "/api/test67").status, 200u);
    EXPECT_EQ(call("GET", "/api/user", {{"account-id", account}}).status, 200u);
}

} // namespace
} // namespace zandel::service::testing
