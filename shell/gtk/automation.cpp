/*
 * Opens a web context to WebDriver sessions that drive the view already on screen. allowAutomation
 * stores the application info on the context and connects the start signal; when a session starts,
 * the handler gives it that info and answers its request for a web view with the same view.
 */
#include "automation.h"

#include <cstdio>

namespace zandel::gtk {

namespace {

constexpr const char* kInfoKey = "zandel-application-info";

WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer view) {
    return WEBKIT_WEB_VIEW(view);
}

void onAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session,
                         gpointer view) {
    auto* info =
        static_cast<WebKitApplicationInfo*>(g_object_get_data(G_OBJECT(context), kInfoKey));
    webkit_automation_session_set_application_info(session, info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), view);
}

} // namespace

void allowAutomation(WebKitWebContext* context, WebKitWebView* view, const AppConfig& config) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, config.productName.c_str());
    unsigned major = 0, minor = 0, micro = 0;
    // Parts that cannot be read keep their 0: "1.4" gives 1.4.0, and text with no leading number
    // gives 0.0.0.
    std::sscanf(config.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    webkit_application_info_set_version(info, major, minor, micro);
    // The context keeps the info for the sessions to come.
    g_object_set_data_full(G_OBJECT(context), kInfoKey, info,
                           reinterpret_cast<GDestroyNotify>(webkit_application_info_unref));
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), view);
}

} // namespace zandel::gtk
