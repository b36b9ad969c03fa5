#pragma once
// A reader for multipart/form-data bodies (RFC 7578).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandel::service {

struct FormPart {
    std::string name;        // the form field name
    std::string fileName;    // empty for plain fields
    std::string contentType; // empty when the part has none
    std::string data;        // the raw bytes
};

// The boundary of a "multipart/form-data; boundary=…" content type.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts, or nullopt when the body does not follow the format.
std::optional<std::vector<FormPart>> parseMultipart(std::string_view body,
                                                    std::string_view boundary);

// The first part with this field name.
const FormPart* findPart(const std::vector<FormPart>& parts, std::string_view name);

} // namespace zandel::service
