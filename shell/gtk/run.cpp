/*
 * Turns the arguments and the built context into a running window: it settles its own copy of the
 * configuration, starts GTK, finds the data directory, serves the context's assets unless a dev
 * server is configured, then creates the window and the bridge and enters the main loop. A setup
 * step that fails prints one line to stderr and ends the run with 101.
 */
#include "run.h"

#include "data_dir.h"
#include "main_window.h"

#include <cstdio>
#include <gtk/gtk.h>
#include <string_view>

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
        constexpr std::string_view hosting = "--app-hosting-base-url=";
        const std::string_view arg = argv[i];
        if (arg == "--automation")
            options.automation = true;
        else if (arg.starts_with(hosting))
            options.appHostingBaseUrl = std::string(arg.substr(hosting.size()));
    }
#endif
    return options;
}

int run(const AppContext& context, AppBuilder& builder, GtkHost& host, BridgeHost& bridgeHost,
        const Options& options) {
    // Copied so the hosting override leaves the context untouched. The bridge host holds its
    // address until it is detached below.
    AppConfig config = context.config;
    if (!options.appHostingBaseUrl.empty())
        config.appHostingBaseUrl = options.appHostingBaseUrl;
    g_set_prgname("zandel");
    g_set_application_name(config.productName.c_str());
    if (!gtk_init_check(nullptr, nullptr))
        return fail("cannot open the display");

    const Result<std::string> dataDirectory = ensureDataDirectory(config.identifier);
    if (!dataDirectory)
        return fail(dataDirectory.error());

    if (config.devServerUrl.empty()) {
        if (const Status served = host.serveAssets(context.assets, config.appHost); !served)
            return fail(served.error());
    }

    const WebViewSetup setup{*dataDirectory, host.assetServerPort(), options.automation};
    auto created = MainWindow::create(config, setup, bridgeHost);
    if (!created)
        return fail(created.error());
    const std::unique_ptr<MainWindow> window = std::move(*created);

    Bridge bridge(context.mainWindowPermissions, builder.takeCommands(), builder.takeServices(),
                  bridgeHost.sink());
    bridgeHost.attach(&bridge, window->view(), &config);
    window->onPageCommitted([&bridge] { bridge.pageReplaced(); });
    host.attachView(window->view());
    host.loadPage(startUrl(config));
    window->show();

    gtk_main();
    // Detach before returning: the bridge and then the window are destroyed here, while both hosts
    // live on in the caller.
    host.attachView(nullptr);
    bridgeHost.attach(nullptr, nullptr, nullptr);
    return 0;
}

} // namespace zandel::gtk
