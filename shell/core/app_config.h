// The settled configuration of the application and its main window.
#pragma once

#include <string>
#include <vector>

namespace zandel {

struct WindowConfig {
    std::string label = "main";
    std::string title = "Zandel";
    int width = 850; // logical pixels
    int height = 850;
    bool resizable = true;
    bool decorations = true;
    // Shown and focused at start, never maximised: MainWindow::show does that.
    std::string startPage = "index.html";
    // Permissions granted to this window (see permissions.h).
    std::vector<std::string> permissionSets;
};

struct AppConfig {
    std::string identifier = "com.velmora.zandel";
    std::string productName = "Zandel";
    std::string version;
    std::string appHost = "zandel.localhost"; // host of the fixed app origin
    std::string devServerUrl;                 // non-empty only in the development build
    // Developers' hosted app pages: shown in the app window, not the browser.
    std::string appHostingBaseUrl;
    WindowConfig mainWindow;
};

AppConfig defaultAppConfig();

// "http://zandel.localhost/" in the release build, the dev server otherwise.
std::string startUrl(const AppConfig& config);
// The root page "/" on the app origin (where "Back to Zandel" returns).
std::string rootUrl(const AppConfig& config);

} // namespace zandel
