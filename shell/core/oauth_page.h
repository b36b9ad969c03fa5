// The page the loopback listener shows in the system browser.
#pragma once

#include <string>
#include <string_view>

namespace zandel {

// HTML that sends the browser's full address (fragment included) back to
// the listener as header `Full-Url` of a request to /cb. The listener is
// addressed as localhost when the browser's Host header began with
// "localhost", else as 127.0.0.1, so the request stays same-origin.
std::string oauthReturnPage(std::string_view hostHeader, int port);

} // namespace zandel
