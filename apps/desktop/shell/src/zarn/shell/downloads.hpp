#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>

namespace zarn::shell {

// Saves every download of the page (an <a download> of a blob) into the
// user's Downloads folder under a bare, unused file name; a download that
// cannot be saved is reported in a message box over the window.
void save_downloads_to_user_folder(WebKitWebContext* context);

// The user's Downloads folder (XDG), ~/Downloads when none is configured.
std::filesystem::path downloads_folder();

}  // namespace zarn::shell
