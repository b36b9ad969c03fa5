/*
 * Carries out the host's requests with GTK and WebKit calls. Loading a page and running a script
 * act on the attached view and do nothing without one, while work from other threads is passed to
 * the default main context.
 */
#include "gtk_host.h"

#include "uri_launcher.h"

#include <gtk/gtk.h>

namespace zandel::gtk {

namespace {

gboolean runPosted(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void freePosted(gpointer data) {
    std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data));
}

} // namespace

void GtkHost::loadPage(const std::string& uri) {
    if (view_)
        webkit_web_view_load_uri(view_, uri.c_str());
}

void GtkHost::runScript(const std::string& script) {
    if (view_)
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
}

void GtkHost::postToMainThread(std::function<void()> work) {
    // Ownership passes to the main loop, which frees it in freePosted.
    auto owned = std::make_unique<std::function<void()>>(std::move(work));
    // Called on the thread that owns the default context, this runs the work at once, before
    // returning.
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, runPosted, owned.release(), freePosted);
}

Status GtkHost::launchUri(const std::string& uri) {
    return launchDefaultForUri(uri);
}

Status GtkHost::serveAssets(const AssetStore& store, const std::string& appHost) {
    auto started = AssetServer::start(store, appHost);
    if (!started)
        return fail(started.error());
    // The new server replaces the old one only after it has started; a failed start leaves assets_
    // as it was.
    assets_ = std::move(*started);
    return Done{};
}

void GtkHost::showMessage(const std::string& title, const std::string& text) {
    GtkWidget* toplevel = view_ ? gtk_widget_get_toplevel(GTK_WIDGET(view_)) : nullptr;
    // A view outside any window is its own topmost widget, hence the toplevel check. The "%s"
    // keeps percent signs in the text literal.
    GtkWidget* dialog = gtk_message_dialog_new(
        toplevel && gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
        GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Blocks in a nested main loop until the dialog is answered, so other events are still handled
    // meanwhile.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
}

} // namespace zandel::gtk
