/*
 * Works out which address a request counts under. The peer's own address stands unless the peer is
 * a trusted proxy; then the forwarded entries are walked from the nearest hop outwards until one
 * is not trusted. With P and Q trusted, peer Q and the entries "A, B, P" give B, and A is never
 * looked at.
 */
#include "http/client_address.h"

#include "core/text.h"

#include <boost/asio/ip/address.hpp>

#include <algorithm>
#include <optional>

namespace zandel::service {

namespace {

// The canonical text of an IP address, or nullopt when the text is not one.
std::optional<std::string> canonicalAddress(std::string_view text) {
    boost::system::error_code error;
    auto address = boost::asio::ip::make_address(std::string(trimSpaces(text)), error);
    if (error) {
        return std::nullopt;
    }
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
    }
    return address.to_string();
}

// Expects the address in canonical form already. A configured proxy that does not parse gives
// nullopt, which equals no address.
bool isTrusted(const std::string& address, const std::vector<std::string>& trustedProxies) {
    return std::any_of(trustedProxies.begin(), trustedProxies.end(), [&](const std::string& proxy) {
        return canonicalAddress(proxy) == address;
    });
}

} // namespace

std::string clientAddress(const Request& request, const std::vector<std::string>& trustedProxies) {
    const std::string peer =
        canonicalAddress(request.remoteAddress).value_or(request.remoteAddress);
    if (trustedProxies.empty() || !isTrusted(peer, trustedProxies)) {
        return peer;
    }
    // Every X-Forwarded-For header in order, as one list, walked from the right.
    std::vector<std::string_view> entries;
    for (const auto& [name, value] : request.headers) {
        // An exact comparison, so header names must arrive in lower case.
        if (name != "x-forwarded-for") {
            continue;
        }
        std::string_view rest = value;
        while (true) {
            const std::size_t comma = rest.find(',');
            entries.push_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(comma + 1);
        }
    }
    // Stays at the last trusted address when the entries run out or one does not parse, and at the
    // peer when there are none.
    std::string client = peer;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        auto address = canonicalAddress(*it);
        if (!address) {
            break; // not an address: trust nothing written before it
        }
        client = *address;
        if (!isTrusted(client, trustedProxies)) {
            break;
        }
    }
    return client;
}

} // namespace zandel::service
