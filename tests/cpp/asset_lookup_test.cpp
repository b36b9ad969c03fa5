/*
 * Checks how a request path becomes an asset key, how the store returns an entry's bytes, and
 * which content type a key gets. Most cases read one shared store of small pages. The path table
 * runs as a parameterized test, while decoding and content types loop over local tables and name
 * the failing input in the message.
 */
#include "asset_lookup.h"
#include "content_type.h"
#include "test_store.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

// Built on first use and shared by the tests that call it, so they must treat it as read-only. The
// keys are decoded names: the space, the percent sign and the UTF-8 bytes stand as they are, and
// only the request paths carry escapes.
const test::TestStore& pages() {
    static const test::TestStore store({
        {"/index.html", "<p>root</p>"},
        {"/login.html", "<p>login</p>"},
        {"/404.html", "<p>404</p>"},
        {"/_not-found.html", "<p>This page could not be found.</p>"},
        {"/favicon.ico", "ico"},
        {"/docs/index.html", "<p>docs</p>"},
        {"/a b.html", "<p>space</p>"},
        {"/100%.txt", "percent"},
        {"/caf\xc3\xa9.html", "<p>accent</p>"},
        {"/assets/app-abc.js", "console.log(1)"},
    });
    return store;
}

// A request path and the key it must resolve to.
struct LookupCase {
    const char* path;
    const char* key;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter,
// so it must stay in the namespace of LookupCase.
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << "'" << c.path << "'";
}

class AssetLookup : public testing::TestWithParam<LookupCase> {};

// The ASSERT comes first because the next check dereferences the key.
TEST_P(AssetLookup, ResolvesPathToKey) {
    const auto& c = GetParam();
    const auto key = resolveAssetKey(pages().store(), c.path);
    ASSERT_TRUE(key.has_value()) << c.path;
    EXPECT_EQ(*key, c.key) << "path " << c.path;
}

