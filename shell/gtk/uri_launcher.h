// Opens a URI with the desktop's default handler (no shell in between).
#pragma once

#include <optional>
#include <string>

namespace zandel::gtk {

// nullopt on success, else the error text.
std::optional<std::string> launchDefaultForUri(const std::string& uri);

} // namespace zandel::gtk
