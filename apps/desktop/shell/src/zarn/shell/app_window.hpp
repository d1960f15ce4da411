#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "zarn/host/fwd.hpp"
#include "zarn/shell/bridge.hpp"
#include "zarn/shell/gtk_util.hpp"
#include "zarn/shell/window_watch.hpp"

namespace zarn::shell {

// The window "main" of `application` with its webview on the app origin.
// The page starts loading at once; its bridge calls are served from the main loop.
class AppWindow {
 public:
  AppWindow(GtkApplication* application, const std::filesystem::path& data_dir,
            host::dispatch::Executor& executor, const WindowWatch& watch);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

 private:
  void route(const std::string& name, nlohmann::ordered_json payload, Answer answer);
  void open_dialog(const nlohmann::ordered_json& payload, Answer answer);

  host::dispatch::Executor& executor_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<Bridge> bridge_;
};

}  // namespace zarn::shell
