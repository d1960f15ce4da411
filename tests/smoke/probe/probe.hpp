#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zarn::shell {

// How the probe answers a file chooser that a step opens.
enum class Chooser { None, PickDownload, Cancel };

// How the probe answers a message dialog that a step opens, after reporting
// its title and text as "probe message dialog".
enum class Reply { None, Ok, Cancel };

// One thing the probe does in the window and reports as "probe NAME: VALUE".
struct Step {
  const char* name;
  // An async function body run in the page; its answer is reported as JSON.
  const char* script = nullptr;
  // Or an action on the window itself; it reports what it returns, if anything.
  std::optional<std::string> (*native)(GtkWindow* window, WebKitWebView* view) = nullptr;
  Chooser chooser = Chooser::None;
  Reply reply = Reply::None;
  // Time the page or the window gets to act on the step before the next one.
  int settle_ms = 0;
};

// What the probe does for a scenario named on its command line.
struct Scenario {
  std::span<const Step> steps;
  // A script run in every page before the page's own, after the bridge's.
  const char* at_document_start = nullptr;
};

// The scenario of that name; none for an unknown name.
std::optional<Scenario> probe_scenario(std::string_view name);

void probe_line(std::string_view key, std::string_view value);

// Runs the scenario's steps once the first page has loaded, then reports "probe done".
// The test closes the probe's standard input when it has seen enough; the
// window then closes as if the user had closed it.
class Probe {
 public:
  Probe(GtkWindow* window, WebKitWebView* view, const Scenario& scenario);
  ~Probe();
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  void run_step();
  void finish_step();

  GtkWindow* window;
  WebKitWebView* view;
  std::span<const Step> steps;
  std::size_t step = 0;
  gulong load_handler = 0;
  guint stdin_watch = 0;
  bool chooser_pointed = false;
};

}  // namespace zarn::shell
