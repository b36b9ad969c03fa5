/*
 * Fills in the configuration from values fixed at build time and derives the page addresses from
 * it. The development server, when defined, takes the place of the app host.
 */
#include "app_config.h"

namespace zandel {

AppConfig defaultAppConfig() {
    AppConfig config;
    config.version = ZANDEL_VERSION;
#ifdef ZANDEL_DEV_SERVER_URL
    config.devServerUrl = ZANDEL_DEV_SERVER_URL;
#endif
#ifdef ZANDEL_APP_HOSTING_BASE_URL
    config.appHostingBaseUrl = ZANDEL_APP_HOSTING_BASE_URL;
#endif
    config.mainWindow.permissionSets = {
        "core:app:default",  "core:event:default",   "core:image:default",
        "core:menu:default", "core:path:default",    "core:resources:default",
        "core:tray:default", "core:webview:default", "core:window:default",
        "shell:allow-open",  "oauth:allow-start",    "oauth:allow-cancel",
    };
    return config;
}

std::string rootUrl(const AppConfig& config) {
    return config.devServerUrl.empty() ? "http://" + config.appHost + "/" : config.devServerUrl;
}

// Joins the two parts without adding a slash, so a configured devServerUrl must end in one, as the
// address built from appHost does.
std::string startUrl(const AppConfig& config) {
    return rootUrl(config) + config.mainWindow.startPage;
}

} // namespace zandel
