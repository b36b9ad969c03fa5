// The signed-in user's record, picture and changes to it, and account deletion.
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

constexpr std::int64_t kCodeLifetimeMillis = 15LL * 60 * 1000;
constexpr std::size_t kMinimumPasswordLength = 8;
constexpr std::size_t kMaximumUsernameLength = 64;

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
    return jsonResponse({{"PFP", picture ? base64(*picture) : std::string(kDefaultPictureBase64)}});
}

Response updateUsername(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    auto username = nonEmptyHeader(request, "new-username");
    if (!username || characterCount(*username) > kMaximumUsernameLength) {
        return refusal(400, "The new username must be 1 to 64 characters.");
    }
    services.accounts->updateUsername(account.id, *username);
    return jsonResponse(nlohmann::json::object());
}

// Sends a code to a new address. The page compares the typed code with the one in
// this answer, so the answer carries it; update_email then only accepts an address
// that was confirmed here within the last 15 minutes.
Response confirmEmail(const Request& request, Services& services) {
    auto to = nonEmptyHeader(request, "to-email");
    if (!to || !looksLikeEmail(normalisedEmail(*to))) {
        return jsonResponse({{"Message", "Invalid email address."}, {"ErrorCode", 40}}, 400);
    }
    const std::string email = normalisedEmail(*to);
    const std::int64_t now = services.clock->nowMillis();
    if (!services.codeAttempts->allowed("email:" + email, now)) {
        return jsonResponse(
            {{"Message", "Too many codes for this address. Wait a while."}, {"ErrorCode", 429}},
            429);
    }
    if (services.accounts->findVerifiedByEmail(email)) {
        return jsonResponse(
            {{"Message", "This email is already linked to an account."}, {"ErrorCode", 48}}, 409);
    }
    services.codeAttempts->recordFailure("email:" + email, now); // counts codes sent
    const std::string code = randomSixDigitCode();
    services.accounts->saveEmailCode(email, {code, now + kCodeLifetimeMillis});
    MailMessage message;
    message.to = email;
    message.subject = "Your Zandel verification code";
    message.text =
        "Your code to confirm this address for Zandel is " + code + ". It is valid for 15 minutes.";
    message.logLine = "email-change code for " + email + ": " + code;
    if (!services.mailer->send(message)) {
        return jsonResponse({{"Message", "The code could not be sent."}, {"ErrorCode", 50}}, 502);
    }
    return jsonResponse({{"Code", code}});
}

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
    auto pending = services.accounts->takeEmailCode(email);
    if (!pending || pending->expiresAt <= services.clock->nowMillis()) {
        return refusal(403, "Confirm the new address first.");
    }
    if (!services.accounts->updateEmail(account.id, email)) {
        return refusal(409, "This email is already linked to an account.");
    }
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
    const std::string limitKey = "account:" + account.id;
    const std::int64_t now = services.clock->nowMillis();
    if (!services.loginAttempts->allowed(limitKey, now)) {
        return refusal(429, "Too many attempts. Wait a while and try again.");
    }
    if (!verifyPassword(account.passwordHash, *oldPassword)) {
        services.loginAttempts->recordFailure(limitKey, now);
        return refusal(403, "The current password is not right.");
    }
    services.loginAttempts->recordSuccess(limitKey);
    const std::string hash = hashPassword(*newPassword);
    if (hash.empty()) {
        return refusal(500, "The password could not be stored.");
    }
    services.accounts->updatePasswordHash(account.id, hash);
    return jsonResponse(nlohmann::json::object());
}

Response deleteAccount(const Request& request, Services& services) {
    auto checked = requireAccount(request, services);
    if (auto* refused = std::get_if<Response>(&checked)) {
        return *refused;
    }
    const Account& account = std::get<Account>(checked);
    const auto appFolders =
        appFoldersOfAccount(*services.developers, services.config.dataDir, account.id);
    services.accounts->deleteAccount(account.id);
    removeAppFolders(appFolders);
    log::info("an account was deleted with all its data");
    return jsonResponse(nlohmann::json::object());
}

} // namespace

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
