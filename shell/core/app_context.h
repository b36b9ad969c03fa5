// Everything the running application needs, built once before the window
// exists: configuration, the main window's permissions, the asset store
// index and the script hash list.
#pragma once

#include "app_config.h"
#include "asset_store.h"
#include "permissions.h"

#include <string>
#include <vector>

namespace zandel {

struct AppContext {
    AppConfig config;
    WindowPermissions mainWindowPermissions;
    AssetStore assets;
    // One "'sha256-…'" token per script asset. The list is built because the
    // configuration names it, but no content security policy is configured,
    // so it is not applied anywhere: pages are served exactly as stored.
    std::vector<std::string> scriptHashes;
};

// `commands` are the registered host commands the grants refer to.
AppContext buildAppContext(AssetStore assets, std::vector<std::string> scriptHashes,
                           const CommandRegistry& commands);

} // namespace zandel
