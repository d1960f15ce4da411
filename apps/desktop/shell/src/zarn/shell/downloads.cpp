/*
 * Gives each download of a web context a destination in the user's folder and shows failures in a
 * message box. The context's start signal hooks two handlers onto the new download: one reserves a
 * file and hands WebKit its URI, the other reports a later failure. When no file can be reserved,
 * the first handler reports it and cancels the download.
 */
#include "zarn/shell/downloads.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "zarn/core/error.hpp"
#include "zarn/shell/download_name.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

// Tells the user, over the window the download came from, that no file was saved.
void report_unsaved(WebKitDownload* download, std::string_view reason) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  // A view outside any window is its own toplevel, hence the window test below; the dialog then
  // opens without a parent.
  GtkWidget* top = view == nullptr ? nullptr : gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "The download was not saved");
  // A string_view need not end in a null byte, which "%s" relies on. The fixed format keeps
  // percent signs in the reason literal.
  const std::string text(reason);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
  // The box is shown without blocking, so it destroys itself once answered.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const auto folder = downloads_folder();
  std::error_code ec;
  // The error is not checked here: if the folder is still missing, reserving the file below fails
  // and is reported with its reason.
  std::filesystem::create_directories(folder, ec);
  try {
    const auto target = reserve_download_path(folder, suggested == nullptr ? "" : suggested);
    const GCharPtr uri(g_filename_to_uri(target.c_str(), nullptr, nullptr));
    if (uri == nullptr) throw std::system_error(EILSEQ, std::generic_category(), target);
    // The reserved empty file is ours to replace.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
  } catch (const std::system_error& e) {
    report_unsaved(download, fmt::format("No file could be made in {}: {}", folder.string(),
                                         os_error_message(e.code().value())));
    webkit_download_cancel(download);
  }
  // TRUE tells WebKit that the destination has been dealt with here, also after a cancel.
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  // A download cancelled here has been reported already.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    return;
  report_unsaved(download, error->message);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
}

}  // namespace

std::filesystem::path downloads_folder() {
  // GLib owns this string, so it is copied into the path and not freed.
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir != nullptr) {
    return dir;
  }
  return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

void save_downloads_to_user_folder(WebKitWebContext* context) {
  // Each call connects another handler, so call this once per context.
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace zarn::shell
