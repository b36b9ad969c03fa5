#include "json.h"

#include <gtest/gtest.h>

namespace zandel {
namespace {

TEST(Json, ParsesAndDumpsRoundTrip) {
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
        const auto value = Json::parse(text);
        ASSERT_TRUE(value.has_value()) << text;
        EXPECT_EQ(value->dump(), text);
    }
}

TEST(Json, DecodesEscapes) {
    EXPECT_EQ(Json::parse(R"("\u00e9\ud83d\ude00\/\t")")->asString(),
              "\xc3\xa9\xf0\x9f\x98\x80/\t");
    EXPECT_EQ(Json(std::string("\x01<")).dump(), "\"\\u0001<\"");
    EXPECT_EQ(Json::parse(" { \"k\" : [ 1 , 2 ] } ")->find("k")->asArray().size(), 2u);
}

TEST(Json, RefusesInvalidDocuments) {
    std::string deep(100, '[');
    deep += std::string(100, ']');
    const std::string cases[] = {
        "",      "nul",     "01",          "1.",          "-",     ".5",      "1e",
        "\"abc", "\"\\x\"", "\"\\ud800\"", "\"\\udc00\"", "[1,]",  "{\"a\"}", "{a:1}",
        "[1 2]", "{} x",    "\"\x01\"",    "NaN",         "1e999", deep,
    };
    for (const auto& text : cases)
        EXPECT_FALSE(Json::parse(text).has_value()) << text;
}

TEST(Json, FindOnlyOnObjects) {
    const auto value = Json::parse(R"({"a":1})");
    EXPECT_EQ(value->find("a")->asNumber(), 1);
    EXPECT_EQ(value->find("b"), nullptr);
    EXPECT_EQ(Json(3).find("a"), nullptr);
}

} // namespace
} // namespace zandel
