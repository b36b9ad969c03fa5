// A small parser for absolute URLs of the form scheme://authority[path...],
// used to check the address the loopback listener receives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zandel {

struct ParsedUrl {
    std::string scheme; // lower-cased
    std::string host;
    std::optional<int> port;
    std::string rest; // path, query and fragment as given
};

struct UrlParseResult {
    std::optional<ParsedUrl> url;
    std::string error; // set when url is empty
};

UrlParseResult parseUrl(std::string_view text);

} // namespace zandel
