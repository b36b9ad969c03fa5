#pragma once
// Pieces the sign-up, login and profile handlers share: who the client is, the
// answers for a full hash pool and for a limit reached, and the limiters' keys.
#include "http/request.h"
#include "http/response.h"
#include "services.h"

#include <cstdint>
#include <string>

namespace zandel::service {

// The client's address for per-client limits (see http/client_address.h).
std::string clientOf(const Request& request, const Services& services);

// 503 when the password hashing queue is full.
Response hashingBusy();

// 429 with the message and a Retry-After header of the wait, rounded up to seconds.
Response tooManyAttempts(std::int64_t waitMillis, std::string_view message);

// Keys of the limiters. Each kind has its own prefix so keys never meet.
namespace limit_keys {
std::string login(const std::string& email, const std::string& client);
std::string passwordChange(const std::string& accountId);
std::string codeGuesses(const std::string& email);
std::string mailsTo(const std::string& email);
std::string mailsFrom(const std::string& client);
std::string probesFrom(const std::string& client);
} // namespace limit_keys

} // namespace zandel::service
