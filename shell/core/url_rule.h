// Which addresses may be handed to the system browser.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandel {

// True when `url` begins with "http://", "https://", "mailto:" or "tel:"
// (exactly so: the match is case-sensitive and allows no leading space)
// followed by a word character [A-Za-z0-9_].
bool isOpenableUrl(std::string_view url);

// The address to hand to the system browser: `url` when it passes the rule
// above, holds no control character (C0, DEL, and none of the Unicode
// format controls such as a right-to-left override) and parses as a URI,
// in its normalized form. nullopt otherwise.
std::optional<std::string> openableUrl(std::string_view url);

} // namespace zandel
