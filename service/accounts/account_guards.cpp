/*
 * Gives the account handlers one common way to name a client, refuse a request and build limiter
 * keys, so that handlers using the same limit count under the same key.
 */
#include "accounts/account_guards.h"

#include "http/client_address.h"

namespace zandel::service {

std::string clientOf(const Request& request, const Services& services) {
    return clientAddress(request, services.config.trustedProxies);
}

Response hashingBusy() {
    return refusal(503, "The service is busy. Try again in a moment.");
}

Response tooManyAttempts(std::int64_t waitMillis, std::string_view message) {
    Response response = refusal(429, message);
    // Adding 999 before the division rounds up: 1500 ms gives 2 and 2000 ms also gives 2. A wait
    // of 0 becomes 1, so the header never invites an immediate retry.
    const std::int64_t seconds = std::max<std::int64_t>(1, (waitMillis + 999) / 1000);
    response.headers.emplace_back("Retry-After", std::to_string(seconds));
    return response;
}

namespace limit_keys {
// A newline never occurs in a header value, so it separates the parts safely.
std::string login(const std::string& email, const std::string& client) {
    // Holds both email and client, so attempts from one client don't use up another client's limit
    // for that email.
    return "login\n" + email + "\n" + client;
}
std::string passwordChange(const std::string& accountId) {
    return "password\n" + accountId;
}
std::string codeGuesses(const std::string& email) {
    return "code\n" + email;
}
std::string mailsTo(const std::string& email) {
    return "mail-to\n" + email;
}
std::string mailsFrom(const std::string& client) {
    return "mail-from\n" + client;
}
std::string probesFrom(const std::string& client) {
    return "probe\n" + client;
}
} // namespace limit_keys

} // namespace zandel::service
