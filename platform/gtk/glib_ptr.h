#pragma once
// Owning handles for GLib, GObject and WebKit values: each frees its value with the matching
// unref or free function, so no early return leaks one.
#include <memory>

#include <glib-object.h>
#include <glib.h>

namespace orbelune::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct GFree {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct GErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct GStrvFree {
  void operator()(gchar** strings) const noexcept { g_strfreev(strings); }
};
struct GBytesUnref {
  void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};

// A reference to a GObject (or a WebKit/GTK object), released on destruction.
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over the caller's reference, sinking a floating one first.
template <typename T>
GObjectPtr<T> adopt_object(T* object) {
  if (object && g_object_is_floating(object)) g_object_ref_sink(object);
  return GObjectPtr<T>(object);
}

// Adds a reference of our own.
template <typename T>
GObjectPtr<T> retain_object(T* object) {
  if (object) g_object_ref(object);
  return GObjectPtr<T>(object);
}

using GCharPtr = std::unique_ptr<gchar, GFree>;
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GStrvPtr = std::unique_ptr<gchar*, GStrvFree>;
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace orbelune::gtk
