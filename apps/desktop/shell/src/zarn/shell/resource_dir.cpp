/*
 * Picks the resource folder by testing for "resources" beside the program, without checking that
 * the fallback exists.
 */
#include "zarn/shell/resource_dir.hpp"

namespace zarn::shell {

std::filesystem::path resource_dir_for(const std::filesystem::path& exe_dir) {
  if (std::filesystem::is_directory(exe_dir / "resources")) return exe_dir;
  return (exe_dir.parent_path() / "share" / ZARN_PACKAGE_NAME).lexically_normal();
}

}  // namespace zarn::shell
