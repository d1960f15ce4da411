#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

#include "zarn/shell/navigation.hpp"

namespace zarn::shell {

// What a test build of the shell hears from the window; the shipped program
// watches nothing. Every member may be empty.
struct WindowWatch {
  // The window and its view exist, the page has not started loading yet.
  std::function<void(GtkWindow* window, WebKitWebView* view)> opened;
  RefusalReport navigation_refused;
};

}  // namespace zarn::shell
