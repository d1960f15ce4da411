#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // glob patterns that ignore case
};

// The options of "plugin:dialog|open"; absent fields take their defaults.
struct DialogOptions {
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
};

// Reads the `options` object of the call's payload. Throws std::runtime_error
// with the reason when it is not shaped like the options above.
DialogOptions parse_dialog_options(const nlohmann::ordered_json& payload);

// A glob that matches the extension whatever its case: "csv" -> "*.[cC][sS][vV]".
std::string extension_glob(std::string_view extension);

// The call's answer: null when nothing was chosen, a list when `multiple`,
// else the one path.
nlohmann::ordered_json dialog_answer(const DialogOptions& options,
                                     const std::vector<std::string>& paths);

}  // namespace zarn::shell
