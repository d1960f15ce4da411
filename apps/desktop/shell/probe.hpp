#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <string_view>

namespace zarn::shell {

// ZARN_SHELL_PROBE=1 makes the program report on standard output what the
// window smoke test checks: bridge round-trips, the page's policy, a blob
// download, the file chooser, that a navigation away from the app origin is refused, local
// storage and the window size.
bool probe_requested();
void probe_line(std::string_view key, std::string_view value);

// Runs the checks once the first page has loaded.
class Probe {
 public:
  Probe(GtkWindow* window, WebKitWebView* view);
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  GtkWindow* window;
  WebKitWebView* view;
  gulong load_handler = 0;
  std::size_t step = 0;
  guint stdin_watch = 0;
  bool chooser_pointed = false;
};

}  // namespace zarn::shell
