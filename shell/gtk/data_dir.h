// The per-user directory that holds the web view's data.
#pragma once

#include <string>

namespace zandel::gtk {

// $XDG_DATA_HOME/<identifier> (default ~/.local/share/<identifier>), created
// owner-only (0700). Returns "" and sets `error` when it cannot be created.
std::string ensureDataDirectory(const std::string& identifier, std::string& error);

} // namespace zandel::gtk
