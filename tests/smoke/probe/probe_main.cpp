#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "probe.hpp"
#include "run.hpp"

// The shell with a probe in its window, for the smoke test only:
//   zarn_shell_probe [SCENARIO]   (default "window")
int main(int argc, char** argv) {
  using namespace zarn::shell;
  const std::string_view scenario = argc > 1 ? argv[1] : "window";
  const auto steps = probe_steps(scenario);
  if (!steps) {
    fmt::print(stderr, "unknown probe scenario: {}\n", scenario);
    return 2;
  }
  std::unique_ptr<Probe> probe;
  const WindowWatch watch{
      .opened = [&](GtkWindow* window,
                    WebKitWebView* view) { probe = std::make_unique<Probe>(window, view, *steps); },
      .navigation_refused = [](std::string_view uri) { probe_line("navigation refused", uri); },
  };
  return run(watch);
}
