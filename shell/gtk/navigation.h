// Keeps the app window on the app's pages: new windows and navigations to
// other addresses go to the system browser when the URL rule allows them
// and are dropped otherwise. Also decides permission requests.
#pragma once

#include "app_config.h"

#include <webkit2/webkit2.h>

namespace zandel::gtk {

// `config` must outlive the view.
void connectNavigationRules(WebKitWebView* view, const AppConfig& config);

} // namespace zandel::gtk
