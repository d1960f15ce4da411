/*
 * Shows a GTK file chooser built from `DialogOptions` and delivers the chosen paths through a
 * callback. The call returns while the dialog is still open; the answer comes later from the main
 * loop, through the dialog's response signal. The callback lives on the heap and belongs to that
 * signal connection until the dialog is destroyed.
 */
#include "zarn/shell/file_dialog.hpp"

#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

using Done = std::function<void(std::vector<std::string>)>;

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  std::vector<std::string> paths;
  // Any other response, such as Cancel or closing the dialog, leaves `paths` empty, and `done`
  // still runs.
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* it = files; it != nullptr; it = it->next) {
      paths.emplace_back(static_cast<const char*>(it->data));
    }
    // The caller owns both the list and its strings; the paths were copied out above.
    g_slist_free_full(files, g_free);
  }
  // Answer before destroying: the destroy notify frees `done`.
  (*static_cast<Done*>(data))(std::move(paths));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void open_file_dialog(GtkWindow* parent, const DialogOptions& options, Done done) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = options.title       ? options.title->c_str()
                      : options.directory ? "Open Folder"
                                          : "Open File";
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      title, parent, action, "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  // Limits the choice to local files, as `on_response` asks for file names and not URIs.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  // Filters apply to choosing files, so a folder choice ignores them.
  if (!options.directory) {
    for (const auto& filter : options.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& pattern : filter.patterns) {
        gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
      }
      gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating reference
    }
  }
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The signal closure owns the boxed `done` and frees it with the dialog, even if no response
  // ever arrives.
  g_signal_connect_data(
      dialog, "response", G_CALLBACK(on_response), box(std::move(done)),
      [](gpointer data, GClosure*) { unbox_delete<Done>(data); }, GConnectFlags{});
  gtk_widget_show(dialog);
}

}  // namespace zarn::shell
