#pragma once
// Small blocking HTTPS client (libcurl) for outgoing requests of the service.
#include <string>
#include <utility>
#include <vector>

namespace zandel::service {

struct HttpResult {
    long status = 0; // 0 when no answer arrived
    std::string body;
    std::string error; // libcurl's text when the request failed
};

// POST with an application/x-www-form-urlencoded body.
HttpResult postForm(const std::string& url,
                    const std::vector<std::pair<std::string, std::string>>& fields,
                    long timeoutSeconds);

} // namespace zandel::service
