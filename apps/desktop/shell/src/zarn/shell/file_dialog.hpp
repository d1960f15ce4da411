#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "zarn/shell/dialog_options.hpp"

namespace zarn::shell {

// Shows a modal file chooser over `parent`; `done` receives the chosen paths
// (none when cancelled) once the user has answered.
void open_file_dialog(GtkWindow* parent, const DialogOptions& options,
                      std::function<void(std::vector<std::string>)> done);

}  // namespace zarn::shell
