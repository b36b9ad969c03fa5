/*
 * Asks GIO to launch the default handler and turns its answer or GError message into a Status.
 */
#include "uri_launcher.h"

#include "gobject_ptr.h"

#include <gio/gio.h>

namespace zandel::gtk {

Status launchDefaultForUri(const std::string& uri) {
    GError* raw = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw))
        return Done{};
    GErrorPtr error(raw);
    return fail(error ? error->message : "unknown error");
}

} // namespace zandel::gtk
