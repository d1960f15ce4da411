// zarn_damage_watch: prints "ready" once it watches the X display that
// DISPLAY names, then the wall clock (ms since the epoch) of every repaint of
// the screen, one line each, until it is stopped or the display goes away.
//
// What the window bench counts as a screen's end: the last time the X server
// changed the screen's pixels, which comes after the page's last change by the
// time the web engine takes to lay out, paint and hand over the frame.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

long long now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main() {
  const std::unique_ptr<Display, CloseDisplay> display(XOpenDisplay(nullptr));
  if (!display) {
    std::fprintf(stderr, "zarn_damage_watch: cannot open the display\n");
    return 1;
  }
  int event_base = 0;
  int error_base = 0;
  if (!XDamageQueryExtension(display.get(), &event_base, &error_base)) {
    std::fprintf(stderr, "zarn_damage_watch: the display has no DAMAGE extension\n");
    return 1;
  }
  // The root window's damage takes in every window drawn on the screen. One
  // event per change since the last one was taken, not one per rectangle.
  const Damage damage =
      XDamageCreate(display.get(), DefaultRootWindow(display.get()), XDamageReportNonEmpty);
  XSync(display.get(), False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (XEvent event; XNextEvent(display.get(), &event) == 0;) {
    if (event.type != event_base + XDamageNotify) continue;
    XDamageSubtract(display.get(), damage, None, None);
    std::printf("%lld\n", now_ms());
    std::fflush(stdout);
  }
  return 0;
}
