#pragma once

#include <webkit2/webkit2.h>

namespace zarn::shell {

// Serves zarn://localhost/ from the compiled-in asset table, as a secure and
// CORS-enabled scheme.
void register_app_scheme(WebKitWebContext* context);

}  // namespace zarn::shell
