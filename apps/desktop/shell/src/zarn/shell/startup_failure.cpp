/*
 * Builds an error dialog in which the folder button leaves the dialog open and any other response
 * destroys it. The details and the folder path travel in a heap copy tied to the response signal,
 * so they outlive the function that shows the dialog and are freed with the connection.
 */
#include "zarn/shell/startup_failure.hpp"

#include <fmt/format.h>

#include <string>

#include "zarn/shell/app_name.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

// Positive, because GTK's predefined responses are negative.
constexpr int kOpenFolder = 1;

struct Failure {
  std::string details;
  std::filesystem::path data_dir;
};

// The folder's own window lets the user copy, move or restore the file by hand.
void open_folder(GtkDialog* dialog, Failure& failure) {
  // Both calls can share this: the second runs only if the first gave a URI, so at most one of
  // them sets it.
  GError* raw = nullptr;
  const GCharPtr uri(g_filename_to_uri(failure.data_dir.c_str(), nullptr, &raw));
  if (uri &&
      gtk_show_uri_on_window(GTK_WINDOW(dialog), uri.get(), gtk_get_current_event_time(), &raw)) {
    return;
  }
  const GErrorPtr error(raw);
  // Built from the stored details each time, so a second failed try replaces the note instead of
  // adding another.
  const std::string text =
      fmt::format("{}\n\nThe folder could not be opened: {}", failure.details, error->message);
  g_object_set(dialog, "secondary-text", text.c_str(), nullptr);
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  if (response == kOpenFolder) {
    open_folder(dialog, *static_cast<Failure*>(data));
    return;
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void show_startup_failure(GtkApplication* application, std::string_view error,
                          const std::filesystem::path& database,
                          const std::filesystem::path& data_dir) {
  Failure failure{fmt::format("{}\n\nDatabase: {}", error, database.string()), data_dir};
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_NONE, "%s could not start", kAppName);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           failure.details.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Open Data Folder", kOpenFolder, "_Close",
                         GTK_RESPONSE_CLOSE, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  gtk_window_set_title(GTK_WINDOW(dialog), kAppName);
  // The failure is moved from here, so its text has to be in the dialog already.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), box(std::move(failure)),
      [](gpointer data, GClosure*) { unbox_delete<Failure>(data); }, GConnectFlags{});
  // Without a window or a hold, the application would end once control returns to its main loop.
  gtk_application_add_window(application, GTK_WINDOW(dialog));
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace zarn::shell
