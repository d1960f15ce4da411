#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "zarn/host/fwd.hpp"
#include "zarn/shell/bridge.hpp"
#include "zarn/shell/gtk_util.hpp"
#include "zarn/shell/window_watch.hpp"

namespace zarn::shell {

// The window "main" of `application` with its webview on the app origin.
// The page starts loading at once; its bridge calls are served off the main thread.
class AppWindow {
 public:
  AppWindow(GtkApplication* application, const std::filesystem::path& data_dir,
            host::dispatch::Executor& executor, const WindowWatch& watch);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

 private:
  // Every call goes to the host's executor; the few that need the window come back here.
  void receive(std::string request, const Answer& answer);
  void answer_here(std::string_view name, const nlohmann::ordered_json& payload,
                   const Answer& answer);
  void open_dialog(const nlohmann::ordered_json& payload, Answer answer);

  host::dispatch::Executor& executor_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<Bridge> bridge_;
};

}  // namespace zarn::shell
