/*
 * Assembles the application context from the default configuration, the assets and the registered
 * commands.
 */
#include "app_context.h"

namespace zandel {

AppContext buildAppContext(AssetStore assets, std::vector<std::string> scriptHashes,
                           const CommandRegistry& commands) {
    AppContext context;
    context.config = defaultAppConfig();
    // Needs the configuration set just above, and commands that are already registered, since the
    // grants refer to them.
    context.mainWindowPermissions = WindowPermissions(
        context.config.mainWindow.label, context.config.mainWindow.permissionSets, commands);
    context.assets = assets;
    context.scriptHashes = std::move(scriptHashes);
    return context;
}

} // namespace zandel
