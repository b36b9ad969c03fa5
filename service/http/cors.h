#pragma once
// Cross-origin rules: only the app's own origin and the dev server may call the
// service from a page.
#include <string>
#include <string_view>

namespace zandel::service {

// true for "http://zandel.localhost" and "http://localhost:3000".
bool isAllowedOrigin(std::string_view origin);

// The methods and request headers the pages send, for preflight answers.
extern const char* const kAllowedMethods;
extern const char* const kAllowedRequestHeaders;
// The response headers pages may read (the chat's framing mark).
extern const char* const kExposedResponseHeaders;

// true when every header named in an Access-Control-Request-Headers value is one
// the pages send.
bool requestHeadersAllowed(std::string_view requested);

} // namespace zandel::service
