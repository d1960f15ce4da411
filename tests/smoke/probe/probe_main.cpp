#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "probe.hpp"
#include "zarn/shell/run.hpp"

// The shell with a probe in its window, for the smoke test only:
//   zarn_shell_probe [SCENARIO]   (default "window")
int main(int argc, char** argv) {
  using namespace zarn::shell;
  const std::string_view name = argc > 1 ? argv[1] : "window";
  const auto scenario = probe_scenario(name);
  if (!scenario) {
    fmt::print(stderr, "unknown probe scenario: {}\n", name);
    return 2;
  }
  std::unique_ptr<Probe> probe;
  const WindowWatch watch{
      .opened =
          [&](GtkWindow* window, WebKitWebView* view) {
            probe = std::make_unique<Probe>(window, view, *scenario);
          },
      .navigation_refused = [](std::string_view uri) { probe_line("navigation refused", uri); },
  };
  return run(watch);
}
