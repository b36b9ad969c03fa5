#include "navigation.h"

#include "origin.h"
#include "uri_launcher.h"
#include "url_rule.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zandel::gtk {

namespace {

using Clock = std::chrono::steady_clock;

// How long a user-started navigation may take to show up as the main
// frame's load before it is forgotten.
constexpr auto kPendingLifetime = std::chrono::seconds(10);

// WebKitGTK's policy decisions do not say which frame navigates. An
// off-origin navigation the user started is therefore let through until the
// main frame starts loading it (load-changed and load-failed are the main
// frame's), and handed to the system browser then; a frame's off-origin
// document is refused when its response arrives.
struct NavigationState {
    const AppConfig* config = nullptr;
    std::string pending; // off-origin address of a user-started navigation
    Clock::time_point pendingSince;
};

// Documents that belong to the page itself rather than to another site.
bool isLocalDocument(std::string_view uri, const AppConfig& config) {
    if (uri.starts_with("about:") || uri.starts_with("data:"))
        return true;
    if (uri.starts_with("blob:"))
        return isAppUri(uri.substr(5), config);
    return isAppUri(uri, config);
}

void openOutside(const char* uri, const AppConfig& config) {
    if (!uri || isAppUri(uri, config))
        return;
    const auto address = openableUrl(uri);
    if (!address)
        return;
    if (const Status launched = launchDefaultForUri(*address); !launched)
        std::fprintf(stderr, "zandel: could not open %s: %s\n", address->c_str(),
                     launched.error().c_str());
}

const char* requestUri(WebKitNavigationAction* action) {
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Hands the pending address to the system browser when `uri` is it.
bool takePending(NavigationState& state, const char* uri) {
    if (state.pending.empty() || !uri || state.pending != uri)
        return false;
    const bool fresh = Clock::now() - state.pendingSince < kPendingLifetime;
    const std::string address = std::move(state.pending);
    state.pending.clear();
    if (fresh)
        openOutside(address.c_str(), *state.config);
    return fresh;
}

gboolean decideNavigation(WebKitPolicyDecision* decision, NavigationState& state) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = requestUri(action);
    // The app's pages, and developers' hosted pages, stay in the window.
    if (uri && (isLocalDocument(uri, *state.config) || isHostedAppUri(uri, *state.config)))
        return FALSE;
    if (!uri || !webkit_navigation_action_is_user_gesture(action) || !openableUrl(uri)) {
        // Not started by the user: dropped without a trace.
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    state.pending = uri;
    state.pendingSince = Clock::now();
    return FALSE;
}

gboolean decideResponse(WebKitPolicyDecision* decision, NavigationState& state) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* uri =
        webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    if (uri && (isLocalDocument(uri, *state.config) || isHostedAppUri(uri, *state.config)))
        return FALSE;
    // A frame's off-origin document is never shown, and the main frame's
    // was handed over when its load started.
    if (webkit_response_policy_decision_is_main_frame_main_resource(response))
        takePending(state, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data) {
    auto& state = *static_cast<NavigationState*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return decideNavigation(decision, state);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        // A second app window never opens; WebKit asks only for user-started ones.
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        webkit_policy_decision_ignore(decision);
        openOutside(requestUri(action), *state.config);
        return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decideResponse(decision, state);
    }
    return FALSE;
}

// The main frame starts loading an address: a user-started off-origin one
// goes to the system browser instead.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& state = *static_cast<NavigationState*>(data);
    if (event != WEBKIT_LOAD_STARTED)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri && !isLocalDocument(uri, *state.config) && !isHostedAppUri(uri, *state.config)) {
        webkit_web_view_stop_loading(view);
        takePending(state, uri);
    }
}

// The main frame could not load a user-started address (mail and phone
// links, or a failed request): it goes to the system browser.
gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer data) {
    return takePending(*static_cast<NavigationState*>(data), uri) ? TRUE : FALSE;
}

// window.open(): refused; the address goes to the system browser if allowed.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    openOutside(requestUri(action), *static_cast<NavigationState*>(data)->config);
    return nullptr;
}

// Camera and microphone (and the list of devices) for the app's own pages
// only; hosted pages and everything else are denied.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request, gpointer data) {
    const char* uri = webkit_web_view_get_uri(view);
    const bool media = WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ||
                       WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request);
    if (media && uri && isAppUri(uri, *static_cast<NavigationState*>(data)->config))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

void freeState(gpointer state) {
    std::unique_ptr<NavigationState>(static_cast<NavigationState*>(state));
}

} // namespace

void connectNavigationRules(WebKitWebView* view, const AppConfig& config) {
    // The view owns the state and frees it when it is finalized.
    auto owned = std::make_unique<NavigationState>();
    owned->config = &config;
    NavigationState* state = owned.get();
    g_object_set_data_full(G_OBJECT(view), "zandel-navigation-state", owned.release(), freeState);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), state);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), state);
    g_signal_connect(view, "load-failed", G_CALLBACK(onLoadFailed), state);
    g_signal_connect(view, "create", G_CALLBACK(onCreate), state);
    g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), state);
}

} // namespace zandel::gtk
