/*
 * Drives the loaded page through a fixed list of checks and prints their results. The first
 * finished load starts run_step, whose script reports to on_step_done, which moves to the next
 * step; a timer answers file choosers meanwhile. After the last step the window's size is reported
 * before and after a shrink. The callbacks share the Probe through a bare pointer, so it must
 * outlive the timers and scripts it starts.
 */
#include "probe.hpp"

#include <fmt/format.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "downloads.hpp"
#include "gtk_util.hpp"

namespace zarn::shell {

namespace {

// The half-second wait gives the download time before a later step needs its file: answer_chooser
// looks for Probe-Export.CSV in the downloads folder, so the two names must agree.
constexpr const char* kDownload =
    "const a = document.createElement('a');"
    "a.href = URL.createObjectURL(new Blob(['a,b\\n1,2\\n'], { type: 'text/csv' }));"
    "a.download = '../Probe-Export.CSV';"
    "document.body.appendChild(a); a.click(); a.remove();"
    "await new Promise((r) => setTimeout(r, 500)); return 'clicked';";

// How the probe answers a file chooser that a step opens.
enum class Chooser { None, PickDownload, Cancel };

struct Step {
  const char* name;
  const char* body;  // an async function body; its answer is reported as JSON
  Chooser chooser = Chooser::None;
  bool settle = false;  // give the page time to act on it before the next step
};

constexpr const char* kOpenDialog =
    "return await window.__ZARN_BRIDGE__.invoke('plugin:dialog|open', { options: {"
    " multiple: true, title: 'Probe CSVs', filters: [{ name: 'CSV', extensions: ['csv'] }] } });";

// Order matters: the dialog step picks a file that the download steps save, and title is read only
// after navigate has settled. The last step returns what an earlier run stored, so fresh storage
// gives null and the next run "kept".
constexpr Step kSteps[] = {
    {"health_check", "return await window.__ZARN_BRIDGE__.invoke('health_check', {});"},
    {"unknown command",
     "try { await window.__ZARN_BRIDGE__.invoke('no_such_command', {}); return 'resolved'; }"
     " catch (e) { return typeof e + ': ' + e; }"},
    {"shell open refused",
     "try { await window.__ZARN_BRIDGE__.invoke('plugin:shell|open',"
     " { path: 'file:///etc/passwd', with: 'sh' }); return 'opened'; }"
     " catch (e) { return typeof e + ': ' + e; }"},
    {"inline script",
     "const s = document.createElement('script'); s.textContent = 'window.__zarnInline = 1;';"
     "document.head.appendChild(s); s.remove();"
     "return window.__zarnInline === undefined ? 'blocked' : 'ran';"},
    {"download", kDownload},
    {"download again", kDownload},
    {"dialog", kOpenDialog, Chooser::PickDownload},
    {"dialog cancelled", kOpenDialog, Chooser::Cancel},
    {"navigate",
     "setTimeout(() => { location.href = 'http://127.0.0.1:65001/away'; }, 0); return 'sent';",
     Chooser::None, true},
    {"title", "return document.title;"},
    {"stored before",
     "const before = localStorage.getItem('zarn:probe');"
     "localStorage.setItem('zarn:probe', 'kept'); return before;"},
};

// A failed call gives no value and sets the error instead; a value without a JSON form, such as
// undefined, gives null text.
std::string js_text(GObject* view, GAsyncResult* result) {
  GError* raw = nullptr;
  const GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &raw));
  if (!value) {
    const GErrorPtr error(raw);
    return fmt::format("error {}", error->message);
  }
  const GCharPtr json(jsc_value_to_json(value.get(), 0));
  return json ? json.get() : "undefined";
}

void run_step(Probe* probe);

void report_window_size(Probe* probe, std::string_view key) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(probe->window, &width, &height);
  probe_line(key, fmt::format("{}x{}", width, height));
}

void on_step_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe_line(kSteps[probe->step].name, js_text(view, result));
  if (++probe->step < std::size(kSteps)) {
    // The step index already points at the next entry: after navigate (index 8) it is 9, and
    // kSteps[8].settle delays title by 1500 ms.
    if (kSteps[probe->step - 1].settle) {
      g_timeout_add(
          1500, [](gpointer p) { return run_step(static_cast<Probe*>(p)), G_SOURCE_REMOVE; },
          probe);
    } else {
      run_step(probe);
    }
    return;
  }
  report_window_size(probe, "window");
  probe_line("location", webkit_web_view_get_uri(probe->view));
  // Asked to shrink below its minimum, the window stops at the minimum; then
  // it gets its first size back for the screenshot.
  gtk_window_resize(probe->window, 640, 480);
  // A resize takes effect through the window system after the call returns, so the size is read
  // half a second later.
  g_timeout_add(
      500,
      [](gpointer data) {
        auto* probe = static_cast<Probe*>(data);
        report_window_size(probe, "window shrunk");
        gtk_window_resize(probe->window, 1280, 1024);
        g_timeout_add(
            500,
            [](gpointer) {
              probe_line("done", "");
              return G_SOURCE_REMOVE;
            },
            nullptr);
        return G_SOURCE_REMOVE;
      },
      probe);
}

