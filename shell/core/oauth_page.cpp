/*
 * Builds the page whose script reports the browser's address to the listener on the given port.
 */
#include "oauth_page.h"

namespace zandel {

std::string oauthReturnPage(std::string_view hostHeader, int port) {
    // "localhost:8080" yields "localhost"; no other header text enters the script.
    const std::string host = hostHeader.starts_with("localhost") ? "localhost" : "127.0.0.1";
    const std::string callback = "http://" + host + ":" + std::to_string(port) + "/cb";
    return "<html><head><script>fetch(\"" + callback +
           "\",{method:\"GET\",headers:{\"Full-Url\":window.location.href}});</script>"
           "</head><body>Please return to the app.</body></html>";
}

} // namespace zandel
