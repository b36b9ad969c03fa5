// Maps the path of an asset request to a stored key.
#pragma once

#include "asset_store.h"

#include <optional>
#include <string>
#include <string_view>

namespace zandel {

// Decodes %XX escapes. A malformed escape ("%zz", a trailing "%" or "%4")
// is kept as literal text, so such a path simply names no asset.
std::string percentDecode(std::string_view text);

// The store key that answers `path` (the URL path without query and
// fragment): drop one trailing "/", decode, then try the path itself,
// path + ".html", path + "/index.html" and finally "/index.html".
// nullopt only when not even "/index.html" is stored.
std::optional<std::string> resolveAssetKey(const AssetStore& store, std::string_view path);

} // namespace zandel
