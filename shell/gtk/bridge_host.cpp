/*
 * Carries requests from the page to the bridge and events back to the page. A request arrives in
 * onMessage; answer() checks the view's address, parses the JSON text, lets the bridge handle it
 * and replies with the result or the error. An event passes from emitter() through the main thread
 * to the bridge, and what reaches sink() is run in the page as a script. Until attach() has set
 * the bridge, view and config, requests are refused and events dropped.
 */
#include "bridge_host.h"

#include "embedded_scripts.h"
#include "gobject_ptr.h"
#include "origin.h"

#include <memory>
#include <vector>

namespace zandel::gtk {

EventCallback BridgeHost::emitter() {
    return [this](const std::string& event, const Json& payload) {
        // The closure copies the event and payload because the caller's references may be gone
        // when it runs. It holds a plain `this`, so this object must outlive posted work.
        host_.postToMainThread([this, event, payload] { emit(event, payload); });
    };
}

EventCallback BridgeHost::sink() {
    return [this](const std::string& event, const Json& payload) { sendToPage(event, payload); };
}

void BridgeHost::emit(const std::string& event, const Json& payload) {
    if (bridge_)
        bridge_->emit(event, payload);
}

namespace {

constexpr const char* kBridgeWorld = "zandel-bridge";

// URL patterns of the app's pages: only they get the bridge scripts.
std::vector<std::string> appPagePatterns(const AppConfig& config) {
    std::vector<std::string> patterns;
    for (const auto& origin : appOrigins(config))
        patterns.push_back(origin + "/*");
    return patterns;
}

} // namespace

void BridgeHost::install(WebKitUserContentManager* manager, const AppConfig& config) {
    const std::vector<std::string> patterns = appPagePatterns(config);
    // These pointers borrow from `patterns`, which must stay unchanged until both scripts are
    // built; the closing nullptr marks the end of the list.
    std::vector<const char*> allowList;
    for (const auto& pattern : patterns)
        allowList.push_back(pattern.c_str());
    allowList.push_back(nullptr);

    // In the page's own world: __ZANDEL_HOST__ and the link rule.
    const std::string pageSource =
        std::string(hostBridgeScript()) + "\n" + std::string(linkRuleScript());
    WebKitUserScript* pageScript = webkit_user_script_new(
        pageSource.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList.data(), nullptr);
    webkit_user_content_manager_add_script(manager, pageScript);
    webkit_user_script_unref(pageScript);

    // In an isolated world of the top frame: the only holder of the message
    // handler, which checks the frame and its origin for every request.
    const std::string relaySource =
        std::string(bridgeRelayScript()) + "(" + toJsonText(Json(appOrigins(config))) + ");";
    WebKitUserScript* relayScript = webkit_user_script_new_for_world(
        relaySource.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, allowList.data(), nullptr);
    webkit_user_content_manager_add_script(manager, relayScript);
    webkit_user_script_unref(relayScript);

    // The world named here must be the one the relay script runs in, or the relay would not find
    // the handler.
    webkit_user_content_manager_register_script_message_handler_with_reply(manager, "zandel",
                                                                           kBridgeWorld);
    g_signal_connect(manager, "script-message-with-reply-received::zandel",
                     G_CALLBACK(&BridgeHost::onMessage), this);
}

void BridgeHost::attach(Bridge* bridge, WebKitWebView* view, const AppConfig* config) {
    bridge_ = bridge;
    view_ = view;
    config_ = config;
}

gboolean BridgeHost::onMessage(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self) {
    static_cast<BridgeHost*>(self)->answer(value, reply);
    // TRUE tells WebKit that the reply is taken care of; answer() replies on each of its paths
    // before it returns.
    return TRUE;
}

void BridgeHost::answer(JSCValue* value, WebKitScriptMessageReply* reply) {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    // The address is read anew for each request, since the view may have navigated since the last
    // one.
    if (!bridge_ || !config_ || !uri || !isAppUri(uri, *config_)) {
        webkit_script_message_reply_return_error_message(
            reply, "command refused: the page is not an application page");
        return;
    }
    // The relay posts the request as JSON text.
    GCharPtr text(jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr);
    const auto message = text ? parseJson(text.get()) : std::nullopt;
    if (!message) {
        webkit_script_message_reply_return_error_message(reply,
                                                         "invalid message: not a JSON object");
        return;
    }
    const CommandResult result = bridge_->handleMessage(*message);
    if (!result) {
        webkit_script_message_reply_return_error_message(reply, result.error().c_str());
        return;
    }
    const std::string json = toJsonText(*result);
    // The reply value is built in the script context of the request; the pointer drops our
    // reference when the function returns.
    GObjectPtr<JSCValue> answer(
        jsc_value_new_from_json(jsc_value_get_context(value), json.c_str()));
    webkit_script_message_reply_return_value(reply, answer.get());
}

void BridgeHost::sendToPage(const std::string& event, const Json& payload) {
    const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
    // Going through JSON turns the event name into a quoted script literal: ready becomes "ready".
    // The && guard makes the script do nothing in a page without __ZANDEL_HOST__.
    if (uri && config_ && isAppUri(uri, *config_))
        host_.runScript("window.__ZANDEL_HOST__&&window.__ZANDEL_HOST__.__emit(" +
                        toJsonText(Json(event)) + "," + toJsonText(payload) + ");");
}

} // namespace zandel::gtk
