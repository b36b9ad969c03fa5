#include "app_context.h"

#include <pthread.h>

namespace zandel {

AppContext buildAppContext(AssetStore assets, std::vector<std::string> scriptHashes,
                           const CommandRegistry& commands) {
    AppContext context;
    context.config = defaultAppConfig();
    context.mainWindowPermissions = WindowPermissions(
        context.config.mainWindow.label, context.config.mainWindow.permissionSets, commands);
    context.assets = assets;
    context.scriptHashes = std::move(scriptHashes);
    return context;
}

namespace {

void* threadEntry(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

} // namespace

bool runOnThreadWithStack(const std::function<void()>& work, std::size_t stackSize) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    const bool created = pthread_attr_setstacksize(&attributes, stackSize) == 0 &&
                         pthread_create(&thread, &attributes, threadEntry,
                                        const_cast<std::function<void()>*>(&work)) == 0;
    pthread_attr_destroy(&attributes);
    if (!created)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

} // namespace zandel
