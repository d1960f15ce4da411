/*
 * Ties GLib's manual release calls to C++ ownership: deleters for unique_ptr, and a pair that
 * carries a callable through a C callback's user data pointer.
 */
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace zarn::shell {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GBytesUnref {
  void operator()(GBytes* b) const { g_bytes_unref(b); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesUnref>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

// Hands a callable to a C callback as user data; `unbox_delete` is its destroy notify.
template <typename F>
gpointer box(F f) {
  return std::make_unique<F>(std::move(f)).release();
}
template <typename F>
void unbox_delete(gpointer data) {
  // The temporary takes ownership and deletes at once. `F` must be the very type given to `box`,
  // since the pointer carries no type.
  std::unique_ptr<F>{static_cast<F*>(data)};
}

}  // namespace zarn::shell
