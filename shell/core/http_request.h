// Parses the head (request line and header fields) of an HTTP/1.x request.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandel {

struct HttpRequestHead {
    std::string method;
    std::string target;
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;

    // First field with this name (case-insensitive), or nullptr.
    const std::string* header(std::string_view name) const;
};

// `head` is everything before the blank line, lines ending in CRLF.
// nullopt for anything malformed (bad request line, field without a
// colon, obsolete line folding, control characters).
std::optional<HttpRequestHead> parseRequestHead(std::string_view head);

} // namespace zandel
