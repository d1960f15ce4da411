/*
 * Looks for a render node by entry name; a missing or unreadable folder sets `ec` and counts as
 * having none.
 */
#include "zarn/shell/render_node.hpp"

#include <string_view>
#include <system_error>

namespace zarn::shell {

bool has_render_node(const std::filesystem::path& dri_dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dri_dir, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace zarn::shell
