// Which addresses may be handed to the system browser.
#pragma once

#include <string_view>

namespace zandel {

// True when `url` begins with "http://", "https://", "mailto:" or "tel:"
// (exactly so: the match is case-sensitive and allows no leading space)
// followed by a word character [A-Za-z0-9_].
bool isOpenableUrl(std::string_view url);

} // namespace zandel
