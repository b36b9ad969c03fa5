/*
 * Gives handlers decoded views of a received request, computed from the stored headers and body on
 * each call and not cached. Failures come back as nullopt.
 */
#include "http/request.h"

#include "core/text.h"
#include "http/json_reader.h"
#include "http/multipart.h"

namespace zandel::service {

// The view points into `headers`, so it must not outlive the request or a change to that list.
std::optional<std::string_view> Request::header(std::string_view lowerName) const {
    for (const auto& [name, value] : headers) {
        if (name == lowerName) {
            return std::string_view(value);
        }
    }
    return std::nullopt;
}

std::optional<std::string> Request::headerText(std::string_view lowerName) const {
    auto raw = header(lowerName);
    if (!raw) {
        return std::nullopt;
    }
    return latin1ToUtf8(trimSpaces(*raw));
}

std::optional<nlohmann::json> Request::json() const {
    return readJson(body, jsonDepthLimit);
}

std::optional<std::vector<FormPart>> Request::formParts() const {
    auto contentType = header("content-type");
    if (!contentType) {
        return std::nullopt;
    }
    // A different content type or an unusable boundary ends here, before the body is scanned.
    auto boundary = multipartBoundary(*contentType);
    if (!boundary) {
        return std::nullopt;
    }
    return parseMultipart(body, *boundary);
}

} // namespace zandel::service
