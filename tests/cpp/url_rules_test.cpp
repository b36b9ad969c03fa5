/*
 * Checks URL handling with tables of inputs and expected results. isOpenableUrl looks at how the
 * text begins; openableUrl applies that rule first and then parses and normalises, so an address
 * can pass the first and still get nothing from the second. parseUrl splits an absolute URL into
 * scheme, host, port and rest, or gives an error text. isAppUri and startUrl depend on
 * devServerUrl in the AppConfig: while it is empty, the dev server's origin is refused.
 */
#include "app_config.h"
#include "origin.h"
#include "url_parse.h"
#include "url_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace zandel {
namespace {

TEST(UrlRule, AllowsOnlyTheFourSchemesFollowedByAWordCharacter) {
    const std::pair<const char*, bool> cases[] = {
        {"https://x", true},
        {"http://x", true},
        {"http://_a", true},
        {"https://example.com/path?q=1#f", true},
        {"http://127.0.0.1:3000/", true},
        {"mailto:a@b", true},
        {"tel:123", true},
        {"tel:+123", false},
        {"https://", false},
        {"http://", false},
        {"https:///x", false},
        {"https://-x", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"mailto:", false},
        {"tel:", false},
        {" https://x", false},
        {"HTTPS://x", false}, // the rule is "begins with", so case-sensitive
        {"Mailto:a@b", false},
        {"ftp://x", false},
        {"", false},
        {"https:x", false},
        {"//x", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(isOpenableUrl(url), allowed) << "'" << url << "'";
}

TEST(UrlRule, OpenableUrlIsTheNormalizedAddressOrNothing) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://example.com/a?b#c", "https://example.com/a?b#c"},
        {"https://EXAMPLE.com/a/./b/../c?q=%7e%3f", "https://example.com/a/c?q=~?"},
        {"http://x/p%c3%a4", "http://x/p%C3%A4"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"tel:123", "tel:123"},
        // The prefix rule comes first, exactly as before.
        {"HTTPS://example.com/", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        // Control characters, spaces, non-ASCII (a right-to-left override) and NUL.
        {"https://example.com/a\nb", std::nullopt},
        {"https://example.com/a\tb", std::nullopt},
        {"https://example.com/a b", std::nullopt},
        {"https://example.com/\xE2\x80\xAEtxt.exe", std::nullopt},
        {std::string("https://example.com/a\0b", 23), std::nullopt},
        {"https://example.com/\x7F", std::nullopt},
        // What does not parse as a URI.
        {"https://exa mple.com/", std::nullopt},
        {"https://example.com:99999999999999999999/", std::nullopt},
        {"https://example.com:port/", std::nullopt},
        {"https://[::1/", std::nullopt},
        {"https://example.com/%zz", std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(openableUrl(url), expected) << "'" << url << "'";
}

TEST(UrlParse, AcceptsAbsoluteUrls) {
    // The rest field keeps everything from the path on as it was written: %2F is not decoded, and
    // query and fragment stay in it.
    const auto r = parseUrl("http://localhost:3000/?code=4%2F0A&scope=email#frag");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->scheme, "http");
    EXPECT_EQ(r->host, "localhost");
    EXPECT_EQ(r->port, 3000);
    EXPECT_EQ(r->rest, "/?code=4%2F0A&scope=email#frag");

    // The host keeps its case here, unlike in openableUrl. The user:pw@ part is dropped, IPv6
    // brackets stay, and a colon with no port after it is accepted.
    const std::pair<const char*, const char*> hosts[] = {
        {"HTTPS://Example.com", "Example.com"}, {"http://user:pw@host.example/x", "host.example"},
        {"http://[::1]:8080/", "[::1]"},        {"custom+scheme://h", "h"},
        {"http://127.0.0.1:", "127.0.0.1"},
    };
    for (const auto& [text, host] : hosts) {
        const auto parsed = parseUrl(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(parsed->host, host) << text;
    }
}

TEST(UrlParse, RefusesWhatIsNotAnAbsoluteUrl) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "relative URL without a base"},
        {"/cb?code=1", "relative URL without a base"},
        {"localhost", "relative URL without a base"},
        {"1http://x", "invalid scheme"},
        {"ht tp://x", "invalid character in URL"},
        {"http:/x", "expected \"://\" after the scheme"},
        {"mailto:a@b", "expected \"://\" after the scheme"},
        {"http://", "empty host"},
        {"http:///path", "empty host"},
        {"http://:80/", "empty host"},
        {"http://host:port/", "invalid port number"},
        {"http://host:65536/", "invalid port number"},
        {"http://[::1/", "invalid IPv6 address"},
        {"http://a<b/", "invalid domain character"},
        {"http://x/\x01", "invalid character in URL"},
    };
    // The second column only labels a failure. The test requires that parsing fails and that the
    // error begins with "invalid URL: ".
    for (const auto& [text, reason] : cases) {
        const auto parsed = parseUrl(text);
        EXPECT_FALSE(parsed) << text << " (" << reason << ")";
        if (!parsed) {
            EXPECT_TRUE(parsed.error().starts_with("invalid URL: ")) << parsed.error();
        }
    }
}

TEST(Origin, OnlyTheAppOriginAndInTheDevBuildTheDevServer) {
    // The dev server address is cleared explicitly, so the release case holds whatever
    // defaultAppConfig returns.
    AppConfig release = defaultAppConfig();
    release.devServerUrl.clear();
    AppConfig dev = release;
    dev.devServerUrl = "http://localhost:3000/";
    struct Case {
        const char* uri;
        bool release;
        bool dev;
    };
    const Case cases[] = {
        {"http://zandel.localhost/", true, true},
        {"http://zandel.localhost/login?x#y", true, true},
        {"http://zandel.localhost", true, true},
        {"http://zandel.localhost.evil.example/", false, false},
        {"http://zandel.localhostx/", false, false},
        {"https://zandel.localhost/", false, false},
        {"http://localhost:3000/", false, true},
        {"http://localhost:3000/login", false, true},
        {"http://localhost:30000/", false, false},
        {"http://127.0.0.1:3000/", false, false},
        {"about:blank", false, false},
        {"", false, false},
    };
    // The whole origin has to match, not a text prefix: localhost:30000 begins with
    // localhost:3000, and zandel.localhost.evil.example begins with the app's host, yet both are
    // refused. The scheme counts too, so https is refused.
    for (const auto& c : cases) {
        EXPECT_EQ(isAppUri(c.uri, release), c.release) << c.uri;
        EXPECT_EQ(isAppUri(c.uri, dev), c.dev) << c.uri;
    }
    EXPECT_EQ(startUrl(release), "http://zandel.localhost/index.html");
    EXPECT_EQ(startUrl(dev), "http://localhost:3000/index.html");
}

} // namespace
} // namespace zandel
