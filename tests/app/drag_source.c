/* A drag source for the app tests: a window at (1000, 100) whose button
 * drags the file given as argument as text/uri-list, the way a file
 * manager does. Usage: zandel_drag_source FILE */
#include <gtk/gtk.h>

static void on_drag_data_get(GtkWidget *widget, GdkDragContext *context, GtkSelectionData *data,
                             guint info, guint time, gpointer uri) {
    gchar *uris[] = {uri, NULL};
    gtk_selection_data_set_uris(data, uris);
}

int main(int argc, char **argv) {
    gtk_init(&argc, &argv);
    if (argc != 2)
        return 2;
    gchar *uri = g_filename_to_uri(argv[1], NULL, NULL);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag source");
    gtk_window_move(GTK_WINDOW(window), 1000, 100);
    gtk_window_set_default_size(GTK_WINDOW(window), 200, 200);
    GtkWidget *button = gtk_button_new_with_label("drag me");
    gtk_container_add(GTK_CONTAINER(window), button);
    gtk_drag_source_set(button, GDK_BUTTON1_MASK, NULL, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(button);
    g_signal_connect(button, "drag-data-get", G_CALLBACK(on_drag_data_get), uri);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    g_free(uri);
    return 0;
}
