// Whether an address belongs to the application's own pages.
#pragma once

#include "app_config.h"

#include <string>
#include <string_view>
#include <vector>

namespace zandel {

// True for addresses on the fixed app origin (http://zandel.localhost/...)
// and, in the development build only, on the dev server's origin.
bool isAppUri(std::string_view uri, const AppConfig& config);

// True for addresses under the app hosting base URL (developers' hosted
// app pages), matched on whole path segments; false when none is set.
bool isHostedAppUri(std::string_view uri, const AppConfig& config);

// The origins isAppUri accepts, as "scheme://host[:port]".
std::vector<std::string> appOrigins(const AppConfig& config);

} // namespace zandel
