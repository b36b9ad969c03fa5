// The per-user directory that holds the web view's data.
#pragma once

#include "result.h"

#include <string>

namespace zandel::gtk {

// $XDG_DATA_HOME/<identifier> (default ~/.local/share/<identifier>), created
// owner-only (0700).
Result<std::string> ensureDataDirectory(const std::string& identifier);

} // namespace zandel::gtk
