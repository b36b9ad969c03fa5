// Opens a URI with the desktop's default handler (no shell in between).
#pragma once

#include "result.h"

#include <string>

namespace zandel::gtk {

Status launchDefaultForUri(const std::string& uri);

} // namespace zandel::gtk
