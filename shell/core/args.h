// Checks for command argument values.
#pragma once

#include "json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zandel {

// Largest whole number a page can send exactly as a JSON number.
constexpr std::int64_t kMaxSafeInteger = 9007199254740991;

// The value as a whole number within [min, max], or nullopt.
std::optional<std::int64_t> integerValue(const Json& value, std::int64_t min, std::int64_t max);

// The member as a whole number within [min, max], or nullopt.
std::optional<std::int64_t> integerMember(const Json& args, std::string_view key, std::int64_t min,
                                          std::int64_t max);

// The member as a string, or nullptr.
const std::string* stringMember(const Json& args, std::string_view key);

} // namespace zandel
