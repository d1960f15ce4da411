#include "zarn/shell/quit_signals.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace zarn::shell {

namespace {

// How long the close may take once the display has gone before the program
// ends without it: a close that cannot finish must not leave it running.
constexpr std::chrono::seconds kCloseAfterDisplayLoss{20};

GtkApplication* quitting = nullptr;
std::atomic<bool> display_lost = false;

gboolean quit(gpointer application) {
  g_application_quit(G_APPLICATION(application));
  return G_SOURCE_REMOVE;
}

// Returning lets Xlib call the exit handler instead of ending the process.
int on_display_error(Display*) {
  return 0;
}

void on_display_exit(Display*, void*) {
  if (display_lost.exchange(true)) return;
  // Ahead of the display's own source, which stays ready from now on.
  g_idle_add_full(G_PRIORITY_HIGH, quit, quitting, nullptr);
  std::thread([] {
    std::this_thread::sleep_for(kCloseAfterDisplayLoss);
    _exit(1);
  }).detach();
}

}  // namespace

void quit_as_closed_on_signals(GtkApplication* application) {
  quitting = application;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, quit, application);
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    XSetIOErrorHandler(on_display_error);
    XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(display), on_display_exit, nullptr);
  }
}

}  // namespace zarn::shell
