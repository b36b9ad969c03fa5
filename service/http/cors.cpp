/*
 * Holds the cross-origin lists and the checks for a page's origin and the headers its preflight
 * asks for. The request headers stand here twice, as an array that requestHeadersAllowed searches
 * and as the text of kAllowedRequestHeaders, so a new header must be added to both.
 */
#include "http/cors.h"

#include "core/text.h"

#include <array>

namespace zandel::service {

namespace {

// Entries must be lower case, because the requested names are lowered before the comparison.
constexpr std::array kHeaderNames = {
    "content-type",
    "fw",
    "fm",
    "sm",
    "un",
    "pw",
    "n-un",
    "n-pw",
    "n-em",
    "n-cip",
    "user-id",
    "device-id",
    "account-id",
    "uic",
    "share-id",
    "chat-id",
    "message-type",
    "new-username",
    "to-email",
    "new-email",
    "old-password",
    "new-password",
    "developer-api",
    "from",
    "email-code",
};

} // namespace

const char* const kAllowedMethods = "GET, POST, OPTIONS";
const char* const kAllowedRequestHeaders =
    "content-type, fw, fm, sm, un, pw, n-un, n-pw, n-em, n-cip, user-id, device-id, account-id, "
    "uic, share-id, chat-id, message-type, new-username, to-email, new-email, old-password, "
    "new-password, developer-api, from, email-code";

const char* const kExposedResponseHeaders = "X-Answer-Pieces";

bool isAllowedOrigin(std::string_view origin) {
    return origin == "http://zandel.localhost" || origin == "http://localhost:3000";
}

// Takes one name off the front per round. Empty items are skipped, so "Content-Type, , fw" passes,
// as does an empty value; one unknown name fails the whole list.
bool requestHeadersAllowed(std::string_view requested) {
    while (!requested.empty()) {
        const std::size_t comma = requested.find(',');
        const std::string name = asciiLower(trimSpaces(requested.substr(0, comma)));
        requested =
            comma == std::string_view::npos ? std::string_view() : requested.substr(comma + 1);
        if (name.empty()) {
            continue;
        }
        bool known = false;
        for (const char* allowed : kHeaderNames) {
            known = known || name == allowed;
        }
        if (!known) {
            return false;
        }
    }
    return true;
}

} // namespace zandel::service
