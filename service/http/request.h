#pragma once
// One received HTTP request, independent of the server library.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandel::service {

struct FormPart;

class Request {
public:
    std::string method;   // "GET", "POST", …
    std::string path;     // target without the query
    std::string pathRest; // for prefix routes: what follows the prefix
    std::string body;
    std::string remoteAddress;
    // Header names in lower case with their raw (ISO-8859-1) values, in arrival order.
    std::vector<std::pair<std::string, std::string>> headers;
    std::size_t jsonDepthLimit = 64;

    // The raw bytes of the first header with this (lower-case) name.
    std::optional<std::string_view> header(std::string_view lowerName) const;

    // The header's text as UTF-8 (header bytes are ISO-8859-1), trimmed of spaces.
    std::optional<std::string> headerText(std::string_view lowerName) const;

    // The body as a JSON value when it is JSON within the depth limit.
    std::optional<nlohmann::json> json() const;

    // The parts of a multipart/form-data body; nullopt when the body is not one.
    std::optional<std::vector<FormPart>> formParts() const;
};

} // namespace zandel::service
