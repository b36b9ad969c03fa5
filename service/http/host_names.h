#pragma once
// The host names this service answers to. A page of another site that points a
// name of its own at 127.0.0.1 (DNS rebinding) sends that name in Host, so any
// request naming another host is refused before it reaches a route.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zandel::service {

struct Config;

class HostNames {
public:
    // Loopback with the bound port (127.0.0.1, localhost and [::1]), every name of
    // the public host setting and the host of the public URL setting.
    HostNames(const Config& config, std::uint16_t boundPort);

    // true when the Host header's value is one of the names (letter case ignored).
    bool accepts(std::string_view host) const;

private:
    std::vector<std::string> names_; // lower case
};

// The "host[:port]" part of an http(s) URL, "" when it has none.
std::string urlAuthority(std::string_view url);

} // namespace zandel::service
