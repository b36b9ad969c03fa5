#include "url_rule.h"

#include <array>

namespace zandel {

namespace {

bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

bool isOpenableUrl(std::string_view url) {
    constexpr std::array<std::string_view, 4> prefixes = {"http://", "https://", "mailto:", "tel:"};
    for (const auto prefix : prefixes) {
        if (url.starts_with(prefix) && url.size() > prefix.size() && isWordChar(url[prefix.size()]))
            return true;
    }
    return false;
}

} // namespace zandel
