/*
 * Splits an absolute URL into parts that own their text. Boost.URL applies the general grammar
 * first, then further checks refuse addresses without an authority, a host or a valid port.
 */
#include "url_parse.h"

#include <boost/url/parse.hpp>

namespace zandel {

Result<ParsedUrl> parseUrl(std::string_view text) {
    const auto parsed = boost::urls::parse_uri(text);
    if (!parsed)
        return fail("invalid URL: " + parsed.error().message());
    const boost::urls::url_view& url = *parsed;
    if (!url.has_authority())
        return fail("invalid URL: expected \"://\" after the scheme");
    if (url.encoded_host().empty())
        return fail("invalid URL: empty host");
    // After an authority the path is empty or begins with "/"; Boost.URL
    // 1.81 lets "host:port/" through as an empty port and a path "port/".
    if (!url.encoded_path().empty() && !url.encoded_path().starts_with('/'))
        return fail("invalid URL: invalid port number");
    ParsedUrl out;
    for (const char c : url.scheme())
        out.scheme += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    out.host = std::string(url.encoded_host());
    if (url.has_port() && !url.port().empty()) {
        // The length test comes first so that std::stoi cannot overflow. "65536" fails by value,
        // "000080" by length, and a bare "host:" leaves the port unset.
        if (url.port().size() > 5 || std::stoi(std::string(url.port())) > 65535)
            return fail("invalid URL: invalid port number");
        out.port = static_cast<int>(url.port_number());
    }
    const std::string_view whole = url.buffer();
    const auto authorityEnd = whole.find_first_of("/?#", whole.find("//") + 2);
    out.rest =
        authorityEnd == std::string_view::npos ? "" : std::string(whole.substr(authorityEnd));
    return out;
}

} // namespace zandel
