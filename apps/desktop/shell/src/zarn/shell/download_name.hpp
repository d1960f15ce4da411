#pragma once

#include <filesystem>
#include <string_view>

namespace zarn::shell {

// Claims a file for a download suggested as `suggested` inside `folder`:
// only the bare file name is kept, and " (N)" goes before the extension until
// the name is free. The file is created empty and exclusively, so two
// downloads started together never get the same name. Throws
// std::system_error when the folder cannot take the file.
std::filesystem::path reserve_download_path(const std::filesystem::path& folder,
                                            std::string_view suggested);

}  // namespace zarn::shell
