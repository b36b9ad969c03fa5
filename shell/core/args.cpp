/*
 * Checks JSON argument values for type and range, reporting a mismatch as an empty result instead
 * of an exception.
 */
#include "args.h"

#include <cmath>

namespace zandel {

std::optional<std::int64_t> integerValue(const Json& value, std::int64_t min, std::int64_t max) {
    if (!value.is_number())
        return std::nullopt;
    const double n = value.get<double>();
    // Accepts 3.0 and refuses 3.5; NaN fails the first test and infinity the range. Checking the
    // range first keeps the cast below defined, provided the bounds stay within kMaxSafeInteger.
    if (std::trunc(n) != n || n < static_cast<double>(min) || n > static_cast<double>(max))
        return std::nullopt;
    return static_cast<std::int64_t>(n);
}

std::optional<std::int64_t> integerMember(const Json& args, std::string_view key, std::int64_t min,
                                          std::int64_t max) {
    const Json* value = findMember(args, key);
    return value ? integerValue(*value, min, max) : std::nullopt;
}

// Points into the JSON value without copying, so args must outlive the result.
const std::string* stringMember(const Json& args, std::string_view key) {
    const Json* value = findMember(args, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

} // namespace zandel
