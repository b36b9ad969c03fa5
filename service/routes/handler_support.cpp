/*
 * Turns request headers into values that route handlers can use, and checks and normalises email
 * text. requireAccount reads its header through nonEmptyHeader, so an empty account-id is answered
 * like an absent one.
 */
#include "routes/handler_support.h"

#include "core/text.h"

namespace zandel::service {

std::optional<std::string> nonEmptyHeader(const Request& request, std::string_view name) {
    auto value = request.headerText(name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    return value;
}

std::variant<Account, Response> requireAccount(const Request& request, Services& services) {
    auto accountId = nonEmptyHeader(request, "account-id");
    if (!accountId) {
        return refusal(401, "The account-id header is missing.");
    }
    auto account = services.accounts->findById(*accountId);
    // An unverified account gets the same answer as an unknown one.
    if (!account || !account->verified) {
        return refusal(404, "No account found with this Account ID.");
    }
    return *account;
}

bool looksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos) {
        return false;
    }
    const auto dot = email.find('.', at + 2);
    if (dot == std::string::npos || dot + 1 >= email.size() || email.size() > 254) {
        return false;
    }
    for (char c : email) {
        if (static_cast<unsigned char>(c) <= ' ' || c == '<' || c == '>' || c == ',' || c == ';' ||
            c == '"' || c == '\\' || c == 0x7f) {
            return false;
        }
    }
    return true;
}

std::string normalisedEmail(const std::string& email) {
    return asciiLower(trimSpaces(email));
}

} // namespace zandel::service
