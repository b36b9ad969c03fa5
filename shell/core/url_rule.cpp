#include "url_rule.h"

#include <array>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <string>

namespace zandel {

namespace {

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return true;
    }
    return false;
}

} // namespace

bool isOpenableUrl(std::string_view url) {
    constexpr std::array<std::string_view, 4> prefixes = {"http://", "https://", "mailto:", "tel:"};
    for (const auto prefix : prefixes) {
        if (url.starts_with(prefix) && url.size() > prefix.size() && isWordChar(url[prefix.size()]))
            return true;
    }
    return false;
}

std::optional<std::string> openableUrl(std::string_view url) {
    if (!isOpenableUrl(url) || hasControlCharacter(url))
        return std::nullopt;
    // A URI is ASCII only, so spaces and every non-ASCII character (the
    // Unicode format controls among them) fail to parse here.
    const auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        return std::nullopt;
    // After an authority the path is empty or begins with "/" (Boost.URL 1.81
    // lets "host:port/" through as an empty port and a path "port/").
    if (parsed->has_authority() && !parsed->encoded_path().empty() &&
        !parsed->encoded_path().starts_with('/'))
        return std::nullopt;
    // The grammar takes any run of digits as a port; a real one fits 16 bits.
    if (parsed->has_port() && (parsed->port().size() > 5 || std::stoul(parsed->port()) > 65535))
        return std::nullopt;
    boost::urls::url normalized(*parsed);
    normalized.normalize();
    return std::string(normalized.buffer());
}

} // namespace zandel
