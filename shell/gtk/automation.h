// WebDriver support for the test build (ZANDEL_AUTOMATION with --automation):
// the driver's session drives the main view.
#pragma once

#include "app_config.h"

#include <webkit2/webkit2.h>

namespace zandel::gtk {

// `view` must have been created with "is-controlled-by-automation" TRUE.
void allowAutomation(WebKitWebContext* context, WebKitWebView* view, const AppConfig& config);

} // namespace zandel::gtk
