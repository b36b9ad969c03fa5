/*
 * Picks a content type from the text after the last dot of the last path segment, lower-cased and
 * looked up in a small table.
 */
#include "content_type.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace zandel {

namespace {

// The array size must equal the number of rows: a larger one adds blank pairs, whose empty key
// would match a name ending in a dot.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kTypes = {{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json; charset=utf-8"},
    {"map", "application/json; charset=utf-8"},
    {"txt", "text/plain; charset=utf-8"},
    {"svg", "image/svg+xml; charset=utf-8"},
    {"woff2", "font/woff2"},
    {"woff", "font/woff"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"ico", "image/x-icon"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"wasm", "application/wasm"},
}};

} // namespace

std::string_view contentTypeFor(std::string_view path) {
    // The directory part is cut off first, so "v1.2/readme" has no extension, while
    // "/app/Main.min.JS" gives "js".
    const auto slash = path.rfind('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    std::string ext(name.substr(dot + 1));
    // Taking the character as unsigned char matters, because std::tolower is undefined for
    // negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const auto& [known, type] : kTypes) {
        if (known == ext)
            return type;
    }
    return "application/octet-stream";
}

} // namespace zandel
