// What the core needs from a desktop host: the GTK/WebKit host implements
// it in shell/gtk/, and a Windows host would implement the same.
#pragma once

#include "asset_store.h"
#include "result.h"

#include <functional>
#include <string>

namespace zandel {

class Host {
public:
    virtual ~Host() = default;

    // Shows `uri` in the main window's web view.
    virtual void loadPage(const std::string& uri) = 0;
    // Runs `script` in the page shown now (main thread only).
    virtual void runScript(const std::string& script) = 0;
    // Runs `work` on the main thread; callable from any thread.
    virtual void postToMainThread(std::function<void()> work) = 0;
    // Opens `uri` with the desktop's default handler (the system browser).
    virtual Status launchUri(const std::string& uri) = 0;
    // Serves `store` as the app origin's pages; the store outlives the host.
    virtual Status serveAssets(const AssetStore& store, const std::string& appHost) = 0;
    // A blocking message box.
    virtual void showMessage(const std::string& title, const std::string& text) = 0;
};

} // namespace zandel
