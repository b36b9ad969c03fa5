// The page's blocking messages and confirmations (alert, confirm, the leave-page
// question) shown as the app's own dialogs over the main window, titled with the
// app's name, instead of WebKit's stock ones titled "JavaScript - <address>".
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zandel::gtk {

// The dialogs are modal over `window` and take its title.
void showScriptDialogsAsAppDialogs(WebKitWebView* view, GtkWindow* window);

} // namespace zandel::gtk
