// Checks the address the loopback listener receives: an absolute URL with
// a host, of the form scheme://authority[path...].
#pragma once

#include "result.h"

#include <optional>
#include <string>
#include <string_view>

namespace zandel {

struct ParsedUrl {
    std::string scheme; // lower-cased
    std::string host;   // as written; IPv6 addresses keep their brackets
    std::optional<int> port;
    std::string rest; // path, query and fragment as given
};

// The error text says why the address is refused.
Result<ParsedUrl> parseUrl(std::string_view text);

} // namespace zandel
