#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string_view>

namespace zarn::shell {

// Tells a user who started the program from the menu why it could not start:
// the setup error, the database's path and a button that shows the data
// folder in the file browser. The dialog keeps `application` running until
// it is closed. Nothing in the folder is touched.
void show_startup_failure(GtkApplication* application, std::string_view error,
                          const std::filesystem::path& database,
                          const std::filesystem::path& data_dir);

}  // namespace zarn::shell
