#pragma once
// Which client sent a request, for limits kept per client. Normally the peer of the
// connection; behind a reverse proxy that we were told to trust, the address that
// proxy (and any trusted proxies before it) saw, from X-Forwarded-For.
#include "http/request.h"

#include <string>
#include <vector>

namespace zandel::service {

// The peer address, or, when the peer is one of `trustedProxies`, the right-most
// X-Forwarded-For entry that is not a trusted proxy. Entries the client wrote
// itself sit further left and are never reached past an untrusted one. Addresses
// are compared in their canonical form (an IPv4-mapped IPv6 peer counts as IPv4).
std::string clientAddress(const Request& request, const std::vector<std::string>& trustedProxies);

} // namespace zandel::service
