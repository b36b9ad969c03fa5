// Runs the application on the GTK main loop.
#pragma once

#include "app_builder.h"
#include "app_context.h"
#include "bridge_host.h"

namespace zandel::gtk {

struct Options {
    bool automation = false; // WebDriver session (test build only)
};

// The release build reads no arguments; the test build knows --automation.
Options readOptions(int argc, char** argv);

// Creates the main window, loads the start page and runs until the window
// is closed (returns 0). On failure prints "running the application
// failed: <error>" and returns 101.
int run(const AppContext& context, AppBuilder& builder, BridgeHost& bridgeHost,
        const Options& options);

} // namespace zandel::gtk
