#pragma once

#include <gtk/gtk.h>

namespace zarn::shell {

// Ends `application` as its window's close button does, so that everything
// a clean close does (the databases closed, the judged note written) is done
// on every way the program is told to end: SIGTERM (a logout, a shutdown),
// SIGINT, SIGHUP, and the display going away. Call once, on the main thread,
// before the application runs.
void quit_as_closed_on_signals(GtkApplication* application);

}  // namespace zarn::shell
