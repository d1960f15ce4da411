#pragma once

#include <filesystem>

namespace zarn::shell {

// The folder whose "resources" subfolder holds the shipped files, found from
// the program's own folder: beside the program in the build tree, else
// <prefix>/share/<package> of an installed program. Either way the program
// can be moved with its folders; no absolute path is compiled in.
std::filesystem::path resource_dir_for(const std::filesystem::path& exe_dir);

}  // namespace zarn::shell
