// JSON values for bridge messages, command arguments and event payloads:
// nlohmann::json, with the few helpers the host needs.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zandel {

using Json = nlohmann::json;

// Strict RFC 8259 parsing: nullopt for anything malformed, for numbers
// that do not fit a double and for nesting deeper than 64 levels.
std::optional<Json> parseJson(std::string_view text);

// JSON text of `value`; bytes that are not UTF-8 become U+FFFD instead of
// failing.
std::string toJsonText(const Json& value);

// Member `key` of an object, or nullptr when `value` is not an object or
// lacks the key.
const Json* findMember(const Json& value, std::string_view key);

} // namespace zandel
