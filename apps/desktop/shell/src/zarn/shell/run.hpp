#pragma once

#include "zarn/shell/window_watch.hpp"

namespace zarn::shell {

// Builds the application, runs `setup_app` once, and serves the window
// "main" until it is closed; when setup fails, says why in a dialog. A launch
// on a data folder that a running program has open shows that program's
// window instead. Returns the process exit status.
int run(const WindowWatch& watch = {});

}  // namespace zarn::shell
