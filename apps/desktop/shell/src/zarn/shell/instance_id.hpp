#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zarn::shell {

// The application id under which one program per data folder runs: a second
// launch on the same folder hands over to the first. The usual folder keeps
// `base_id`, the name the desktop entry knows; any other folder gets an id of
// its own, so programs on different folders run side by side.
std::string instance_id(std::string_view base_id, const std::filesystem::path& data_dir,
                        const std::filesystem::path& usual_dir);

}  // namespace zarn::shell
