// Whether an address belongs to the application's own pages.
#pragma once

#include "app_config.h"

#include <string_view>

namespace zandel {

// True for addresses on the fixed app origin (http://zandel.localhost/...)
// and, in the development build only, on the dev server's origin.
bool isAppUri(std::string_view uri, const AppConfig& config);

} // namespace zandel
