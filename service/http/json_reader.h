#pragma once
// Reads JSON from outside with a nesting limit, so a hostile body cannot make
// the parser or the value's destructor go arbitrarily deep, and a limit on the
// number of values, so a body of many tiny values cannot parse into a value many
// times its own size.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace zandel::service {

// What a JSON text would cost to parse, counted without parsing it (strings skipped).
struct JsonShape {
    std::size_t depth = 0;  // deepest nesting of arrays and objects
    std::size_t values = 0; // at least the values it holds (1 + containers + commas)
};
JsonShape jsonShape(std::string_view text);

// The deepest nesting of arrays and objects in a JSON text (strings skipped).
std::size_t jsonNestingDepth(std::string_view text);

// The most values a text of this size may hold: each parsed value takes several
// times the bytes of a short one in the text, so tiny values are limited to keep
// a parsed body within a few times its size.
std::size_t jsonValueLimit(std::size_t textBytes);

// The value, or nullopt when the text is not JSON, not UTF-8, nested deeper than
// maxDepth or holds more values than jsonValueLimit allows.
std::optional<nlohmann::json> readJson(std::string_view text, std::size_t maxDepth);

} // namespace zandel::service
