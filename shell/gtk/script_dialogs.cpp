#include "script_dialogs.h"

namespace zandel::gtk {

namespace {

// Runs one modal dialog and blocks the page until it is answered, as the
// stock dialogs do. Text prompts (which the pages do not use) keep WebKit's own.
gboolean onScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    GtkWindow* window = GTK_WINDOW(data);
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT)
        return FALSE;
    const bool asks = type != WEBKIT_SCRIPT_DIALOG_ALERT;
    GtkWidget* box = gtk_message_dialog_new(
        window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        asks ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
        asks ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
        webkit_script_dialog_get_message(dialog));
    // Titled like the main window: the app's name.
    gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(window));
    const gint answer = gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    if (asks)
        webkit_script_dialog_confirm_set_confirmed(dialog, answer == GTK_RESPONSE_OK);
    return TRUE;
}

} // namespace

void showScriptDialogsAsAppDialogs(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), window);
}

} // namespace zandel::gtk
