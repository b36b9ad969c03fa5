// Sign-up with an emailed code, login by email and password, login by account
// identifier, Google sign-in, and the warm-up request.
#include "accounts/account_guards.h"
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
// Sign-ups nobody confirmed within a day are removed.
constexpr std::int64_t kUnverifiedLifetimeMillis = 24LL * 60 * 60 * 1000;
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
    // Counted per address and client: a stranger's wrong guesses slow the stranger
    // down, never the owner on their own machine.
    const std::string limitKey = limit_keys::login(address, clientOf(request, services));
    const std::int64_t now = services.clock->nowMillis();
    if (const std::int64_t wait = services.loginAttempts->waitMillis(limitKey, now); wait > 0) {
        return tooManyAttempts(wait, "Too many failed logins. Wait a moment and try again.");
    }
    auto account = services.accounts->findVerifiedByEmail(address);
    // An unknown address and a Google-only account cost a verification too, so the
    // time of the answer tells nothing about the account.
    const bool hasPassword = account && !account->passwordHash.empty();
    const std::optional<bool> passwordRight =
        hasPassword ? services.hashes->verify(account->passwordHash, *password)
                    : services.hashes->verifyDecoy(*password);
    if (!passwordRight) {
        return hashingBusy();
    }
    if (!*passwordRight) {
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
    const std::string client = clientOf(request, services);
    const std::int64_t now = services.clock->nowMillis();
    // "Already linked" tells whether an address has an account: limited per client.
    const std::string probeKey = limit_keys::probesFrom(client);
    if (const std::int64_t wait = services.probes->waitMillis(probeKey, now); wait > 0) {
        return tooManyAttempts(wait, "Too many requests from this computer. Try again later.");
    }
    if (services.accounts->findVerifiedByEmail(address)) {
        services.probes->recordFailure(probeKey, now);
        return refusal(409, "This email is already linked to an account.");
    }
    const std::string mailsToKey = limit_keys::mailsTo(address);
    const std::string mailsFromKey = limit_keys::mailsFrom(client);
    const std::int64_t mailWait = std::max(services.mailsSent->waitMillis(mailsToKey, now),
                                           services.mailsSent->waitMillis(mailsFromKey, now));
    if (mailWait > 0) {
        return tooManyAttempts(mailWait, "Too many sign-up codes were sent. Try again later.");
    }
    const std::optional<std::string> hash = services.hashes->hash(*password);
    if (!hash) {
        return hashingBusy();
    }
    Account account;
    account.id = randomIdentifier();
    account.username = *username;
    account.email = address;
    account.passwordHash = *hash;
    account.createdAt = now;
    if (account.passwordHash.empty()) {
        return refusal(500, "The password could not be stored.");
    }
    // The partial index on unverified accounts makes this a short range delete.
    services.accounts->purgeUnverified(now - kUnverifiedLifetimeMillis);
    const std::string code = randomSixDigitCode();
    services.accounts->createPending(account, {code, account.createdAt + kCodeLifetimeMillis},
                                     kCodeTries);
    services.mailsSent->recordFailure(mailsToKey, now);
    services.mailsSent->recordFailure(mailsFromKey, now);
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
    // Unknown identifiers count per client (one entry however many are tried);
    // tries are counted in the store (5 per code) and per address across every
    // sign-up, so new sign-ups for an address do not give new guesses.
    const std::string probeKey = limit_keys::probesFrom(clientOf(request, services));
    const std::int64_t now = services.clock->nowMillis();
    if (const std::int64_t wait = services.probes->waitMillis(probeKey, now); wait > 0) {
        return tooManyAttempts(wait, "Too many requests from this computer. Try again later.");
    }
    auto pending = services.accounts->spendSignupTry(*accountId);
    if (!pending) {
        services.probes->recordFailure(probeKey, now);
        return refusal(403, "Invalid code. Sign up again to get a new one.");
    }
    const std::string guessKey = limit_keys::codeGuesses(pending->email);
    if (const std::int64_t wait = services.codeAttempts->waitMillis(guessKey, now); wait > 0) {
        return tooManyAttempts(wait, "Too many wrong codes for this address. Try again later.");
    }
    if (pending->code.expiresAt <= now) {
        return refusal(403, "The code has expired. Sign up again to get a new one.");
    }
    if (!constantTimeEquals(pending->code.code, *typed)) {
        services.codeAttempts->recordFailure(guessKey, now);
        return refusal(403, "Invalid code.");
    }
    if (!services.accounts->markVerified(*accountId)) {
        return refusal(409, "This email is already linked to an account.");
    }
    services.codeAttempts->recordSuccess(guessKey);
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
        // Google vouches for the address; the account is the same person's only if
        // its holder proved the address too. Otherwise whoever set the address on
        // that account would receive the Google user's work, so nothing is linked.
        if (!account->emailProven) {
            log::warn("Google sign-in refused: the address is held by an account that never "
                      "proved it");
            return refusal(409, "This email belongs to an account that has not confirmed it. "
                                "Log in with the email and password instead.");
        }
        services.accounts->linkGoogleSubject(account->id, identity.subject);
        return jsonResponse(accountAnswer(*account));
    }
    Account account;
    account.id = randomIdentifier();
    account.username = usernameFor(identity);
    account.email = identity.email;
    account.googleSubject = identity.subject;
    account.verified = true;
    account.emailProven = true; // Google said the address is verified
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
