// Keeps the app window on the app's pages. An off-origin address goes to
// the system browser only when the user started its navigation in the main
// frame (a click) or asked for a new window, and only when the URL rule
// allows it; any other off-origin navigation, of any frame, is dropped.
// Developers' hosted pages (under the app hosting base URL) stay in the
// window.
// Also decides permission requests.
#pragma once

#include "app_config.h"

#include <webkit2/webkit2.h>

namespace zandel::gtk {

// `config` must outlive the view.
void connectNavigationRules(WebKitWebView* view, const AppConfig& config);

} // namespace zandel::gtk
