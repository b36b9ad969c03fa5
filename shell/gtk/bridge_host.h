// The web view's end of the bridge: receives page messages through the
// "zandel" script message handler, answers them from the core Bridge, and
// delivers host events to the page through __ZANDEL_HOST__.__emit.
#pragma once

#include "app_config.h"
#include "bridge.h"
#include "event_callback.h"
#include "host.h"

#include <webkit2/webkit2.h>

namespace zandel::gtk {

class BridgeHost {
public:
    // `host` runs the page scripts and carries events to the main thread.
    explicit BridgeHost(Host& host) : host_(host) {}
    BridgeHost(const BridgeHost&) = delete;
    BridgeHost& operator=(const BridgeHost&) = delete;

    // Thread-safe: hands the event to the main loop, where the attach()ed
    // bridge emits it (to the page, if the page listens to it).
    EventCallback emitter();
    // The bridge's event sink (main thread).
    EventCallback sink();

    // Adds the page scripts and the message handler to `manager`; only the
    // top frame of a page on an app origin gets them.
    void install(WebKitUserContentManager* manager, const AppConfig& config);
    // Connects the bridge and the view whose page may use it (nullptr: none).
    void attach(Bridge* bridge, WebKitWebView* view, const AppConfig* config);

    // Main thread.
    void emit(const std::string& event, const Json& payload);

private:
    void sendToPage(const std::string& event, const Json& payload);
    static gboolean onMessage(WebKitUserContentManager* manager, JSCValue* value,
                              WebKitScriptMessageReply* reply, gpointer self);
    void answer(JSCValue* value, WebKitScriptMessageReply* reply);

    Host& host_;
    const AppConfig* config_ = nullptr;
    Bridge* bridge_ = nullptr;
    WebKitWebView* view_ = nullptr;
};

} // namespace zandel::gtk
