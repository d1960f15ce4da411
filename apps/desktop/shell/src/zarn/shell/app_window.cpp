/*
 * Builds the main window around a WebKit view and serves the calls its page makes. The constructor
 * sets up context, view, bridge and window, and only then starts the load. A bridge call goes
 * through receive to the executor, which either yields an outcome to send or hands the call back
 * by name to answer_here, for the file dialog and for opening links. The dialog uses the GTK
 * window, so that way back has to run on the main thread.
 */
#include "zarn/shell/app_window.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/dispatch/executor.hpp"
#include "zarn/shell/app_name.hpp"
#include "zarn/shell/app_origin.hpp"
#include "zarn/shell/dialog_options.hpp"
#include "zarn/shell/downloads.hpp"
#include "zarn/shell/file_dialog.hpp"
#include "zarn/shell/icon.hpp"
#include "zarn/shell/navigation.hpp"
#include "zarn/shell/render_node.hpp"
#include "zarn/shell/scheme.hpp"
#include "zarn/shell/script_dialog.hpp"
#include "zarn/shell/shell_open.hpp"
#include "zarn/shell/web_languages.hpp"

namespace zarn::shell {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;
constexpr int kMinWidth = 1024;
constexpr int kMinHeight = 700;
constexpr int kIconSize = 256;

#ifdef NDEBUG
constexpr bool kDeveloperTools = false;
#else
constexpr bool kDeveloperTools = true;
#endif

// The page formats numbers in the first of these languages.
void set_preferred_languages(WebKitWebContext* context) {
  std::vector<std::string_view> names;
  for (const gchar* const* name = g_get_language_names(); *name != nullptr; ++name) {
    names.emplace_back(*name);
  }
  const std::vector<std::string> tags = web_view_languages(names);
  std::vector<const gchar*> list;
  // The list borrows its pointers from tags, which must not change until WebKit has been given the
  // list; the null marks its end.
  for (const std::string& tag : tags) list.push_back(tag.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_preferred_languages(context, list.data());
}

// The caller owns the returned context; the data manager stays alive through the context's own
// reference. Scheme and download handling are set up here, before a view exists that could load a
// page.
WebKitWebContext* make_web_context(const std::filesystem::path& data_dir) {
  // Local storage and the rest of the page's data persist under the local data directory.
  const auto base = (data_dir / "webview").string();
  GObjectPtr<WebKitWebsiteDataManager> data(
      webkit_website_data_manager_new("base-data-directory", base.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  set_preferred_languages(context);
  register_app_scheme(context);
  save_downloads_to_user_folder(context);
  return context;
}

void set_icon(GtkWindow* window) {
  const GObjectPtr<GdkPixbuf> icon(draw_app_icon(kIconSize));
  gtk_window_set_icon(window, icon.get());
  gtk_window_set_default_icon(icon.get());
}

}  // namespace

AppWindow::AppWindow(GtkApplication* application, const std::filesystem::path& data_dir,
                     host::dispatch::Executor& executor, const WindowWatch& watch)
    : executor_(executor),
      context_(make_web_context(data_dir)),
      content_(webkit_user_content_manager_new()) {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_developer_extras(settings.get(), kDeveloperTools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // Without a GPU, WebKit's GPU drawing runs on Mesa's software rasterizer,
  // which is slower than drawing on the CPU in the first place: under Xvfb it
  // cost the page load on ten years of data about 150 ms, and took CPU from
  // the calls the page waits for.
  if (!has_render_node("/dev/dri")) {
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }

  // The web context and the content manager can be set only while the view is constructed.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                       "user-content-manager", content_.get(), "settings",
                                       settings.get(), nullptr));
  // The handler captures this, so calls may arrive only while the AppWindow lives at this address.
  bridge_ = std::make_unique<Bridge>(
      content_.get(), view_,
      [this](std::string request, const Answer& answer) { receive(std::move(request), answer); });
  lock_navigation(view_, watch.navigation_refused);
  own_script_dialogs(view_);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  // The application runs as long as it has a window.
  gtk_window_set_application(window, application);
  gtk_widget_set_name(window_, "main");
  gtk_window_set_role(window, "main");
  gtk_window_set_title(window, kAppName);
  gtk_window_set_default_size(window, kWidth, kHeight);
  GdkGeometry min_size{};
  min_size.min_width = kMinWidth;
  min_size.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &min_size, GDK_HINT_MIN_SIZE);
  set_icon(window);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // Sets window_ to null when GTK destroys the window, so that the destructor doesn't destroy it
  // twice.
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_widget_destroyed), &window_);

  // Called before the load starts, so that a watcher can connect to the view's load signals in
  // time.
  if (watch.opened) watch.opened(window, view_);
  // A string_view promises no terminating null, hence the string; the temporary lives until the
  // call returns.
  webkit_web_view_load_uri(view_, std::string(kStartUri).c_str());
  gtk_widget_show_all(window_);
  gtk_window_present(window);
}

AppWindow::~AppWindow() {
  // Closing the window has destroyed it already (and cleared window_).
  if (window_ != nullptr) gtk_widget_destroy(window_);
}

// Both callbacks hold their own copy of the Answer, so the reply stays open after this method
// returns, whichever of them is used.
void AppWindow::receive(std::string request, const Answer& answer) {
  executor_.invoke_request(
      std::move(request), [answer](const host::dispatch::Outcome& a) { answer.send(a); },
      [this, answer](std::string name, nlohmann::ordered_json payload) {
        answer_here(name, payload, answer);
      });
}

void AppWindow::answer_here(std::string_view name, const nlohmann::ordered_json& payload,
                            const Answer& answer) {
  if (name == "plugin:dialog|open") {
    open_dialog(payload, answer);
  } else if (name == "plugin:shell|open") {
    // A payload that isn't an object is treated like a missing path, since both give end(): "x",
    // {} and {"path": 5} get the same rejection.
    const auto path = payload.is_object() ? payload.find("path") : payload.end();
    if (path == payload.end() || !path->is_string()) {
      answer.reject("invalid args `path` for command `open`: expected a text");
    } else if (const auto failure = open_with_default_handler(path->get<std::string>())) {
      // A value here is the failure text; without one the call counts as done and the page gets
      // null.
      answer.reject(*failure);
    } else {
      answer.resolve(nullptr);
    }
  } else {
    answer.reject(fmt::format("Command {} not found", name));
  }
}

void AppWindow::open_dialog(const nlohmann::ordered_json& payload, Answer answer) {
  DialogOptions options;
  try {
    options = parse_dialog_options(payload);
  } catch (const std::runtime_error& e) {
    answer.reject(fmt::format("invalid args `options` for command `open`: {}", e.what()));
    return;
  }
  // The callback copies answer and options, so it needs nothing from this call once the method has
  // returned.
  open_file_dialog(GTK_WINDOW(window_), options, [answer, options](std::vector<std::string> paths) {
    answer.resolve(dialog_answer(options, paths));
  });
}

}  // namespace zarn::shell
