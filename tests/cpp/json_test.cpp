/*
 * Checks the JSON layer by turning text into values and back, then by feeding it documents that
 * must be refused. Parsing reports failure as an empty result, and member lookup reports it as a
 * null pointer.
 */
#include "json.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

TEST(Json, ParsesAndWritesRoundTrip) {
    const char* cases[] = {
        "null",
        "true",
        "false",
        "0",
        "-1.5",
        "1e+21",
        "\"\"",
        "\"a\\\"b\\\\c\\n\"",
        "[]",
        "{}",
        R"({"a":[1,2,{"b":null}],"c":"d"})",
    };
    for (const char* text : cases) {
        const auto value = parseJson(text);
        ASSERT_TRUE(value.has_value()) << text;
        // The text must match exactly, so each case is already in the form the writer produces: no
        // blanks, and "1e+21" with its plus sign.
        EXPECT_EQ(toJsonText(*value), text);
    }
}

TEST(Json, DecodesEscapesAndWritesBrokenUtf8Safely) {
    EXPECT_EQ(parseJson(R"("\u00e9\ud83d\ude00\/\t")")->get<std::string>(),
              "\xc3\xa9\xf0\x9f\x98\x80/\t");
    EXPECT_EQ(toJsonText(Json(std::string("\x01<"))), "\"\\u0001<\"");
    // Not UTF-8 (a lone continuation byte): replaced, never an exception.
    EXPECT_EQ(toJsonText(Json(std::string("a\x80z"))), "\"a\xef\xbf\xbdz\"");
    EXPECT_EQ(findMember(*parseJson(" { \"k\" : [ 1 , 2 ] } "), "k")->size(), 2u);
}

TEST(Json, RefusesInvalidDocuments) {
    // Nesting is limited: 100 levels are refused, while the 64 at the end of this test must still
    // parse.
    std::string deep(100, '[');
    deep += std::string(100, ']');
    const std::string cases[] = {
        "",      "nul",     "01",          "1.",          "-",     ".5",      "1e",
        "\"abc", "\"\\x\"", "\"\\ud800\"", "\"\\udc00\"", "[1,]",  "{\"a\"}", "{a:1}",
        "[1 2]", "{} x",    "\"\x01\"",    "NaN",         "1e999", deep,
    };
    for (const auto& text : cases)
        EXPECT_FALSE(parseJson(text).has_value()) << text;
    std::string allowed(64, '[');
    allowed += std::string(64, ']');
    EXPECT_TRUE(parseJson(allowed).has_value());
}

TEST(Json, FindMemberOnlyOnObjects) {
    const auto value = parseJson(R"({"a":1})");
    EXPECT_EQ(findMember(*value, "a")->get<int>(), 1);
    EXPECT_EQ(findMember(*value, "b"), nullptr);
    EXPECT_EQ(findMember(Json(3), "a"), nullptr);
}

} // namespace
} // namespace zandel