// Each row is one test. "/a%20b" decodes to "/a b" and finds "/a b.html". "/login//" loses one
// slash, and the remaining "/login/" is no key, so it gets the root page. "/%2Flogin" decodes to
// "//login", which matches no page either.
INSTANTIATE_TEST_SUITE_P(
    Table, AssetLookup,
    testing::Values(
        // Root and its spellings.
        LookupCase{"/", "/index.html"}, LookupCase{"", "/index.html"},
        LookupCase{"//", "/index.html"},
        // Pages by route, with and without trailing slash or extension.
        LookupCase{"/login", "/login.html"}, LookupCase{"/login/", "/login.html"},
        LookupCase{"/login.html", "/login.html"}, LookupCase{"/404", "/404.html"},
        LookupCase{"/_not-found", "/_not-found.html"}, LookupCase{"/docs", "/docs/index.html"},
        LookupCase{"/docs/", "/docs/index.html"},
        // Only one trailing slash is dropped.
        LookupCase{"/login//", "/index.html"},
        // Plain files.
        LookupCase{"/favicon.ico", "/favicon.ico"},
        LookupCase{"/assets/app-abc.js", "/assets/app-abc.js"},
        // Unknown routes fall back to the root page, not the not-found page.
        LookupCase{"/unknown/deep", "/index.html"}, LookupCase{"/unknown", "/index.html"},
        // Percent-encoded names.
        LookupCase{"/a%20b", "/a b.html"}, LookupCase{"/a%20b.html", "/a b.html"},
        LookupCase{"/caf%C3%A9", "/caf\xc3\xa9.html"}, LookupCase{"/100%25.txt", "/100%.txt"},
        LookupCase{"/%6c%6F%67%69%6e", "/login.html"},
        // Malformed escapes stay literal text: they find the file named so,
        // or fall back to the root page.
        LookupCase{"/100%.txt", "/100%.txt"}, LookupCase{"/%zz", "/index.html"},
        LookupCase{"/%", "/index.html"}, LookupCase{"/%4", "/index.html"},
        LookupCase{"/login%", "/index.html"},
        // Dot segments are just names in the table: nothing outside it is reachable.
        LookupCase{"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
        LookupCase{"/../404.html", "/index.html"}, LookupCase{"/%2Flogin", "/index.html"},
        LookupCase{"/%00", "/index.html"}));

// The fallback is itself a lookup of "/index.html". Without that key a direct match such as
// "/login" still works, but the root and unknown paths give no key at all.
TEST(AssetLookupWithoutRoot, NothingFoundWhenIndexIsMissing) {
    const test::TestStore store(std::vector<pack::SourceFile>{{"/login.html", "x"}});
    EXPECT_EQ(resolveAssetKey(store.store(), "/login"), "/login.html");
    EXPECT_FALSE(resolveAssetKey(store.store(), "/").has_value());
    EXPECT_FALSE(resolveAssetKey(store.store(), "/elsewhere").has_value());
}

// In "%%41" the first percent sign is not followed by two hex digits, so it stays, and "%41" after
// it becomes "A". A plus sign is not turned into a space. The "%00" result is built with a length,
// because a plain literal would end at the NUL and compare as empty.
TEST(PercentDecode, DecodesValidAndKeepsMalformedEscapes) {
    const std::pair<const char*, std::string> cases[] = {
        {"abc", "abc"},
        {"%41%42", "AB"},
        {"%2f", "/"},
        {"%zz", "%zz"},
        {"%", "%"},
        {"%4", "%4"},
        {"%%41", "%A"},
        {"a%4g", "a%4g"},
        {"%00", std::string(1, '\0')},
        {"+", "+"},
        {"%e2%82%ac", "\xe2\x82\xac"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(percentDecode(in), out) << in;
}

// The plain text must come back whole, and a lookup needs the exact key, leading slash included.
TEST(AssetStoreRead, DecompressesEveryEntryInFull) {
    const auto& store = pages().store();
    const auto* entry = store.find("/_not-found.html");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(store.read(*entry), "<p>This page could not be found.</p>");
    EXPECT_EQ(store.find("/nope.html"), nullptr);
    EXPECT_EQ(store.find("index.html"), nullptr) << "keys begin with /";
}

TEST(AssetStoreRead, RefusesEntriesOutsideTheBlob) {
    const auto& store = pages().store();
    // The fields are key, offset, stored size and plain size. The first entry starts one byte past
    // the end of the blob, and the second is one byte longer than the whole blob.
    const AssetEntry past{"/x", store.blobSize() + 1, 1, 1};
    const AssetEntry tooLong{"/x", 0, store.blobSize() + 1, 1};
    // Points at the real stream of "/index.html" but claims 3 plain bytes where the page has 11,
    // so the mismatch has to be refused after the range fits.
    const AssetEntry wrongPlainSize{"/x", store.find("/index.html")->offset,
                                    store.find("/index.html")->size, 3};
    EXPECT_FALSE(store.read(past).has_value());
    EXPECT_FALSE(store.read(tooLong).has_value());
    EXPECT_FALSE(store.read(wrongPlainSize).has_value());
}

// The extension is matched without regard to case, as "/a/b.JS" shows, and the last one counts, so
// "/a.js.map" is JSON. A dot in a directory name, as in "/dir.d/noext", is not an extension; such
// names and unknown extensions get the generic binary type.
TEST(ContentType, ByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/a/b.JS", "text/javascript; charset=utf-8"},
        {"/m.mjs", "text/javascript; charset=utf-8"},
        {"/s.css", "text/css; charset=utf-8"},
        {"/f.woff2", "font/woff2"},
        {"/f.woff", "font/woff"},
        {"/f.ttf", "font/ttf"},
        {"/f.otf", "font/otf"},
        {"/i.svg", "image/svg+xml; charset=utf-8"},
        {"/favicon.ico", "image/x-icon"},
        {"/p.png", "image/png"},
        {"/p.jpg", "image/jpeg"},
        {"/d.json", "application/json; charset=utf-8"},
        {"/robots.txt", "text/plain; charset=utf-8"},
        {"/w.wasm", "application/wasm"},
        {"/a.js.map", "application/json; charset=utf-8"},
        {"/noext", "application/octet-stream"},
        {"/dir.d/noext", "application/octet-stream"},
        {"/x.bin", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(contentTypeFor(path), type) << path;
}

} // namespace
} // namespace zandel
