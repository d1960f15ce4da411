#include "zarn/shell/run.hpp"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/dispatch/executor.hpp"
#include "zarn/host/startup.hpp"
#include "zarn/shell/answer_queue.hpp"
#include "zarn/shell/app_window.hpp"
#include "zarn/shell/gtk_util.hpp"
#include "zarn/shell/instance_id.hpp"
#include "zarn/shell/quit_signals.hpp"
#include "zarn/shell/resource_dir.hpp"
#include "zarn/shell/startup_failure.hpp"

namespace zarn::shell {

namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;
constexpr int kPanicStatus = 101;

// What the start-up thread hands over: everything the program knows before
// it touches the display or the databases.
struct ShellContext {
  std::filesystem::path resource_dir;
};

ShellContext generate_context() {
  return ShellContext{resource_dir_for(std::filesystem::canonical("/proc/self/exe").parent_path())};
}

// Runs `work` on a thread with an 8 MiB stack and waits for it; false when
// the thread cannot be started.
bool run_on_large_stack(std::function<void()> work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool started = pthread_attr_setstacksize(&attr, kContextStack) == 0 &&
                       pthread_create(
                           &thread, &attr,
                           [](void* data) -> void* {
                             (*static_cast<std::function<void()>*>(data))();
                             return nullptr;
                           },
                           &work) == 0;
  pthread_attr_destroy(&attr);
  if (started) pthread_join(thread, nullptr);
  return started;
}

int setup_failed(const char* text) {
  fmt::print(stderr, "Failed to setup app: error encountered during setup hook: {}\n", text);
  return 1;
}

// The data folder as it is when XDG_DATA_HOME names none: the one a launch
// from the desktop's menu uses. Empty without a home folder.
std::filesystem::path usual_data_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  return std::filesystem::path(home) / ".local" / "share" / host::kAppIdentifier;
}

// Links resolved, so that every spelling of one folder names one instance.
std::filesystem::path resolved(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::error_code ec;
  auto real = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : real;
}

// What the application's activations share. The first runs the setup step and
// opens the window; a later one comes from a second launch on the same
// data folder and shows what this one has open instead.
struct Instance {
  Instance(host::AppContext& app, host::dispatch::Executor& executor, const WindowWatch& watch)
      : app(app), executor(executor), watch(watch) {}

  host::AppContext& app;
  host::dispatch::Executor& executor;
  const WindowWatch& watch;
  bool activated = false;
  std::optional<AppWindow> window;
  int status = 0;
};

void on_activate(GtkApplication* application, gpointer data) {
  auto& instance = *static_cast<Instance*>(data);
  if (instance.activated) {
    // Sorted by the last focus: the window, or the dialog that says why it is not there.
    if (GList* windows = gtk_application_get_windows(application)) {
      gtk_window_present(GTK_WINDOW(windows->data));
    }
    return;
  }
  instance.activated = true;
  host::AppContext& app = instance.app;
  // Before the window: a start that fails leaves no trace of the web view in
  // the data folder, and no bridge call can come ahead of the setup step.
  try {
    host::setup_app(app);
  } catch (const std::exception& e) {
    instance.status = setup_failed(e.what());
    show_startup_failure(application, e.what(), host::database_path(app.data_dir), app.data_dir);
    return;
  }
  instance.window.emplace(application, app.data_dir, instance.executor, instance.watch);
}

}  // namespace

int run(const WindowWatch& watch) {
  std::optional<ShellContext> context;
  std::string context_error;
  const bool started = run_on_large_stack([&] {
    try {
      context = generate_context();
    } catch (const std::exception& e) {
      context_error = e.what();
    }
  });
  if (!started) {
    fmt::print(stderr, "unable to create thread with 8MiB stack\n");
    return kPanicStatus;
  }
  if (!context) {
    fmt::print(stderr, "the generated context failed during creation: {}\n", context_error);
    return kPanicStatus;
  }

  // The desktop groups the window with the menu entry and icon of this name
  // (the Wayland application id and the X11 class come from it); GTK sets a
  // class of its own while it starts, so ours follows.
  const std::string app_id(host::kAppIdentifier);
  g_set_prgname(app_id.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    fmt::print(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }
  gdk_set_program_class(app_id.c_str());

  host::AppContext app;
  app.resource_dir = context->resource_dir;
  try {
    app.data_dir = host::default_data_dir();
  } catch (const std::exception& e) {
    return setup_failed(e.what());
  }

  const host::dispatch::CommandTable commands = host::build_command_table();
  AnswerQueue answers;
  host::dispatch::Executor executor(
      commands, app, [&answers](std::function<void()> work) { answers.post(std::move(work)); });
  Instance instance(app, executor, watch);
  const std::string id = instance_id(app_id, resolved(app.data_dir), resolved(usual_data_dir()));
  const GObjectPtr<GtkApplication> application(
      gtk_application_new(id.c_str(), G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application.get(), "activate", G_CALLBACK(on_activate), &instance);
  quit_as_closed_on_signals(application.get());
  const int status = g_application_run(G_APPLICATION(application.get()), 0, nullptr);
  return status != 0 ? status : instance.status;
}

}  // namespace zarn::shell
