/*
 * Checks an address against the allowed kinds before handing it to GIO; an empty result means the
 * launch succeeded.
 */
#include "zarn/shell/shell_open.hpp"

#include <gio/gio.h>

#include "zarn/shell/app_origin.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

std::optional<std::string> open_with_default_handler(std::string_view target) {
  if (!shell_open_allowed(target)) {
    return "only http, https, mailto and tel addresses can be opened";
  }
  const std::string uri(target);
  GError* raw = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw)) {
    // Takes over the error GLib allocated, whose message is copied before it is freed.
    const GErrorPtr error(raw);
    return std::string(error->message);
  }
  return std::nullopt;
}

}  // namespace zarn::shell
