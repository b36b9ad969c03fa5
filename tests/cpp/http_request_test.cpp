/*
 * Checks the parsing of an HTTP/1.1 request head and the page that the OAuth loopback listener
 * returns to the browser. The parser yields either a complete head or nothing, and the page is
 * compared by the callback address built from the request's Host value.
 */
#include "http_request.h"
#include "oauth_page.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

// Field names are found in any letter case, and blanks around a value are cut off. A field without
// a value gives an empty string, which differs from the null pointer for an absent field.
TEST(HttpRequestHead, ParsesRequestLineAndFields) {
    const auto head = parseRequestHead("GET /cb?x=1 HTTP/1.1\r\nHost: localhost:3000\r\n"
                                       "full-url:   http://localhost:3000/?code=a#b  \r\n"
                                       "X-Empty:\r\n");
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(head->method, "GET");
    EXPECT_EQ(head->target, "/cb?x=1");
    EXPECT_EQ(head->version, "HTTP/1.1");
    ASSERT_NE(head->header("Full-Url"), nullptr);
    EXPECT_EQ(*head->header("FULL-URL"), "http://localhost:3000/?code=a#b");
    EXPECT_EQ(*head->header("x-empty"), "");
    EXPECT_EQ(head->header("Missing"), nullptr);
}

// A single bad line voids the whole head, even after a valid request line. Doubled spaces, folded
// lines, bare line feeds and control characters are refused, not repaired.
TEST(HttpRequestHead, RefusesMalformedHeads) {
    const char* cases[] = {
        "",
        "GET",
        "GET /",
        "GET / HTTP/2.0",
        "GET  / HTTP/1.1",
        "GET / HTTP/1.1 extra",
        "G(T / HTTP/1.1",
        "GET / HTTP/1.1\r\nNoColon",
        "GET / HTTP/1.1\r\n: value",
        "GET / HTTP/1.1\r\nBad Name: v",
        "GET / HTTP/1.1\r\nA: b\r\n folded",
        "GET / HTTP/1.1\r\nA: b\nC: d",
        "GET / HTTP/1.1\r\nA: b\x01",
        "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", // a TLS hello
    };
    for (const char* c : cases)
        EXPECT_FALSE(parseRequestHead(c).has_value()) << c;
}

TEST(OAuthReturnPage, AddressesTheListenerLikeTheBrowserDid) {
    const struct {
        const char* host;
        const char* callback;
    } cases[] = {
        {"localhost:3000", "http://localhost:3000/cb"}, {"localhost", "http://localhost:3000/cb"},
        {"127.0.0.1:3000", "http://127.0.0.1:3000/cb"}, {"", "http://127.0.0.1:3000/cb"},
        {"LOCALHOST:3000", "http://127.0.0.1:3000/cb"},
    };
    // The port comes from the argument, so "localhost" without one still yields localhost:3000. An
    // empty host or "LOCALHOST:3000" falls back to 127.0.0.1.
    for (const auto& c : cases) {
        const std::string page = oauthReturnPage(c.host, 3000);
        EXPECT_TRUE(page.starts_with("<html><head><script>")) << page;
        EXPECT_TRUE(page.ends_with("</head><body>Please return to the app.</body></html>"));
        EXPECT_NE(page.find(std::string("fetch(\"") + c.callback + "\""), std::string::npos)
            << c.host << ": " << page;
        // The page's script has to send its own address, since browsers leave the part after # out
        // of a request.
        EXPECT_NE(page.find("\"Full-Url\":window.location.href"), std::string::npos);
    }
}

} // namespace
} // namespace zandel
