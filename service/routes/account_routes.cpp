// Sign-up with an emailed code, login by email and password, login by account
// identifier, Google sign-in, and the warm-up request.
#include "accounts/google_sign_in.h"
#include "core/log.h"
#include "core/secrets.h"
#include "core/text.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

namespace zandel::service {

namespace {

constexpr std::int64_t kCodeLifetimeMillis = 15LL * 60 * 1000;
constexpr int kCodeTries = 5;
constexpr std::size_t kMinimumPasswordLength = 8;
constexpr std::size_t kMaximumUsernameLength = 64;

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

nlohmann::json accountAnswer(const Account& account) {
    return {{"AccountID", account.id}, {"Username", account.username}, {"Email", account.email}};
}

// A hash of a random password, checked when the email is unknown so that a
// login takes as long for unknown addresses as for known ones.
const std::string& decoyHash() {
    static const std::string hash = hashPassword(randomIdentifier());
    return hash;
}

Response warmUp(const Request&, Services&) {
    return jsonResponse(nlohmann::json::object());
}

Response accountIdExists(const Request& request, Services& services) {
    auto accountId = nonEmptyHeader(request, "account-id");
    if (!accountId) {
        return refusal(400, "The account-id header is missing.");
    }
    auto account = services.accounts->findById(*accountId);
    if (!account || !account->verified) {
        return refusal(404, "No account found with this Account ID.");
    }
    nlohmann::json answer = accountAnswer(*account);
    answer["Exists"] = true;
    return jsonResponse(answer);
}

Response login(const Request& request, Services& services) {
    auto email = request.headerText("un");
    auto password = request.headerText("pw");
    if (!email || !password || email->empty() || password->empty()) {
        return refusal(400, "Email and password are required.");
    }
    const std::string address = normalisedEmail(*email);
    const std::string limitKey = "login:" + address;
    const std::int64_t now = services.clock->nowMillis();
    if (!services.loginAttempts->allowed(limitKey, now)) {
        return refusal(429, "Too many failed logins. Wait 15 minutes and try again.");
    }
    auto account = services.accounts->findVerifiedByEmail(address);
    const bool passwordRight = account ? verifyPassword(account->passwordHash, *password)
                                       : (verifyPassword(decoyHash(), *password), false);
    if (!passwordRight) {
        services.loginAttempts->recordFailure(limitKey, now);
        return refusal(401, "Incorrect username or password.");
    }
    services.loginAttempts->recordSuccess(limitKey);
    return jsonResponse(accountAnswer(*account));
}

Response createAccount(const Request& request, Services& services) {
    auto username = nonEmptyHeader(request, "n-un");
    auto password = request.headerText("n-pw");
    auto email = nonEmptyHeader(request, "n-em");
    if (!username || characterCount(*username) > kMaximumUsernameLength) {
        return refusal(400, "The username must be 1 to 64 characters.");
    }
    if (!email || !looksLikeEmail(normalisedEmail(*email))) {
        return refusal(400, "Invalid email address.");
    }
    if (!password || characterCount(*password) < kMinimumPasswordLength) {
        return refusal(400, "The password must be 8 or more characters.");
    }
    const std::string address = normalisedEmail(*email);
    if (services.accounts->findVerifiedByEmail(address)) {
        return refusal(409, "This email is already linked to an account.");
    }
    Account account;
    account.id = randomIdentifier();
    account.username = *username;
    account.email = address;
    account.passwordHash = hashPassword(*password);
    account.createdAt = services.clock->nowMillis();
    if (account.passwordHash.empty()) {
        return refusal(500, "The password could not be stored.");
    }
    const std::string code = randomSixDigitCode();
    services.accounts->createPending(account, {code, account.createdAt + kCodeLifetimeMillis},
                                     kCodeTries);
    MailMessage message;
    message.to = address;
    message.subject = "Your Zandel sign-up code";
    message.text =
        "Welcome to Zandel. Your sign-up code is " + code + ". It is valid for 15 minutes.";
    message.logLine = "sign-up code for " + address + ": " + code;
    if (!services.mailer->send(message)) {
        return refusal(502, "The sign-up code could not be sent.");
    }
    return jsonResponse({{"Message", account.id}});
}

Response confirmAccount(const Request& request, Services& services) {
    auto accountId = nonEmptyHeader(request, "account-id");
    auto typed = nonEmptyHeader(request, "uic");
    if (!accountId || !typed) {
        return refusal(400, "The account-id and uic headers are required.");
    }
    // Tries are counted in the store (5 per code) and here per account, so a
    // fresh sign-up cannot reset the count for the same identifier.
    const std::string limitKey = "signup:" + *accountId;
    const std::int64_t now = services.clock->nowMillis();
    if (!services.codeAttempts->allowed(limitKey, now)) {
        return refusal(429, "Too many wrong codes. Sign up again later.");
    }
    auto pending = services.accounts->spendSignupTry(*accountId);
    if (!pending) {
        services.codeAttempts->recordFailure(limitKey, now);
        return refusal(403, "Invalid code. Sign up again to get a new one.");
    }
    if (pending->expiresAt <= now) {
        return refusal(403, "The code has expired. Sign up again to get a new one.");
    }
    if (!constantTimeEquals(pending->code, *typed)) {
        services.codeAttempts->recordFailure(limitKey, now);
        return refusal(403, "Invalid code.");
    }
    if (!services.accounts->markVerified(*accountId)) {
        return refusal(409, "This email is already linked to an account.");
    }
    services.codeAttempts->recordSuccess(limitKey);
    return jsonResponse(nlohmann::json::object());
}

// A username for a new Google account: the Google name, else the address's local part.
std::string usernameFor(const GoogleIdentity& identity) {
    if (!identity.name.empty()) {
        return identity.name;
    }
    return identity.email.substr(0, identity.email.find('@'));
}

Response loginWithGoogle(const Request& request, Services& services) {
    auto body = request.json();
    if (!body || !body->is_object() || !body->contains("google_auth_code") ||
        !(*body)["google_auth_code"].is_string() ||
        (*body)["google_auth_code"].get_ref<const std::string&>().empty()) {
        return refusal(400, "The body must hold google_auth_code.");
    }
    if (services.config.googleClientSecret.empty()) {
        log::warn("Google sign-in refused: ZANDEL_GOOGLE_CLIENT_SECRET is not set, so the "
                  "authorization code cannot be exchanged. Set it (with ZANDEL_GOOGLE_CLIENT_ID) "
                  "to enable Google sign-in.");
        return refusal(503, "Google sign-in is not set up on this service.");
    }
    const std::int64_t now = services.clock->nowMillis();
    auto exchanged = exchangeGoogleCode(services.config,
                                        (*body)["google_auth_code"].get<std::string>(), now / 1000);
    if (auto* failure = std::get_if<std::string>(&exchanged)) {
        log::warn("Google sign-in failed: " + *failure);
        return refusal(401, "Google sign-in failed.");
    }
    const GoogleIdentity& identity = std::get<GoogleIdentity>(exchanged);
    if (auto account = services.accounts->findByGoogleSubject(identity.subject)) {
        return jsonResponse(accountAnswer(*account));
    }
    if (auto account = services.accounts->findVerifiedByEmail(identity.email)) {
        // Google vouches for the address, so its account is the same person's.
        services.accounts->linkGoogleSubject(account->id, identity.subject);
        return jsonResponse(accountAnswer(*account));
    }
    Account account;
    account.id = randomIdentifier();
    account.username = usernameFor(identity);
    account.email = identity.email;
    account.googleSubject = identity.subject;
    account.verified = true;
    account.createdAt = now;
    if (!services.accounts->createVerified(account)) {
        return refusal(409, "This Google account could not be linked.");
    }
    return jsonResponse(accountAnswer(account));
}

} // namespace

void registerAccountRoutes(Router& router) {
    router.add("GET", "/api/test67", warmUp);
    router.add("GET", "/api/does_account_id_exist", accountIdExists);
    router.add("POST", "/api/login", login);
    router.add("POST", "/api/csu", createAccount);
    router.add("POST", "/api/csu2", confirmAccount);
    router.add("POST", "/api/login_with_google2", loginWithGoogle);
}

} // namespace zandel::service
