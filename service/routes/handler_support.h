#pragma once
// Checks shared by the handlers: the identity in `account-id`, header texts.
#include "http/request.h"
#include "http/response.h"
#include "services.h"

#include <optional>
#include <string>
#include <variant>

namespace zandel::service {

// The verified account named by the `account-id` header, or the refusal to answer
// (401 without the header, 404 for an unknown account).
std::variant<Account, Response> requireAccount(const Request& request, Services& services);

// A header's text, or nullopt when it is missing or empty after trimming.
std::optional<std::string> nonEmptyHeader(const Request& request, std::string_view name);

// A loose email check: one "@", text on both sides, a dot in the domain, no spaces.
bool looksLikeEmail(const std::string& email);

// Lower-case and trimmed form of an email address, as stored.
std::string normalisedEmail(const std::string& email);

} // namespace zandel::service
