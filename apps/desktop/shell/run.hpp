#pragma once

namespace zarn::shell {

// Builds the application, runs `setup_app` once, and serves the window
// "main" until it is closed. Returns the process exit status.
int run();

}  // namespace zarn::shell
