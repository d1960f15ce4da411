#include "probe.hpp"

#include <fmt/format.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gtk_util.hpp"

namespace zarn::shell {

namespace {

constexpr const char* kDownload =
    "const a = document.createElement('a');"
    "a.href = URL.createObjectURL(new Blob(['a,b\\n1,2\\n'], { type: 'text/csv' }));"
    "a.download = '../probe-export.csv';"
    "document.body.appendChild(a); a.click(); a.remove();"
    "await new Promise((r) => setTimeout(r, 500)); return 'clicked';";

struct Step {
  const char* name;
  const char* body;  // an async function body; its answer is reported as JSON
};

constexpr Step kSteps[] = {
    {"health_check", "return await window.__ZARN_BRIDGE__.invoke('health_check', {});"},
    {"unknown command",
     "try { await window.__ZARN_BRIDGE__.invoke('no_such_command', {}); return 'resolved'; }"
     " catch (e) { return typeof e + ': ' + e; }"},
    {"download", kDownload},
    {"download again", kDownload},
    {"navigate",
     "setTimeout(() => { location.href = 'http://127.0.0.1:65001/away'; }, 0); return 'sent';"},
    {"title", "return document.title;"},
    {"stored before",
     "const before = localStorage.getItem('zarn:probe');"
     "localStorage.setItem('zarn:probe', 'kept'); return before;"},
};
constexpr std::size_t kSettleBeforeTitle = 4;  // the navigation has had time to happen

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

void on_step_done(GObject* view, GAsyncResult* result, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  probe_line(kSteps[probe->step].name, js_text(view, result));
  if (++probe->step < std::size(kSteps)) {
    if (probe->step == kSettleBeforeTitle + 1) {
      g_timeout_add(
          1500, [](gpointer p) { return run_step(static_cast<Probe*>(p)), G_SOURCE_REMOVE; },
          probe);
    } else {
      run_step(probe);
    }
    return;
  }
  int width = 0;
  int height = 0;
  gtk_window_get_size(probe->window, &width, &height);
  probe_line("window", fmt::format("{}x{}", width, height));
  probe_line("location", webkit_web_view_get_uri(probe->view));
  probe_line("done", "");
}

// The test closes the probe's standard input when it has seen enough; the
// window then closes as if the user had closed it.
gboolean on_stdin(gint, GIOCondition, gpointer data) {
  char buffer[64];
  if (::read(0, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
  auto* probe = static_cast<Probe*>(data);
  probe->stdin_watch = 0;
  gtk_window_close(probe->window);
  return G_SOURCE_REMOVE;
}

void run_step(Probe* probe) {
  webkit_web_view_call_async_javascript_function(probe->view, kSteps[probe->step].body, -1, nullptr,
                                                 nullptr, nullptr, nullptr, on_step_done, probe);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* probe = static_cast<Probe*>(data);
  if (event != WEBKIT_LOAD_FINISHED) return;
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
  std::fflush(stdout);
}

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
