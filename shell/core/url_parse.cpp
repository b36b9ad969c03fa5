#include "url_parse.h"

#include <cctype>

namespace zandel {

namespace {

UrlParseResult fail(std::string message) {
    return {std::nullopt, std::move(message)};
}

bool isSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

} // namespace

UrlParseResult parseUrl(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
            return fail("invalid character in URL");
    }
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return fail("relative URL without a base");
    if (!std::isalpha(static_cast<unsigned char>(text[0])))
        return fail("invalid scheme");
    for (const char c : text.substr(0, colon)) {
        if (!isSchemeChar(c))
            return fail("invalid scheme");
    }
    if (text.substr(colon, 3) != "://")
        return fail("expected \"://\" after the scheme");

    ParsedUrl url;
    for (const char c : text.substr(0, colon))
        url.scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    const auto afterScheme = text.substr(colon + 3);
    const auto authorityEnd = afterScheme.find_first_of("/?#");
    auto authority = afterScheme.substr(0, authorityEnd);
    url.rest = authorityEnd == std::string_view::npos ? "" : afterScheme.substr(authorityEnd);

    if (const auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return fail("invalid IPv6 address");
        host = authority.substr(0, close + 1);
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':')
                return fail("invalid IPv6 address");
            port = after.substr(1);
        }
    } else if (const auto c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty())
        return fail("empty host");
    for (const char c : host) {
        if (c == '<' || c == '>' || c == '"' || c == '\\' || c == '^' || c == '|' || c == '%')
            return fail("invalid domain character");
    }
    url.host = std::string(host);

    if (authority.size() != host.size()) {
        if (!port.empty()) {
            if (port.size() > 5)
                return fail("invalid port number");
            int value = 0;
            for (const char c : port) {
                if (!std::isdigit(static_cast<unsigned char>(c)))
                    return fail("invalid port number");
                value = value * 10 + (c - '0');
            }
            if (value > 65535)
                return fail("invalid port number");
            url.port = value;
        }
    }
    return {std::move(url), ""};
}

} // namespace zandel
