#include "app_config.h"

namespace zandel {

AppConfig defaultAppConfig() {
    AppConfig config;
    config.version = ZANDEL_VERSION;
#ifdef ZANDEL_DEV_SERVER_URL
    config.devServerUrl = ZANDEL_DEV_SERVER_URL;
#endif
    config.mainWindow.permissionSets = {
        "core:app:default",  "core:event:default",   "core:image:default",
        "core:menu:default", "core:path:default",    "core:resources:default",
        "core:tray:default", "core:webview:default", "core:window:default",
        "shell:allow-open",  "oauth:allow-start",    "oauth:allow-cancel",
    };
    return config;
}

std::string startUrl(const AppConfig& config) {
    const std::string base =
        config.devServerUrl.empty() ? "http://" + config.appHost + "/" : config.devServerUrl;
    return base + config.mainWindow.startPage;
}

} // namespace zandel
