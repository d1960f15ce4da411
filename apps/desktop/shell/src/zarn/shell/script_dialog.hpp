#pragma once

#include <webkit2/webkit2.h>

namespace zarn::shell {

// The page's alert and confirm open as the program's own dialogs over the
// window, titled with its name instead of the engine's "JavaScript - ADDRESS".
void own_script_dialogs(WebKitWebView* view);

}  // namespace zarn::shell
