#include "navigation.h"

#include "origin.h"
#include "uri_launcher.h"
#include "url_rule.h"

#include <cstdio>
#include <string_view>

namespace zandel::gtk {

namespace {

// Documents that belong to the page itself rather than to another site.
bool isLocalDocument(std::string_view uri, const AppConfig& config) {
    if (uri.starts_with("about:") || uri.starts_with("data:"))
        return true;
    if (uri.starts_with("blob:"))
        return isAppUri(uri.substr(5), config);
    return isAppUri(uri, config);
}

void openOutside(const char* uri, const AppConfig& config) {
    if (!uri || isAppUri(uri, config) || !isOpenableUrl(uri))
        return;
    if (auto error = launchDefaultForUri(uri))
        std::fprintf(stderr, "zandel: could not open %s: %s\n", uri, error->c_str());
}

const char* requestUri(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    const auto& config = *static_cast<const AppConfig*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = requestUri(action);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
        isLocalDocument(uri, config))
        return FALSE;
    // A second app window never opens, and the app window never leaves the app.
    webkit_policy_decision_ignore(decision);
    openOutside(uri, config);
    return TRUE;
}

// window.open(): refused; the address goes to the system browser if allowed.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    openOutside(requestUri(action), *static_cast<const AppConfig*>(data));
    return nullptr;
}

// Camera and microphone for the app's own pages only; everything else is denied.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    const char* uri = webkit_web_view_get_uri(view);
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) && uri &&
        isAppUri(uri, *static_cast<const AppConfig*>(data)))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

} // namespace

void connectNavigationRules(WebKitWebView* view, const AppConfig& config) {
    auto* data = const_cast<AppConfig*>(&config);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), data);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), data);
    g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), data);
}

} // namespace zandel::gtk
