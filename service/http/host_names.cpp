/*
 * Collects the accepted host names once, at construction, and then compares each Host value with
 * that list. Names match whole, port included, so a public host on an unusual port must be
 * configured with it.
 */
#include "http/host_names.h"

#include "core/config.h"
#include "core/text.h"

namespace zandel::service {

std::string urlAuthority(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return "";
    }
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    return asciiLower(rest);
}

HostNames::HostNames(const Config& config, std::uint16_t boundPort) {
    const std::string port = std::to_string(static_cast<unsigned>(boundPort));
    for (const char* loopback : {"127.0.0.1", "localhost", "[::1]"}) {
        names_.push_back(std::string(loopback) + ":" + port);
        if (boundPort == 80) {
            names_.emplace_back(loopback); // a browser leaves out the default port
        }
    }
    for (const std::string& name : config.publicHosts) {
        names_.push_back(asciiLower(name));
    }
    const std::string publicHost = urlAuthority(config.publicBaseUrl);
    // Without this test, a public URL that has no authority would add an empty name, and an empty
    // Host would match it.
    if (!publicHost.empty()) {
        names_.push_back(publicHost);
    }
}

bool HostNames::accepts(std::string_view host) const {
    const std::string wanted = asciiLower(trimSpaces(host));
    for (const std::string& name : names_) {
        if (name == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace zandel::service
