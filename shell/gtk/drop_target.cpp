#include "drop_target.h"

#include "gobject_ptr.h"
#include "json.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zandel::gtk {

namespace {

// Files larger than this in total are not handed to the page.
constexpr gsize kMaxDropBytes = 64 * 1024 * 1024;

// The local files offered by the drag the view currently sees.
struct DropState {
    GdkDragContext* context = nullptr; // compared only, never dereferenced
    std::vector<std::string> paths;
};

// Builds the File objects in the page and dispatches the drop event.
constexpr const char* kDeliverScript = R"JS(
(function (files, x, y) {
  var transfer = new DataTransfer();
  files.forEach(function (f) {
    var raw = atob(f.data);
    var bytes = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    transfer.items.add(new File([bytes], f.name, { type: f.type }));
  });
  var target = document.elementFromPoint(x, y) || document.body;
  target.dispatchEvent(new DragEvent('drop', {
    dataTransfer: transfer, bubbles: true, cancelable: true, composed: true,
    clientX: x, clientY: y }));
})
)JS";

std::vector<std::string> localPaths(GtkSelectionData* data) {
    std::vector<std::string> paths;
    gchar** uris = gtk_selection_data_get_uris(data);
    for (gchar** uri = uris; uri && *uri; ++uri) {
        GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr));
        if (path)
            paths.emplace_back(path.get());
    }
    g_strfreev(uris);
    return paths;
}

Json describeFile(const std::string& path, gsize& budget) {
    gchar* raw = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &size, nullptr))
        return Json();
    GCharPtr contents(raw);
    if (size > budget) {
        std::fprintf(stderr, "zandel: dropped file too large for the page: %s\n", path.c_str());
        return Json();
    }
    budget -= size;
    GCharPtr name(g_path_get_basename(path.c_str()));
    GCharPtr guessed(
        g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(raw), size, nullptr));
    GCharPtr mime(g_content_type_get_mime_type(guessed.get()));
    GCharPtr data(g_base64_encode(reinterpret_cast<const guchar*>(raw), size));
    return Json{{"name", std::string(name.get())},
                {"type", std::string(mime ? mime.get() : "")},
                {"data", std::string(data.get())}};
}

void deliverFiles(WebKitWebView* view, const std::vector<std::string>& paths, int x, int y) {
    Json files = Json::array();
    gsize budget = kMaxDropBytes;
    for (const auto& path : paths) {
        Json file = describeFile(path, budget);
        if (!file.is_null())
            files.push_back(std::move(file));
    }
    if (files.empty())
        return;
    const std::string script = std::string(kDeliverScript) + "(" + toJsonText(files) + "," +
                               std::to_string(x) + "," + std::to_string(y) + ");";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
}

// Runs before WebKit's own handler (connected "after"), which still gets the data.
void onDataReceived(GtkWidget*, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint,
                    guint, gpointer user) {
    const GdkAtom target = gtk_selection_data_get_target(data);
    if (target != gdk_atom_intern_static_string("text/uri-list"))
        return;
    auto* state = static_cast<DropState*>(user);
    state->context = context;
    state->paths = localPaths(data);
}

// A drop of local files is answered here; returning TRUE ends the signal
// before WebKit's handler, which then reports a drag leave to the page.
gboolean onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time,
                gpointer user) {
    auto* state = static_cast<DropState*>(user);
    if (state->context != context || state->paths.empty())
        return FALSE;
    const std::vector<std::string> paths = std::move(state->paths);
    *state = DropState();
    gtk_drag_finish(context, TRUE, FALSE, time);
    deliverFiles(WEBKIT_WEB_VIEW(widget), paths, x, y);
    return TRUE;
}

void freeState(gpointer state) {
    std::unique_ptr<DropState>(static_cast<DropState*>(state));
}

} // namespace

void acceptFileDrops(WebKitWebView* view) {
    // The view owns the state and frees it when it is finalized.
    auto state = std::make_unique<DropState>();
    DropState* raw = state.get();
    g_object_set_data_full(G_OBJECT(view), "zandel-drop-state", state.release(), freeState);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(onDataReceived), raw);
    g_signal_connect(view, "drag-drop", G_CALLBACK(onDrop), raw);
}

} // namespace zandel::gtk
