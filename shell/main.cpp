// Zandel: one window hosting the app's pages in a web view.
#include "core/app_builder.h"
#include "core/app_context.h"
#include "core/oauth_service.h"
#include "core/shell_service.h"
#include "gtk/bridge_host.h"
#include "gtk/gtk_host.h"
#include "gtk/run.h"
#include "posix/thread_with_stack.h"

#include <cstdio>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
    const zandel::gtk::Options options = zandel::gtk::readOptions(argc, argv);

    zandel::AppBuilder builder;
    std::optional<zandel::AppContext> context;
    // The hosts outlive every service: listener threads post events to them.
    zandel::gtk::GtkHost host;
    // Takes a reference to host, so it is declared after it and destroyed before it.
    zandel::gtk::BridgeHost bridgeHost(host);
    // Both services must be registered before the context is built, because buildAppContext is
    // given the builder's commands.
    builder.registerService(std::make_unique<zandel::ShellService>(
        [&host](const std::string& uri) { return host.launchUri(uri); }));
    builder.registerService(std::make_unique<zandel::OAuthService>(bridgeHost.emitter()));

    // The call waits for the thread to finish, so capturing locals by reference holds, and context
    // is filled once it returns true.
    const bool built = zandel::runOnThreadWithStack([&context, &builder] {
        context = zandel::buildAppContext(zandel::builtinAssetStore(),
                                          zandel::builtinScriptHashes(), builder.commands());
    });
    // Without the thread, context stays empty, so leave before it is dereferenced below.
    if (!built) {
        std::fputs("unable to create thread with 8MiB stack\n", stderr);
        return 1;
    }
    return zandel::gtk::run(*context, builder, host, bridgeHost, options);
}
