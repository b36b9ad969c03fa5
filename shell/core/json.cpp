/*
 * Wraps nlohmann::json so that malformed text, a missing key or bytes that are not UTF-8 lead to
 * an ordinary return value instead of an exception.
 */
#include "json.h"

#include <cmath>

namespace zandel {

namespace {

constexpr int kMaxDepth = 64;

// Thrown from the parser's callback to stop at the first refused value.
struct Refused {};

} // namespace

std::optional<Json> parseJson(std::string_view text) {
    const Json::parser_callback_t refuseExtremes = [](int depth, Json::parse_event_t event,
                                                      Json& parsed) {
        // Throwing ends the parse at once; returning false would only discard this value and let
        // the parser carry on.
        if (depth > kMaxDepth)
            throw Refused{};
        if (event == Json::parse_event_t::value && parsed.is_number_float() &&
            !std::isfinite(parsed.get<double>()))
            throw Refused{};
        return true;
    };
    try {
        Json value = Json::parse(text, refuseExtremes, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (const Refused&) {
        return std::nullopt;
    }
}

std::string toJsonText(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json* findMember(const Json& value, std::string_view key) {
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    // The pointer refers into `value` and is good only while that object lives and the member
    // stays in it.
    return it == value.end() ? nullptr : &*it;
}

} // namespace zandel
