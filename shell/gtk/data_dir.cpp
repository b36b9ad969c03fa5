/*
 * Creates the per-user data directory for an identifier and returns its path, or an error carrying
 * the system's reason.
 */
#include "data_dir.h"

#include "gobject_ptr.h"

#include <cerrno>
#include <cstring>
#include <glib.h>
#include <glib/gstdio.h>

namespace zandel::gtk {

Result<std::string> ensureDataDirectory(const std::string& identifier) {
    GCharPtr path(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
    // An existing directory keeps its mode through the first call, so chmod narrows it to 0700.
    if (g_mkdir_with_parents(path.get(), 0700) != 0 || g_chmod(path.get(), 0700) != 0)
        return fail(std::string("cannot create ") + path.get() + ": " + std::strerror(errno));
    return std::string(path.get());
}

} // namespace zandel::gtk
