// Owning pointers for GLib objects and strings.
#pragma once

#include <glib-object.h>
#include <memory>

namespace zandel::gtk {

// Drops one reference, so the pointer must be given a reference of its own, not a borrowed one.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFreeDeleter {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<gchar, GFreeDeleter>;

// g_error_free does not accept null; unique_ptr never calls its deleter for null.
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

} // namespace zandel::gtk
