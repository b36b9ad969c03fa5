#include "run.h"

#include "asset_server.h"
#include "data_dir.h"
#include "main_window.h"

#include <cstdio>
#include <cstring>
#include <gtk/gtk.h>

namespace zandel::gtk {

namespace {

int fail(const std::string& error) {
    std::fprintf(stderr, "zandel: running the application failed: %s\n", error.c_str());
    return 101;
}

} // namespace

Options readOptions([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
    Options options;
#ifdef ZANDEL_AUTOMATION
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0)
            options.automation = true;
    }
#endif
    return options;
}

int run(const AppContext& context, AppBuilder& builder, BridgeHost& bridgeHost,
        const Options& options) {
    const AppConfig& config = context.config;
    g_set_prgname("zandel");
    g_set_application_name(config.productName.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return fail("cannot open the display");

    const Result<std::string> dataDirectory = ensureDataDirectory(config.identifier);
    if (!dataDirectory)
        return fail(dataDirectory.error());

    std::unique_ptr<AssetServer> assetServer;
    if (config.devServerUrl.empty()) {
        auto started = AssetServer::start(context.assets, config.appHost);
        if (!started)
            return fail(started.error());
        assetServer = std::move(*started);
    }

    const WebViewSetup setup{*dataDirectory, assetServer ? assetServer->port() : 0,
                             options.automation};
    auto created = MainWindow::create(config, setup, bridgeHost);
    if (!created)
        return fail(created.error());
    const std::unique_ptr<MainWindow> window = std::move(*created);

    Bridge bridge(context.mainWindowPermissions, builder.takeCommands(), builder.takeServices(),
                  bridgeHost.sink());
    bridgeHost.attach(&bridge, window->view(), &config);
    window->onPageCommitted([&bridge] { bridge.pageReplaced(); });
    window->show(startUrl(config));

    gtk_main();
    bridgeHost.attach(nullptr, nullptr, nullptr);
    return 0;
}

} // namespace zandel::gtk
