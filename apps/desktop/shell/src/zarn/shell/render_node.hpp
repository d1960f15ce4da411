#pragma once

#include <filesystem>

namespace zarn::shell {

// True when `dri_dir` (the system's /dev/dri) holds a render node, the device
// through which a program draws with a GPU. Without one, GL is a software
// rasterizer.
bool has_render_node(const std::filesystem::path& dri_dir);

}  // namespace zarn::shell
