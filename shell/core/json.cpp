#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace zandel {

namespace {

constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<Json> parseDocument() {
        auto value = parseValue(0);
        skipSpace();
        if (!value || pos_ != text_.size())
            return std::nullopt;
        return value;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;

    void skipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    bool consume(std::string_view word) {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    std::optional<Json> parseValue(int depth) {
        if (depth > kMaxDepth)
            return std::nullopt;
        skipSpace();
        if (pos_ >= text_.size())
            return std::nullopt;
        switch (text_[pos_]) {
        case 'n':
            return consume("null") ? std::optional<Json>(Json()) : std::nullopt;
        case 't':
            return consume("true") ? std::optional<Json>(Json(true)) : std::nullopt;
        case 'f':
            return consume("false") ? std::optional<Json>(Json(false)) : std::nullopt;
        case '"': {
            auto s = parseString();
            return s ? std::optional<Json>(Json(std::move(*s))) : std::nullopt;
        }
        case '[':
            return parseArray(depth);
        case '{':
            return parseObject(depth);
        default:
            return parseNumber();
        }
    }

    std::optional<Json> parseNumber() {
        const std::size_t start = pos_;
        auto digits = [&] {
            const std::size_t from = pos_;
            while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
                ++pos_;
            return pos_ - from;
        };
        if (pos_ < text_.size() && text_[pos_] == '-')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '0')
            ++pos_;
        else if (digits() == 0)
            return std::nullopt;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (digits() == 0)
                return std::nullopt;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            if (digits() == 0)
                return std::nullopt;
        }
        double value = 0;
        auto [end, ec] = std::from_chars(text_.data() + start, text_.data() + pos_, value);
        if (ec != std::errc() || end != text_.data() + pos_ || !std::isfinite(value))
            return std::nullopt;
        return Json(value);
    }

    std::optional<unsigned> parseHex4() {
        if (pos_ + 4 > text_.size())
            return std::nullopt;
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
        if (ec != std::errc() || end != text_.data() + pos_ + 4)
            return std::nullopt;
        pos_ += 4;
        return value;
    }

    static void appendUtf8(std::string& out, unsigned cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    std::optional<std::string> parseString() {
        ++pos_; // opening quote
        std::string out;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == '"')
                return out;
            if (static_cast<unsigned char>(c) < 0x20)
                return std::nullopt;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size())
                return std::nullopt;
            const char e = text_[pos_++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto cp = parseHex4();
                if (!cp)
                    return std::nullopt;
                if (*cp >= 0xD800 && *cp < 0xDC00) {
                    if (!consume("\\u"))
                        return std::nullopt;
                    auto low = parseHex4();
                    if (!low || *low < 0xDC00 || *low >= 0xE000)
                        return std::nullopt;
                    *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
                } else if (*cp >= 0xDC00 && *cp < 0xE000) {
                    return std::nullopt;
                }
                appendUtf8(out, *cp);
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<Json> parseArray(int depth) {
        ++pos_;
        Json::Array items;
        skipSpace();
        if (consume("]"))
            return std::optional<Json>(std::in_place, std::move(items));
        while (true) {
            auto item = parseValue(depth + 1);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
            skipSpace();
            if (consume("]"))
                return std::optional<Json>(std::in_place, std::move(items));
            if (!consume(","))
                return std::nullopt;
        }
    }

    std::optional<Json> parseObject(int depth) {
        ++pos_;
        Json::Object members;
        skipSpace();
        if (consume("}"))
            return std::optional<Json>(std::in_place, std::move(members));
        while (true) {
            skipSpace();
            if (pos_ >= text_.size() || text_[pos_] != '"')
                return std::nullopt;
            auto key = parseString();
            if (!key)
                return std::nullopt;
            skipSpace();
            if (!consume(":"))
                return std::nullopt;
            auto value = parseValue(depth + 1);
            if (!value)
                return std::nullopt;
            members.insert_or_assign(std::move(*key), std::move(*value));
            skipSpace();
            if (consume("}"))
                return std::optional<Json>(std::in_place, std::move(members));
            if (!consume(","))
                return std::nullopt;
        }
    }
};

void dumpTo(std::string& out, const Json& value) {
    if (value.isNull()) {
        out += "null";
    } else if (value.isBool()) {
        out += value.asBool() ? "true" : "false";
    } else if (value.isNumber()) {
        char buffer[32];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.asNumber());
        out.append(buffer, ec == std::errc() ? end : buffer);
    } else if (value.isString()) {
        appendJsonString(out, value.asString());
    } else if (value.isArray()) {
        out += '[';
        bool first = true;
        for (const auto& item : value.asArray()) {
            if (!first)
                out += ',';
            first = false;
            dumpTo(out, item);
        }
        out += ']';
    } else {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : value.asObject()) {
            if (!first)
                out += ',';
            first = false;
            appendJsonString(out, key);
            out += ':';
            dumpTo(out, item);
        }
        out += '}';
    }
}

} // namespace

const Json* Json::find(std::string_view key) const {
    if (!isObject())
        return nullptr;
    const auto& members = asObject();
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

std::string Json::dump() const {
    std::string out;
    dumpTo(out, *this);
    return out;
}

std::optional<Json> Json::parse(std::string_view text) {
    return Parser(text).parseDocument();
}

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace zandel
