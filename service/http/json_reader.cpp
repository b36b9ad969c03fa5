#include "http/json_reader.h"

#include "core/text.h"

namespace zandel::service {

namespace {

// Small texts may hold values of any size; past this many, each value must take
// kBytesPerValue of the text on average.
constexpr std::size_t kFreeValues = 4096;
constexpr std::size_t kBytesPerValue = 16;

} // namespace

JsonShape jsonShape(std::string_view text) {
    JsonShape shape;
    shape.values = 1;
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            ++depth;
            ++shape.values;
            if (depth > shape.depth) {
                shape.depth = depth;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',') {
            ++shape.values;
        }
    }
    return shape;
}

std::size_t jsonNestingDepth(std::string_view text) {
    return jsonShape(text).depth;
}

std::size_t jsonValueLimit(std::size_t textBytes) {
    return kFreeValues + textBytes / kBytesPerValue;
}

std::optional<nlohmann::json> readJson(std::string_view text, std::size_t maxDepth) {
    const JsonShape shape = jsonShape(text);
    if (shape.depth > maxDepth || shape.values > jsonValueLimit(text.size()) ||
        !isValidUtf8(text)) {
        return std::nullopt;
    }
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

} // namespace zandel::service