// The test closes the probe's standard input when it has seen enough; the
// window then closes as if the user had closed it.
gboolean on_stdin(gint, GIOCondition, gpointer data) {
  char buffer[64];
  // Input is thrown away; only end of file (0) or an error (-1) goes on to close the window.
  if (::read(0, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
  auto* probe = static_cast<Probe*>(data);
  // Returning G_SOURCE_REMOVE destroys this source, so the id is cleared to keep the destructor
  // from removing it again.
  probe->stdin_watch = 0;
  gtk_window_close(probe->window);
  return G_SOURCE_REMOVE;
}

// Gives the last visible chooser in GTK's list, or null. Only the list is freed; the windows in it
// are borrowed.
GtkFileChooserDialog* find_chooser() {
  GtkFileChooserDialog* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    if (GTK_IS_FILE_CHOOSER_DIALOG(it->data) && gtk_widget_get_visible(GTK_WIDGET(it->data))) {
      found = GTK_FILE_CHOOSER_DIALOG(it->data);
    }
  }
  g_list_free(windows);
  return found;
}

// Polled until the chooser is up (and, when picking, shows the file selected).
gboolean answer_chooser(gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  GtkFileChooserDialog* dialog = find_chooser();
  if (dialog == nullptr) return G_SOURCE_CONTINUE;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  if (kSteps[probe->step].chooser == Chooser::Cancel) {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
  }
  const auto file = downloads_folder() / "Probe-Export.CSV";
  if (!probe->chooser_pointed) {
    probe_line("dialog title", gtk_window_get_title(GTK_WINDOW(dialog)));
    gtk_file_chooser_select_filename(chooser, file.c_str());
    probe->chooser_pointed = true;
    return G_SOURCE_CONTINUE;
  }
  // The selection may show up later than the call that asked for it, so each further tick looks
  // again and repeats the request if needed. With the chooser first seen at 400 ms, the earliest
  // accept comes at 600 ms.
  GSList* chosen = gtk_file_chooser_get_filenames(chooser);
  const bool ready = chosen != nullptr;
  g_slist_free_full(chosen, g_free);
  if (!ready) {
    gtk_file_chooser_select_filename(chooser, file.c_str());
    return G_SOURCE_CONTINUE;
  }
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return G_SOURCE_REMOVE;
}

void run_step(Probe* probe) {
  if (kSteps[probe->step].chooser != Chooser::None) {
    probe->chooser_pointed = false;
    // Started before the script, whose promise stays open until the chooser is answered.
    g_timeout_add(200, answer_chooser, probe);
  }
  webkit_web_view_call_async_javascript_function(probe->view, kSteps[probe->step].body, -1, nullptr,
                                                 nullptr, nullptr, nullptr, on_step_done, probe);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
  // Disconnected at the first finished load, so that later loads don't start the steps again.
  g_signal_handler_disconnect(view, probe->load_handler);
  probe->load_handler = 0;
  run_step(probe);
}

}  // namespace

bool probe_requested() {
  const char* v = std::getenv("ZARN_SHELL_PROBE");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

void probe_line(std::string_view key, std::string_view value) {
  fmt::print("probe {}: {}\n", key, value);
  // Standard output into a pipe is buffered in blocks; without the flush the reader would wait for
  // lines already printed.
  std::fflush(stdout);
}

// Holds a reference on the view, so the destructor can still disconnect from it after the window
// is gone; the window is only borrowed.
Probe::Probe(GtkWindow* window, WebKitWebView* view)
    : window(window), view(WEBKIT_WEB_VIEW(g_object_ref(view))) {
  load_handler = g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
  stdin_watch = g_unix_fd_add(0, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_stdin, this);
}

Probe::~Probe() {
  if (load_handler != 0) g_signal_handler_disconnect(view, load_handler);
  if (stdin_watch != 0) g_source_remove(stdin_watch);
  g_object_unref(view);
}

}  // namespace zarn::shell
