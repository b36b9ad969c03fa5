/*
 * Cuts a request head at each CRLF, reads the first line as the request line and the others as
 * header fields, and gives up at the first line that breaks a rule. Parsing works on views of the
 * caller's text, but what is kept is copied into strings, so the result may outlive the input.
 * Repeated fields stay in their order of arrival.
 */
#include "http_request.h"

#include <cctype>
#include <cstring>

namespace zandel {

namespace {

bool isTokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("!#$%&'*+-.^_`|~", c);
}

bool isToken(std::string_view s) {
    if (s.empty())
        return false;
    for (const char c : s) {
        // NUL is tested first because std::strchr also finds the terminator of its string and
        // would accept it as a token character.
        if (c == '\0' || !isTokenChar(c))
            return false;
    }
    return true;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

bool parseRequestLine(std::string_view line, HttpRequestHead& out) {
    const auto sp1 = line.find(' ');
    if (sp1 == std::string_view::npos)
        return false;
    const auto sp2 = line.find(' ', sp1 + 1);
    // Exactly two spaces are allowed: in "GET /a HTTP/1.1" they sit at 3 and 6, which leaves "/a"
    // as the target.
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
        return false;
    const auto method = line.substr(0, sp1);
    const auto target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const auto version = line.substr(sp2 + 1);
    if (!isToken(method) || target.empty() || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return false;
    for (const char c : target) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return false;
    }
    out.method = method;
    out.target = target;
    out.version = version;
    return true;
}

} // namespace

const std::string* HttpRequestHead::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name))
            return &value;
    }
    return nullptr;
}

std::optional<HttpRequestHead> parseRequestHead(std::string_view head) {
    HttpRequestHead request;
    bool first = true;
    while (!head.empty()) {
        const auto end = head.find("\r\n");
        const auto line = head.substr(0, end);
        // The last line may lack its CRLF: find() then gives npos, the line takes the rest, and
        // the loop ends.
        head = end == std::string_view::npos ? std::string_view() : head.substr(end + 2);
        if (line.find('\r') != std::string_view::npos || line.find('\n') != std::string_view::npos)
            return std::nullopt;
        if (first) {
            if (!parseRequestLine(line, request))
                return std::nullopt;
            first = false;
            continue;
        }
        const auto colon = line.find(':');
        // The token check also refuses a space before the colon and a folded line, since its name
        // would start with a blank.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return std::nullopt;
        const auto value = trim(line.substr(colon + 1));
        for (const char c : value) {
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return std::nullopt;
        }
        request.headers.emplace_back(line.substr(0, colon), value);
    }
    // An empty head never enters the loop and so has no request line.
    if (first)
        return std::nullopt;
    return request;
}

} // namespace zandel
