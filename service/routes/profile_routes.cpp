// The signed-in user's record, picture and changes to it, and account deletion.
#include "accounts/account_guards.h"
#include "core/log.h"
#include "core/secrets.h"
#include "core/text.h"
#include "developer/app_files.h"
#include "http/router.h"
#include "routes/handler_support.h"
#include "routes/route_groups.h"

#include <sodium.h>

namespace zandel::service {

namespace {

// A 64 × 64 dark grey PNG, shown until the user has a picture of their own.
constexpr const char* kDefaultPictureBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAEAAAABACAIAAAAlC+aJAAAATElEQVR42u3PMQ0AAAwDoOqqf2GVsHsJOCB9LgICAgICAg"
    "ICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgICAgIClwGQheCXV2pRyAAAAABJRU5ErkJggg==";

// This is 900,000 ms. The mail text in confirmEmail says 15 minutes in words, so the two have to
// change together.
constexpr std::int64_t kCodeLifetimeMillis = 15LL * 60 * 1000;
constexpr int kCodeTries = 5;
// ErrorCode values the settings page reads.
constexpr int kAddressTaken = 48;
constexpr int kWrongCode = 49;
// Both length limits are counted in code points by characterCount, and their values are repeated
// in the refusal texts of updatePassword and updateUsername.
constexpr std::size_t kMinimumPasswordLength = 8;
constexpr std::size_t kMaximumUsernameLength = 64;

// The length macro counts the terminating NUL: 3 bytes give 5, of which 4 are kept. Empty input
// gives 1 and ends as an empty text.
std::string base64(const std::string& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

// Characters of a UTF-8 text (code points), for length rules.
std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. "é" is C3 A9: C3 masks
        // to C0 and counts, A9 masks to 80 and does not, so the result is 1.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

Response getUser(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    // The fields are picked by hand because Account also carries passwordHash, which must not
    // reach the response.
    return jsonResponse(
        {{"UserInfo",
          {{"AccountID", account.id}, {"Username", account.username}, {"Email", account.email}}}});
}

Response getUserPicture(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    auto picture = services.accounts->picture(account.id);
    // A missing picture is not an error: the page gets the default PNG in the same base64 form.
    return jsonResponse({{"PFP", picture ? base64(*picture) : std::string(kDefaultPictureBase64)}});
}

Response updateUsername(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    auto username = nonEmptyHeader(request, "new-username");
    // nonEmptyHeader covers the lower bound and characterCount the upper, so 64 two-byte letters
    // pass although they take 128 bytes.
    if (!username || characterCount(*username) > kMaximumUsernameLength) {
        return refusal(400, "The new username must be 1 to 64 characters.");
    }
    services.accounts->updateUsername(account.id, *username);
    return jsonResponse(nlohmann::json::object());
}

// Puts an ErrorCode beside the message, so the page can tell refusals apart without reading the
// text: a taken address carries 48 with its 409, a wrong code 49 with its 403.
Response codeRefusal(unsigned status, const std::string& message, int errorCode) {
    return jsonResponse({{"Message", message}, {"ErrorCode", errorCode}}, status);
}

// Mails a code to a new address. The answer never carries the code: only the
// address's reader can know it, and update_email checks it. When the page names
// its account (optional `account-id`), the code is valid for that account only.
Response confirmEmail(const Request& request, Services& services) {
    auto to = nonEmptyHeader(request, "to-email");
    if (!to || !looksLikeEmail(normalisedEmail(*to))) {
        return codeRefusal(400, "Invalid email address.", 40);
    }
    const std::string email = normalisedEmail(*to);
    std::string accountId;
    // A named account that fails the check refuses the request; it doesn't fall back to an unbound
    // code. Without the header accountId stays empty, which marks the code as unbound.
    if (nonEmptyHeader(request, "account-id")) {
        auto checked = requireAccount(request, services);
        if (auto* refused = std::get_if<Response>(&checked)) {
            return *refused;
        }
        accountId = std::get<Account>(checked).id;
    }
    const std::string client = clientOf(request, services);
    const std::int64_t now = services.clock->nowMillis();
    // "Already linked" tells whether an address has an account: limited per client.
    const std::string probeKey = limit_keys::probesFrom(client);
    // Tested before the lookup, so a client over the limit learns nothing about the address. Only
    // a hit is counted below; addresses without a verified account use up none of this allowance.
    if (services.probes->waitMillis(probeKey, now) > 0) {
        return codeRefusal(429, "Too many requests from this computer. Try again later.", 429);
    }
    if (services.accounts->findVerifiedByEmail(email)) {
        services.probes->recordFailure(probeKey, now);
        return codeRefusal(409, "This email is already linked to an account.", kAddressTaken);
    }
    const std::string mailsToKey = limit_keys::mailsTo(email);
    const std::string mailsFromKey = limit_keys::mailsFrom(client);
    // Both limits are tested before either is counted, so a request refused here adds to neither.
    if (services.mailsSent->waitMillis(mailsToKey, now) > 0 ||
        services.mailsSent->waitMillis(mailsFromKey, now) > 0) {
        return codeRefusal(429, "Too many codes were sent. Try again later.", 429);
    }
    // recordFailure serves as a plain counter of sends here; nothing has failed. Counting precedes
    // the send, so a mail that can't be sent counts too.
    services.mailsSent->recordFailure(mailsToKey, now);
    services.mailsSent->recordFailure(mailsFromKey, now);
    const std::string code = randomSixDigitCode();
    // Stored before the mail leaves, so the code can already be checked when its reader types it.
    services.accounts->saveEmailCode(email, accountId, {code, now + kCodeLifetimeMillis},
                                     kCodeTries);
    MailMessage message;
    message.to = email;
    message.subject = "Your Zandel verification code";
    message.text =
        "Your code to confirm this address for Zandel is " + code + ". It is valid for 15 minutes.";
    message.logLine = "email-change code for " + email + ": " + code;
    if (!services.mailer->send(message)) {
        return codeRefusal(502, "The code could not be sent.", 50);
    }
    return jsonResponse({{"Message", "A code was sent to the address."}});
}

// Sets a new address once the account's user typed the code mailed to it
// (`email-code`). A wrong, expired or spent code answers 403 with ErrorCode 49.
Response updateEmail(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    auto newEmail = nonEmptyHeader(request, "new-email");
    if (!newEmail || !looksLikeEmail(normalisedEmail(*newEmail))) {
        return refusal(400, "Invalid email address.");
    }
    const std::string email = normalisedEmail(*newEmail);
    auto typed = nonEmptyHeader(request, "email-code");
    // A missing code is answered before a try is spent or a wrong guess recorded.
    if (!typed) {
        return codeRefusal(403, "Type the code mailed to the new address.", kWrongCode);
    }
    // Keyed by address alone, so guesses made from several accounts at one address add up.
    const std::string guessKey = limit_keys::codeGuesses(email);
    const std::int64_t now = services.clock->nowMillis();
    if (const std::int64_t wait = services.codeAttempts->waitMillis(guessKey, now); wait > 0) {
        return tooManyAttempts(wait, "Too many wrong codes for this address. Try again later.");
    }
    // The account's own code and an unbound one (from a page that named no account)
    // both count; each is compared, and each loses a try.
    bool right = false;
    for (const PendingCode& pending : services.accounts->spendEmailTries(email, account.id)) {
        // right stands last so that an earlier match doesn't skip the later comparisons; put
        // first, it would make || stop there. The time test is strict, so a code has already
        // expired at expiresAt itself.
        right = (pending.expiresAt > now && constantTimeEquals(pending.code, *typed)) || right;
    }
    if (!right) {
        services.codeAttempts->recordFailure(guessKey, now);
        return codeRefusal(403, "Invalid verification code.", kWrongCode);
    }
    // The address can gain an account between the mailing of the code and this call, so a false
    // result is answered as taken. The codes are dropped only after the update succeeds.
    if (!services.accounts->updateEmail(account.id, email, /*proven=*/true)) {
        return codeRefusal(409, "This email is already linked to an account.", kAddressTaken);
    }
    services.accounts->dropEmailCodes(email);
    services.codeAttempts->recordSuccess(guessKey);
    return jsonResponse(nlohmann::json::object());
}

Response updatePassword(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    auto oldPassword = request.headerText("old-password");
    auto newPassword = request.headerText("new-password");
    if (!oldPassword || !newPassword || characterCount(*newPassword) < kMinimumPasswordLength) {
        return refusal(400, "The new password must be 8 or more characters.");
    }
    const std::string limitKey = limit_keys::passwordChange(account.id);
    const std::int64_t now = services.clock->nowMillis();
    if (const std::int64_t wait = services.loginAttempts->waitMillis(limitKey, now); wait > 0) {
        return tooManyAttempts(wait, "Too many attempts. Wait a while and try again.");
    }
    // There are three outcomes: no value means no verdict and is answered as busy without counting
    // as a wrong try; false counts against the limit; true clears it.
    const std::optional<bool> oldRight =
        services.hashes->verify(account.passwordHash, *oldPassword);
    if (!oldRight) {
        return hashingBusy();
    }
    if (!*oldRight) {
        services.loginAttempts->recordFailure(limitKey, now);
        return refusal(403, "The current password is not right.");
    }
    // The limit is cleared as soon as the old password is right, even if hashing the new one then
    // fails.
    services.loginAttempts->recordSuccess(limitKey);
    const std::optional<std::string> hash = services.hashes->hash(*newPassword);
    if (!hash) {
        return hashingBusy();
    }
    // An empty hash is a failure other than being busy; it must stop here, before it replaces the
    // stored one.
    if (hash->empty()) {
        return refusal(500, "The password could not be stored.");
    }
    services.accounts->updatePasswordHash(account.id, *hash);
    return jsonResponse(nlohmann::json::object());
}

Response deleteAccount(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    // The account's apps and their frontend files go with the account's row; the
    // folders earlier versions kept the files in are removed as well.
    const auto appFolders =
        appFoldersOfAccount(*services.developers, services.config.dataDir, account.id);
    // The folder list has to be read before this call, since the apps it comes from go with the
    // row. The folders are removed afterwards, so if the deletion throws, they are still there.
    services.accounts->deleteAccount(account.id);
    removeAppFolders(appFolders);
    log::info("an account was deleted with all its data");
    return jsonResponse(nlohmann::json::object());
}

} // namespace

// These handlers take their input from headers, not from a body. The two email routes form a
// sequence: update_email needs a pending code for the address, which confirm_email stores and
// mails.
void registerProfileRoutes(Router& router) {
    router.add("GET", "/api/user", getUser);
    router.add("GET", "/api/get_user_pfp", getUserPicture);
    router.add("POST", "/api/update_username", updateUsername);
    router.add("POST", "/api/confirm_email", confirmEmail);
    router.add("POST", "/api/update_email", updateEmail);
    router.add("POST", "/api/update_password", updatePassword);
    router.add("POST", "/api/delete_account", deleteAccount);
}

} // namespace zandel::service
