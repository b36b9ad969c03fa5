// Content type of an asset, chosen by its file extension.
#pragma once

#include <string_view>

namespace zandel {

// Text types carry "; charset=utf-8"; unknown extensions are
// application/octet-stream. The extension is matched case-insensitively.
std::string_view contentTypeFor(std::string_view path);

} // namespace zandel
