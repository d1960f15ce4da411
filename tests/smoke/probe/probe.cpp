/*
 * Plays a scenario's steps one after another on the GTK main loop and prints what each one gives.
 * The first finished load starts run_step, which sets up any dialog answer and then starts a
 * script or calls a native action; finish_step moves on to the next step, at once or after a wait.
 * The callbacks receive the Probe as a plain pointer and read its current step index, so a step's
 * result and dialog answers must be handled before that index advances.
 */
#include "probe.hpp"

#include <fmt/format.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>

#include "zarn/shell/downloads.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

std::string js_text(GObject* view, GAsyncResult* result) {
  GError* raw = nullptr;
  const GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  // A null result means the script failed and the error is set; it is owned from here so that it
  // is freed after its message is copied.
  if (!value) {
    const GErrorPtr error(raw);
    return fmt::format("error {}", error->message);
  }
  const GCharPtr json(jsc_value_to_json(value.get(), 0));
  // There is no JSON text for a value such as undefined, so that is reported by name.
  return json ? json.get() : "undefined";
}

void on_script_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  // The name has to be read before finish_step, which advances the index.
  probe_line(probe->steps[probe->step].name, js_text(view, result));
  probe->finish_step();
}

gboolean on_stdin(gint, GIOCondition, gpointer data) {
  char buffer[64];
  // Input is read and dropped. Only end of file or a read error goes on to close the window.
  if (::read(0, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
  auto* probe = static_cast<Probe*>(data);
  // Returning G_SOURCE_REMOVE destroys this source, so the id is cleared to keep the destructor
  // from removing it a second time.
  probe->stdin_watch = 0;
  gtk_window_close(probe->window);
  return G_SOURCE_REMOVE;
}

GtkFileChooserDialog* find_chooser() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      found = GTK_FILE_CHOOSER_DIALOG(it->data);
    }
  }
  // Frees the list only; the windows in it are borrowed, and so is the returned dialog.
  g_list_free(windows);
  return found;
}

// Polled until the chooser is up (and, when picking, shows the file selected).
gboolean answer_chooser(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GtkFileChooserDialog* dialog = find_chooser();
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (probe->steps[probe->step].chooser == Chooser::Cancel) {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
  }
  // This is the name the window scenario's download steps ask for, so they come before the dialog
  // step that picks it.
  const auto file = downloads_folder() / "Probe-Export.CSV";
  // The first round only reports the title and asks for the file. The chooser applies a selection
  // later, so accepting in the same round could return no file.
  if (!probe->chooser_pointed) {
    probe_line("dialog title", gtk_window_get_title(GTK_WINDOW(dialog)));
    gtk_file_chooser_select_filename(chooser, file.c_str());
    probe->chooser_pointed = true;
    return G_SOURCE_CONTINUE;
  }
  GSList* chosen = gtk_file_chooser_get_filenames(chooser);
  const bool ready = chosen != nullptr;
  g_slist_free_full(chosen, g_free);
  if (!ready) {
    // The selection has not taken effect yet, so it is requested again and checked in the next
    // round, 200 ms later.
    gtk_file_chooser_select_filename(chooser, file.c_str());
    return G_SOURCE_CONTINUE;
  }
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_REMOVE;
}

GtkMessageDialog* find_message_dialog() {
  GtkMessageDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      found = GTK_MESSAGE_DIALOG(it->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Polled until the dialog is up.
gboolean answer_message_dialog(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GtkMessageDialog* dialog = find_message_dialog();
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  char* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  // g_object_get hands over a copy of the text, which this frees.
  const GCharPtr owned(text);
  probe_line("message dialog",
             fmt::format("{} / {}", gtk_window_get_title(GTK_WINDOW(dialog)), text ? text : ""));
  // The poll is started only for a reply other than None, so anything but Ok here means Cancel.
  const bool ok = probe->steps[probe->step].reply == Reply::Ok;
  gtk_dialog_response(GTK_DIALOG(dialog), ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
  return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Only the first finished load may start the steps; a later load, such as one a step causes,
  // would otherwise run a step out of turn.
  g_signal_handler_disconnect(view, probe->load_handler);
  probe->load_handler = 0;
  probe->run_step();
}

}  // namespace

void probe_line(std::string_view key, std::string_view value) {
  fmt::print("probe {}: {}\n", key, value);
  // Output to a pipe is buffered in blocks, so without the flush a waiting reader would not see
  // the line in time.
  std::fflush(stdout);
}

// The view is referenced so that it is still valid when the destructor disconnects from it; the
// window is only borrowed.
Probe::Probe(GtkWindow* window, WebKitWebView* view, const Scenario& scenario)
    : window(window), view(WEBKIT_WEB_VIEW(g_object_ref(view))), steps(scenario.steps) {
  if (scenario.at_document_start != nullptr) {
    WebKitUserScript* script =
        webkit_user_script_new(scenario.at_document_start, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(this->view),
                                           script);
    // The content manager holds its own reference to the script.
    webkit_user_script_unref(script);
  }
  load_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  // A closed pipe may report only a hang-up, with nothing to read, so both conditions are watched.
  stdin_watch = g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, this);
}

Probe::~Probe() {
  if (load_handler != 0) g_signal_handler_disconnect(view, load_handler);
  if (stdin_watch != 0) g_source_remove(stdin_watch);
  g_object_unref(view);
}

void Probe::run_step() {
  if (step == steps.size()) {
    probe_line("done", "");
    return;
  }
  const Step& current = steps[step];
  // The polls start before the script because a script that opens a dialog does not finish until
  // the dialog is answered.
  if (current.chooser != Chooser::None) {
    chooser_pointed = false;
    g_timeout_add(200, answer_chooser, this);
  }
  if (current.reply != Reply::None) g_timeout_add(100, answer_message_dialog, this);
  if (current.script != nullptr) {
    // A length of -1 means the text ends at its null character. The call returns at once, and
    // on_script_done finishes the step later.
    webkit_web_view_call_async_javascript_function(view, current.script, -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_script_done, this);
    return;
  }
  // A step without a script must have a native action. One that returns nothing, such as a resize,
  // prints no line.
  if (const auto value = current.native(window, view)) probe_line(current.name, *value);
  finish_step();
}

void Probe::finish_step() {
  // The wait belongs to the step just done, so it is read as the index moves on: a step with 1500
  // holds back its successor for 1.5 s.
  const int settle_ms = steps[step++].settle_ms;
  if (settle_ms == 0) {
    run_step();
    return;
  }
  g_timeout_add(
      settle_ms,
      [](gpointer data) {
        static_cast<Probe*>(data)->run_step();
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace zarn::shell
