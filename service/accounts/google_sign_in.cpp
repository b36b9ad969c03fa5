/*
 * Trades an authorization code for an ID token with a form POST and turns the token's claims into
 * a GoogleIdentity. exchangeGoogleCode stops at the first step that fails and returns a text for
 * it; identityFromIdToken decodes the middle part of the token and gives nothing as soon as one
 * check fails. The caller passes the time, so the expiry check reads no clock of its own.
 */
#include "accounts/google_sign_in.h"

#include "core/config.h"
#include "core/http_client.h"
#include "core/text.h"
#include "http/json_reader.h"

#include <sodium.h>

namespace zandel::service {

namespace {

std::optional<std::string> base64UrlDecode(const std::string& text) {
    // Four characters decode to at most three bytes, so a buffer as long as the text is enough; it
    // is cut to the real length afterwards.
    std::string bytes(text.size(), '\0');
    std::size_t length = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                          text.c_str(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

} // namespace

std::optional<GoogleIdentity> identityFromIdToken(const std::string& idToken,
                                                  const std::string& clientId,
                                                  std::int64_t nowSeconds) {
    const auto firstDot = idToken.find('.');
    // Without a first dot, npos + 1 wraps to 0 and this search is harmless; the check below then
    // refuses the token.
    const auto secondDot = idToken.find('.', firstDot + 1);
    if (firstDot == std::string::npos || secondDot == std::string::npos) {
        return std::nullopt;
    }
    std::string payloadText = idToken.substr(firstDot + 1, secondDot - firstDot - 1);
    // The decoder's variant takes no padding, so trailing "=" signs must go first.
    while (!payloadText.empty() && payloadText.back() == '=') {
        payloadText.pop_back();
    }
    auto payload = base64UrlDecode(payloadText);
    if (!payload) {
        return std::nullopt;
    }
    auto claims = readJson(*payload, 8);
    if (!claims || !claims->is_object()) {
        return std::nullopt;
    }
    // A claim that is missing or no string reads as empty. An empty issuer, subject or email is
    // refused below, while an empty name is let through.
    const auto text = [&](const char* name) {
        auto found = claims->find(name);
        return found != claims->end() && found->is_string() ? found->get<std::string>()
                                                            : std::string();
    };
    const std::string issuer = text("iss");
    if (issuer != "https://accounts.google.com" && issuer != "accounts.google.com") {
        return std::nullopt;
    }
    if (text("aud") != clientId) {
        return std::nullopt;
    }
    auto expiry = claims->find("exp");
    // A token whose expiry equals the current second already counts as expired.
    if (expiry == claims->end() || !expiry->is_number() ||
        expiry->get<std::int64_t>() <= nowSeconds) {
        return std::nullopt;
    }
    auto verified = claims->find("email_verified");
    // The claim is accepted as the boolean true or as the string "true"; anything else, or no
    // claim, means not verified.
    const bool emailVerified = verified != claims->end() &&
                               ((verified->is_boolean() && verified->get<bool>()) ||
                                (verified->is_string() && verified->get<std::string>() == "true"));
    GoogleIdentity identity{text("sub"), asciiLower(text("email")), text("name")};
    if (identity.subject.empty() || identity.email.empty() || !emailVerified) {
        return std::nullopt;
    }
    return identity;
}

std::variant<GoogleIdentity, std::string>
exchangeGoogleCode(const Config& config, const std::string& code, std::int64_t nowSeconds) {
    const HttpResult result = postForm(config.googleTokenUrl,
                                       {{"code", code},
                                        {"client_id", config.googleClientId},
                                        {"client_secret", config.googleClientSecret},
                                        {"redirect_uri", config.googleRedirectUri},
                                        {"grant_type", "authorization_code"}},
                                       20);
    // Status 0 stands for no HTTP answer at all, and only then is the error text used.
    if (result.status == 0) {
        return "Google's token endpoint could not be reached: " + result.error;
    }
    if (result.status < 200 || result.status > 299) {
        return "Google's token endpoint refused the code (status " + std::to_string(result.status) +
               ")";
    }
    auto answer = readJson(result.body, 8);
    if (!answer || !answer->is_object() || !answer->contains("id_token") ||
        !(*answer)["id_token"].is_string()) {
        return std::string("Google's token answer holds no ID token");
    }
    auto identity = identityFromIdToken((*answer)["id_token"].get<std::string>(),
                                        config.googleClientId, nowSeconds);
    // The empty result doesn't say which check failed, so the text names several possible causes.
    if (!identity) {
        return std::string("Google's ID token was not for this client, expired, or without a "
                           "verified email");
    }
    return *identity;
}

} // namespace zandel::service
