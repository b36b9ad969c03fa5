#pragma once
// Google sign-in: the authorization code from the page is exchanged at Google's
// token endpoint (with the client secret, which only the service holds) for an ID
// token naming the Google account.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zandel::service {

struct Config;

struct GoogleIdentity {
    std::string subject; // Google's stable account id ("sub")
    std::string email;   // lower case
    std::string name;
};

// Reads the ID token's claims. The token comes straight from Google's token
// endpoint over TLS, so its signature is not checked again; the audience, issuer,
// expiry and a verified email are.
std::optional<GoogleIdentity> identityFromIdToken(const std::string& idToken,
                                                  const std::string& clientId,
                                                  std::int64_t nowSeconds);

// The identity for an authorization code, or a text saying why not (for the log;
// it never contains the code or the secret).
std::variant<GoogleIdentity, std::string>
exchangeGoogleCode(const Config& config, const std::string& code, std::int64_t nowSeconds);

} // namespace zandel::service
