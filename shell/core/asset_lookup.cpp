/*
 * Turns a request path into the key of a stored asset by decoding it and trying a fixed list of
 * candidates.
 */
#include "asset_lookup.h"

#include <array>

namespace zandel {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two more characters: "%41" passes and becomes 4 * 16 + 1 = 65, "A",
        // while "%4" stays as text. Decoded output is not scanned again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<std::string> resolveAssetKey(const AssetStore& store, std::string_view path) {
    if (path.ends_with('/'))
        path.remove_suffix(1);
    std::string rest = percentDecode(path);
    if (rest.empty())
        return store.find("/index.html") ? std::optional<std::string>("/index.html") : std::nullopt;
    if (rest.starts_with('/'))
        rest.erase(0, 1);
    // The order sets the priority. For "/about/" the keys tried are "/about", "/about.html",
    // "/about/index.html" and then "/index.html", so an unknown path gets the start page.
    const std::array<std::string, 4> candidates = {"/" + rest, "/" + rest + ".html",
                                                   "/" + rest + "/index.html", "/index.html"};
    for (const auto& key : candidates) {
        if (store.find(key))
            return key;
    }
    return std::nullopt;
}

} // namespace zandel
