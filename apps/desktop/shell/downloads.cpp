/*
 * Saves a web context's downloads into the user's download folder. The context's download-started
 * signal attaches a handler to each download, and that handler sets the target file or cancels.
 */
#include "downloads.hpp"

#include <filesystem>
#include <system_error>

#include "download_name.hpp"
#include "gtk_util.hpp"

namespace zarn::shell {

namespace {

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const auto folder = downloads_folder();
  // The error code keeps a failure here from throwing, as this call stands outside the try block.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  try {
    const auto target = reserve_download_path(folder, suggested == nullptr ? "" : suggested);
    const GCharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
    if (uri != nullptr) {
      // The reserved empty file is ours to replace.
      webkit_download_set_allow_overwrite(download, TRUE);
      webkit_download_set_destination(download, uri.get());
      return TRUE;
    }
  } catch (const std::system_error&) {
  }
  // Reached when the reservation threw or the path has no URI form; TRUE tells WebKit that the
  // decision is made.
  webkit_download_cancel(download);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

}  // namespace

std::filesystem::path downloads_folder() {
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir != nullptr) {
    return dir;
  }
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

void save_downloads_to_user_folder(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace zarn::shell
