#include "http/json_reader.h"

#include "core/text.h"

#include <vector>

namespace zandel::service {

namespace {

// Small texts may hold values of any size; past this many, each value must take
// kBytesPerValue of the text on average.
constexpr std::size_t kFreeValues = 4096;
constexpr std::size_t kBytesPerValue = 16;

// Builds the value like nlohmann's own parser, but moves each string out of the
// parser's buffer instead of copying it: a note of many megabytes is then held
// once, not twice.
class MovingValueBuilder {
public:
    using json = nlohmann::json;

    bool null() { return place(json(nullptr)); }
    bool boolean(bool value) { return place(json(value)); }
    bool number_integer(json::number_integer_t value) { return place(json(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return place(json(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) {
        return place(json(value));
    }
    bool string(json::string_t& value) { return place(json(std::move(value))); }
    bool binary(json::binary_t& value) { return place(json(std::move(value))); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool key(json::string_t& name) {
        slot_ = &(*open_.back())[std::move(name)];
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

    json& value() { return root_; }

private:
    // Puts a value where the text has it; returns where it now lives.
    json* put(json&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }
    bool place(json&& value) {
        put(std::move(value));
        return true;
    }
    bool open(json&& container) {
        open_.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    json root_;
    std::vector<json*> open_; // containers not yet closed, innermost last
    json* slot_ = nullptr;    // the member of the innermost object named last
};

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
    MovingValueBuilder builder;
    if (!nlohmann::json::sax_parse(text, &builder)) {
        return std::nullopt;
    }
    return std::move(builder.value());
}

} // namespace zandel::service
