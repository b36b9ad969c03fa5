// Runs the application on the GTK main loop.
#pragma once

#include "app_builder.h"
#include "app_context.h"
#include "bridge_host.h"
#include "gtk_host.h"

#include <string>

namespace zandel::gtk {

struct Options {
    bool automation = false; // WebDriver session (test build only)
    // Test build only: --app-hosting-base-url=URL replaces the built-in one,
    // so a test can host "developer pages" on its own loopback server.
    std::string appHostingBaseUrl;
};

// The release build reads no arguments; the test build knows --automation.
Options readOptions(int argc, char** argv);

// Creates the main window, loads the start page and runs until the window
// is closed (returns 0). On failure prints "running the application
// failed: <error>" and returns 101.
int run(const AppContext& context, AppBuilder& builder, GtkHost& host, BridgeHost& bridgeHost,
        const Options& options);

} // namespace zandel::gtk
