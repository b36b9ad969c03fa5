// Pure helpers: JSON depth, multipart, header text, share page HTML, the usage week.
#include "core/attempt_limiter.h"
#include "core/config.h"
#include "core/credit_recorder.h"
#include "core/json_text.h"
#include "core/text.h"
#include "http/cors.h"
#include "http/json_reader.h"
#include "http/multipart.h"
#include "share/markdown_html.h"

#include <gtest/gtest.h>

#include <map>

using namespace zandel::service;

// Calls parsers, formatters and small calculations directly on literal input, with no server or
// database. Times and the environment are passed in as arguments, so the results do not depend on
// the machine's clock or settings. Input that a parser refuses comes back as an empty result,
// which the cases check as false. Limits are tried on both sides or exactly at the edge, since
// that is where a change would first go wrong.
TEST(JsonReader, RefusesDeepNestingAndBrokenText) {
    const std::string deep = std::string(100, '[') + std::string(100, ']');
    EXPECT_EQ(jsonNestingDepth(deep), 100u);
    EXPECT_FALSE(readJson(deep, 64));
    // The limit is inclusive: 64 levels pass with a limit of 64.
    EXPECT_TRUE(readJson(std::string(64, '[') + std::string(64, ']'), 64));
    // Brackets inside strings do not count.
    EXPECT_EQ(jsonNestingDepth(R"({"a":"[[[[\"[[["})"), 1u);
    // Text that stops before the value is refused, not completed.
    EXPECT_FALSE(readJson("{\"a\":", 64));
    EXPECT_FALSE(readJson("\"\xff\"", 64)) << "invalid UTF-8 accepted";
}

TEST(Multipart, ReadsFieldsAndFilesWithTheirNames) {
    // The file's data holds a line starting with `--X`, the beginning of the boundary, so a parser
    // that matched only a prefix would cut the file short.
    const std::string body =
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"json_data\"\r\n\r\n"
        "{\"Message\":\"hi\"}\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"file\"; filename=\"a;b.png\"\r\n"
        "Content-Type: image/png\r\n\r\n"
        "\x89PNG\r\n--X\r\n"
        "--XyZ--\r\n";
    const auto boundary = multipartBoundary("multipart/form-data; boundary=XyZ");
    ASSERT_EQ(boundary, "XyZ");
    // The boundary is passed without the two leading dashes that stand before it in the body.
    const auto parts = parseMultipart(body, *boundary);
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ(findPart(*parts, "json_data")->data, "{\"Message\":\"hi\"}");
    const FormPart* file = findPart(*parts, "file");
    // The semicolon is inside quotes, so it belongs to the name and does not end the parameter.
    EXPECT_EQ(file->fileName, "a;b.png");
    EXPECT_EQ(file->contentType, "image/png");
    // The line break before the next boundary is part of the delimiter, so it is not in the data,
    // while the one inside the file is kept.
    EXPECT_EQ(file->data, "\x89PNG\r\n--X");
    // Without the closing boundary the whole body is refused; no part is returned.
    EXPECT_FALSE(parseMultipart("--XyZ\r\nno end", "XyZ"));
    EXPECT_FALSE(multipartBoundary("application/json"));
}

TEST(Text, HeaderBytesAreLatin1) {
    // The Latin-1 byte E9 is the character U+00E9, which takes the two bytes C3 A9 in UTF-8. ASCII
    // bytes stay as they are.
    EXPECT_EQ(latin1ToUtf8("caf\xe9"), "caf\xc3\xa9");
    EXPECT_EQ(latin1ToUtf8("plain"), "plain");
    EXPECT_TRUE(isValidUtf8("caf\xc3\xa9"));
    // C0 AF would decode to a slash, which has a one-byte form, and UTF-8 allows only the
    // shortest.
    EXPECT_FALSE(isValidUtf8("\xc0\xaf")) << "overlong form accepted";
    EXPECT_EQ(isoTimeFromMillis(1741342500000), "2025-03-07T10:15:00.000Z");
}

TEST(SharePage, EscapesRawHtmlAndRendersSimpleMarkdown) {
    const std::string html = markdownToSafeHtml(
        "# Title <img src=x onerror=alert(1)>\n\nSome **bold** and `code`\n\n- one\n- "
        "<b>two</b>\n\n"
        "1. first\n\n```\n<script>alert(1)</script>\n```\n[link](javascript:alert(1))");
    // Only the opening of each tag is searched for, because the text itself stays on the page in
    // escaped form, as the heading check shows.
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    // A `javascript:` address must not become a link at all.
    EXPECT_EQ(html.find("<a"), std::string::npos);
    EXPECT_NE(html.find("<h1>Title &lt;img src=x onerror=alert(1)&gt;</h1>"), std::string::npos);
    EXPECT_NE(html.find("<strong>bold</strong>"), std::string::npos);
    EXPECT_NE(html.find("<code>code</code>"), std::string::npos);
    EXPECT_NE(html.find("<ul>\n<li>one</li>\n<li>&lt;b&gt;two&lt;/b&gt;</li>\n</ul>"),
              std::string::npos);
    EXPECT_NE(html.find("<ol>\n<li>first</li>"), std::string::npos);
    EXPECT_NE(html.find("<pre><code>&lt;script&gt;"), std::string::npos);
    // The title goes through the same escaping as the body.
    const std::string page = sharePageHtml("<T>", "x");
    EXPECT_NE(page.find("<title>&lt;T&gt; · Zandel</title>"), std::string::npos);
}

TEST(CreditWeek, StartsOnMondayAndUsesIsoWeekKeys) {
    // 2026-12-16T12:00Z is a Wednesday of ISO week 51.
    const std::int64_t wednesday = 1797422400000;
    // Noon on Wednesday lies two days and twelve hours after Monday's midnight, that is 60 hours
    // or 216,000,000 ms.
    const std::int64_t monday = weekStartMillis(wednesday);
    EXPECT_EQ(wednesday - monday, (2 * 24 + 12) * 3600 * 1000LL);
    EXPECT_EQ(weekKey(monday), "2026-W51");
    // 2027-01-01 is a Friday: its week is 2026-W53.
    EXPECT_EQ(weekKey(weekStartMillis(1798761600000)), "2026-W53");
    // Monday's midnight belongs to the week it starts, so applying the function twice changes
    // nothing.
    EXPECT_EQ(weekStartMillis(monday), monday);
}

TEST(AttemptLimiter, RefusesPastTheLimitUntilTheWindowPasses) {
    AttemptLimiter limiter(3, 1000);
    for (int i = 0; i < 3; ++i) {
        // Asked before each failure is recorded, with 0, 1 and 2 failures so far, all below the
        // limit of 3.
        EXPECT_TRUE(limiter.allowed("k", 0));
        limiter.recordFailure("k", 0);
    }
    // The window runs from time 0: 999 is still inside it, 1000 is not. Another key has a count of
    // its own.
    EXPECT_FALSE(limiter.allowed("k", 999));
    EXPECT_TRUE(limiter.allowed("other", 999));
    EXPECT_TRUE(limiter.allowed("k", 1000));
}

TEST(Cors, OnlyTheAppAndDevServerOriginsAndThePagesHeaders) {
    EXPECT_TRUE(isAllowedOrigin("http://zandel.localhost"));
    EXPECT_TRUE(isAllowedOrigin("http://localhost:3000"));
    // Origins are compared whole, so a longer host, another scheme or another port does not match.
    // Browsers send "null" for an origin they will not name.
    for (const char* origin : {"http://zandel.localhost.evil.com", "https://zandel.localhost",
                               "http://localhost:3001", "null", ""}) {
        EXPECT_FALSE(isAllowedOrigin(origin)) << origin;
    }
    // Header names match in any letter case and with or without a space after the comma; one
    // unknown name refuses the whole list.
    EXPECT_TRUE(requestHeadersAllowed("Content-Type, fw, ACCOUNT-ID,developer-api"));
    EXPECT_FALSE(requestHeadersAllowed("fw, x-evil"));
}

TEST(JsonText, WritesWhatAJsonReaderReadsBack) {
    // The space after `\x07` matters: a hex escape takes every hex digit that follows, so it would
    // otherwise swallow the "ca" of the next word.
    const std::string tricky =
        "quote \" backslash \\ newline \n tab \t bell \x07 caf\xc3\xa9 \xf0\x9f\x98\x80";
    std::string out;
    appendJsonString(out, tricky);
    const auto back = readJson(out, 4);
    ASSERT_TRUE(back) << out;
    EXPECT_EQ(back->get<std::string>(), tricky);
    // The line break is written as an escape, so the JSON text stays on one line.
    EXPECT_EQ(out.find('\n'), std::string::npos);
}

namespace {

// Behaves like `getenv`: null for a name that is not set, so the settings left out here show the
// defaults.
const char* fakeEnvironment(const char* name) {
    // Static, so the returned `c_str` pointers stay valid after the function returns.
    static const std::map<std::string, std::string> values = {
        {"HOME", "/home/ann"},
        {"ZANDEL_SERVICE_PORT", "48000"},
        {"ZANDEL_SERVICE_EXTRA_ORIGINS", " http://127.0.0.1:47800 ,http://a.test"},
        {"ZANDEL_SERVICE_WORKERS", "-3"},
    };
    auto found = values.find(name);
    return found != values.end() ? found->second.c_str() : nullptr;
}

} // namespace

TEST(Config, ReadsTheEnvironmentWithSafeDefaults) {
    const Config config = configFromEnvironment(fakeEnvironment);
    EXPECT_EQ(config.dataDir, "/home/ann/.local/share/com.velmora.zandel/service");
    EXPECT_EQ(config.port, 48000);
    EXPECT_EQ(config.bindAddress, "127.0.0.1");
    // Compared with a default `Config` and not with a number, so the check still holds if the
    // default changes.
    EXPECT_EQ(config.workerThreads, Config().workerThreads) << "a negative count was taken";
    // The list is split at commas and the spaces around each entry are dropped.
    EXPECT_EQ(config.extraOrigins,
              (std::vector<std::string>{"http://127.0.0.1:47800", "http://a.test"}));
    EXPECT_TRUE(config.smtpUrl.empty());
    EXPECT_TRUE(config.googleClientSecret.empty());
}
