#pragma once
// Reads JSON from outside with a nesting limit, so a hostile body cannot make
// the parser or the value's destructor go arbitrarily deep.
#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace zandel::service {

// The deepest nesting of arrays and objects in a JSON text (strings skipped).
std::size_t jsonNestingDepth(std::string_view text);

// The value, or nullopt when the text is not JSON, not UTF-8 or nested deeper than maxDepth.
std::optional<nlohmann::json> readJson(std::string_view text, std::size_t maxDepth);

} // namespace zandel::service
