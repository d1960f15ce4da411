#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "probe.hpp"
#include "zarn/shell/gtk_util.hpp"

namespace zarn::shell {

namespace {

constexpr const char* kHealthCheck =
    "return await window.__ZARN_BRIDGE__.invoke('health_check', {});";

// The tables a write and a read name as written, heard before each answer.
constexpr const char* kWritten =
    "const heard = [];"
    "await window.__ZARN_BRIDGE__.invoke('create_category', { name: 'Probe' },"
    " (tables) => heard.push(tables));"
    "await window.__ZARN_BRIDGE__.invoke('list_categories', {}, (tables) => heard.push(tables));"
    "return heard;";

constexpr const char* kDownload =
    "const a = document.createElement('a');"
    "a.href = URL.createObjectURL(new Blob(['a,b\\n1,2\\n'], { type: 'text/csv' }));"
    "a.download = '../Probe-Export.CSV';"
    "document.body.appendChild(a); a.click(); a.remove();"
    "await new Promise((r) => setTimeout(r, 500)); return 'clicked';";

// A name with a line break, which the engine cannot send as a download's name.
constexpr const char* kUnsavable =
    "const a = document.createElement('a');"
    "a.href = URL.createObjectURL(new Blob(['not a page'], { type: 'text/plain' }));"
    "a.download = 'line\\nbreak.md';"
    "document.body.appendChild(a); a.click(); a.remove(); return 'clicked';";

constexpr const char* kPageKept =
    "return location.href + ' ' + (document.getElementById('root') !== null);";

constexpr const char* kOpenDialog =
    "return await window.__ZARN_BRIDGE__.invoke('plugin:dialog|open', { options: {"
    " multiple: true, title: 'Probe CSVs', filters: [{ name: 'CSV', extensions: ['csv'] }] } });";

// A frame inside the page calls the host through its own window's handler.
constexpr const char* kFrameCall =
    "const frame = document.createElement('iframe');"
    "document.body.appendChild(frame);"
    "const inner = frame.contentWindow;"
    "const handler = inner.webkit && inner.webkit.messageHandlers && "
    "inner.webkit.messageHandlers.zarn;"
    "try {"
    " if (!handler) return 'no handler';"
    " const message = JSON.stringify({ cmd: 'health_check', args: {} });"
    " return 'answered ' + await handler.postMessage(message);"
    "} catch (e) { return 'refused ' + e; } finally { frame.remove(); }";

std::optional<std::string> window_size(GtkWindow* window, WebKitWebView*) {
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  return fmt::format("{}x{}", width, height);
}

std::optional<std::string> location(GtkWindow*, WebKitWebView* view) {
  return webkit_web_view_get_uri(view);
}

// Asked to shrink below its minimum, the window stops at the minimum.
std::optional<std::string> shrink(GtkWindow* window, WebKitWebView*) {
  gtk_window_resize(window, 640, 480);
  return std::nullopt;
}

// The first size again, for the screenshot.
std::optional<std::string> restore(GtkWindow* window, WebKitWebView*) {
  gtk_window_resize(window, 1280, 1024);
  return std::nullopt;
}

// The bridge and what its answers name as written, the page's policy, downloads, the file chooser,
// a refused navigation, local storage and the window size.
constexpr Step kWindow[] = {
    {"health_check", kHealthCheck},
    {"written tables", kWritten},
    {"unknown command",
     "try { await window.__ZARN_BRIDGE__.invoke('no_such_command', {}); return 'resolved'; }"
     " catch (e) { return typeof e + ': ' + e; }"},
    {"frame call", kFrameCall},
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
    {.name = "download by a name the engine refuses", .script = kUnsavable, .settle_ms = 1500},
    {"page kept", kPageKept},
    {.name = "confirm",
     .script = "return window.confirm('Dismiss all 3 proposals?');",
     .reply = Reply::Ok},
    {.name = "confirm cancelled",
     .script = "return window.confirm('Dismiss?');",
     .reply = Reply::Cancel},
    {.name = "alert", .script = "window.alert('Saved.'); return 'closed';", .reply = Reply::Ok},
    {.name = "dialog", .script = kOpenDialog, .chooser = Chooser::PickDownload},
    {.name = "dialog cancelled", .script = kOpenDialog, .chooser = Chooser::Cancel},
    {.name = "navigate",
     .script =
         "setTimeout(() => { location.href = 'http://127.0.0.1:65001/away'; }, 0); return 'sent';",
     .settle_ms = 1500},
    {"title", "return document.title;"},
    {"stored before",
     "const before = localStorage.getItem('zarn:probe');"
     "localStorage.setItem('zarn:probe', 'kept'); return before;"},
    {.name = "window", .native = window_size},
    {.name = "location", .native = location},
    {.name = "shrink", .native = shrink, .settle_ms = 500},
    {.name = "window shrunk", .native = window_size},
    {.name = "restore", .native = restore, .settle_ms = 500},
};

// The page's number texts in the user's portfolio, for a run under a locale
// that names no language.
constexpr Step kLocale[] = {
    {"languages", "return navigator.languages.join(',');"},
    {.name = "portfolio value",
     .script = "const wait = (ms) => new Promise((r) => setTimeout(r, ms));"
               // the window may still be drawing its first screen: wait for what is clicked
               "const until = async (find) => { for (let i = 0; i < 100; i++, await wait(100)) {"
               " const found = find(); if (found) return found; } return null; };"
               "const value = () => document.querySelector('.summary-card .metric')?.textContent;"
               "const switcher = await until(() => document.querySelector('.portfolio-switcher'));"
               "if (!switcher) return 'no switcher';"
               "switcher.click();"
               "const mine = await until(() => [...document.querySelectorAll('[role=menuitem]')]"
               ".find((e) => e.textContent.includes('My Portfolio')));"
               "if (!mine) return 'no menu';"
               "mine.click();"
               "const shown = await until(() => switcher.textContent.includes('My Portfolio') &&"
               " document.querySelectorAll('.portfolio-holding-item').length === 2);"
               "return shown ? value() : 'not shown';",
     .settle_ms = 500},
};

// The text of the message box over the window, which is then closed.
std::optional<std::string> message_box(GtkWindow*, WebKitWebView*) {
  std::optional<std::string> text;
  GList* windows = gtk_window_list_toplevels();
  for (GList* it = windows; it != nullptr; it = it->next) {
    if (!GTK_IS_MESSAGE_DIALOG(it->data) || !gtk_widget_get_visible(GTK_WIDGET(it->data))) continue;
    char* primary = nullptr;
    char* secondary = nullptr;
    g_object_get(it->data, "text", &primary, "secondary-text", &secondary, nullptr);
    const GCharPtr owned_primary(primary);
    const GCharPtr owned_secondary(secondary);
    text = fmt::format("{} / {}", primary == nullptr ? "" : primary,
                       secondary == nullptr ? "" : secondary);
    gtk_dialog_response(GTK_DIALOG(it->data), GTK_RESPONSE_CLOSE);
  }
  g_list_free(windows);
  return text.value_or("none");
}

// A download into a Downloads "folder" that is a file: reported, the page kept.
constexpr Step kUnsaved[] = {
    {.name = "download", .script = kDownload, .settle_ms = 1000},
    {.name = "message", .native = message_box},
    {"page kept", kPageKept},
};

// The user's portfolio, with the decisions' prices counted as refreshed today
// (so nothing reaches for the network), and every call through the bridge
// counted until its answer was taken and the page drew the next frame; every
// change of the page (its elements, texts and canvas drawings) is noted with
// the frame that shows it.
constexpr const char* kLoadWatch = R"JS((() => {
  localStorage.setItem('zarn_data_source', 'Portfolio');
  localStorage.setItem('zarn:decisionPricesUpdatedAt', String(Date.now()));
  const watch = { calls: 0, inFlight: 0, firstSent: 0, lastAnswered: 0, lastDrawn: 0, lastShown: 0,
    answerBytes: 0, parseMs: 0 };
  window.__loadWatch = watch;
  // The bridge reads every answer with JSON.parse: its time, summed.
  const parse = JSON.parse;
  JSON.parse = function (...args) {
    const start = performance.now();
    try {
      return parse.apply(this, args);
    } finally {
      watch.parseMs += performance.now() - start;
    }
  };
  // After the caller's own reaction to the answer, then the frame that shows it.
  const drawn = () => {
    watch.lastAnswered = performance.now();
    setTimeout(() => requestAnimationFrame(() => setTimeout(() => {
      watch.inFlight--;
      watch.lastDrawn = performance.now();
    }, 0)), 0);
  };
  // The bridge's calls and answers pass the document as events.
  document.addEventListener('zarn-bridge-call', () => {
    if (watch.calls++ === 0) watch.firstSent = performance.now();
    watch.inFlight++;
  });
  // The answer event's detail is the call's number, a space and the answer's text.
  document.addEventListener('zarn-bridge-answer', (event) => {
    watch.answerBytes += String(event.detail).length;
    drawn();
  });
  let framePending = false;
  const changed = () => {
    if (framePending) return;
    framePending = true;
    requestAnimationFrame(() => setTimeout(() => {
      framePending = false;
      watch.lastShown = performance.now();
    }, 0));
  };
  new MutationObserver(changed).observe(document,
    { subtree: true, childList: true, attributes: true, characterData: true });
  for (const name of ['clearRect', 'fill', 'stroke', 'fillText', 'drawImage']) {
    const draw = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      changed();
      return draw.apply(this, args);
    };
  }
  // Once no call has been in flight and nothing has changed for 1.5 s since
  // `since`: when the screen last changed, in ms from the navigation.
  const wait = (ms) => new Promise((r) => setTimeout(r, ms));
  watch.settled = async (since = 0) => {
    for (let i = 0; i < 600; i++, await wait(100)) {
      const last = Math.max(watch.lastDrawn, watch.lastShown, since);
      if (watch.calls > 0 && watch.inFlight === 0 && performance.now() - last >= 1500) return last;
    }
    return null;
  };
  // The system clock's milliseconds of a time of the page, so that the
  // benchmark can set the page's times beside the screen's repaints.
  watch.wallClock = (at) => Math.round(performance.timeOrigin + at);
  // Clicks a tab; how long until its screen stays as it is, and its calls.
  watch.visit = async (label) => {
    const tab = [...document.querySelectorAll('nav.tabs button.tab')]
      .find((b) => b.textContent === label);
    if (!tab) return 'no tab ' + label;
    const { calls, answerBytes, parseMs } = watch;
    const start = performance.now();
    tab.click();
    const last = await watch.settled(start);
    if (last === null) return 'not settled';
    return { ms: Math.round(last - start), calls: watch.calls - calls,
      answerBytes: watch.answerBytes - answerBytes, parseMs: Math.round(watch.parseMs - parseMs),
      clickedAt: watch.wallClock(start), settledAt: watch.wallClock(performance.now()) };
  };
  // Clicks a tab in the first frame that shows the first screen's holdings,
  // while the page still asks for what the first screen does not need.
  watch.visitRightAfterFirstScreen = async (label) => {
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    for (let i = 0; !document.querySelector('.portfolio-holding-item'); i++, await frame()) {
      if (i > 6000) return 'no first screen';
    }
    return watch.visit(label);
  };
})();)JS";

// When the first screen stopped changing and when the probe saw it stay so,
// as the system clock's milliseconds (so that the benchmark can count from the
// program's launch), and, in ms from the navigation, when the last of its
// calls was answered and drawn.
constexpr const char* kFirstScreen =
    "const watch = window.__loadWatch;"
    "const last = await watch.settled();"
    "if (last === null) return 'not settled';"
    "return { navigatedAt: Math.round(performance.timeOrigin),"
    " shownAt: watch.wallClock(last), settledAt: watch.wallClock(performance.now()),"
    " load: Math.round(watch.lastDrawn),"
    " calls: watch.calls, firstSent: Math.round(watch.firstSent), answerBytes: watch.answerBytes,"
    " parseMs: Math.round(watch.parseMs),"
    " holdings: document.querySelectorAll('.portfolio-holding-item').length };";

// The memory of the program's process and of every process it started (the
// web engine's), in MiB: resident now and at its peak, summed.
std::optional<std::string> memory(GtkWindow*, WebKitWebView*) {
  std::map<int, int> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold spaces and parentheses.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    int parent = 0;
    rest >> state >> parent;
    parents[std::atoi(line.c_str())] = parent;
  }
  std::set<int> tree{static_cast<int>(getpid())};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents) {
      if (tree.contains(parent) && tree.insert(pid).second) grew = true;
    }
  }
  // kB of the status lines "VmRSS:" and "VmHWM:".
  const auto status_kb = [](int pid, std::string_view key) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(key)) return std::atol(line.c_str() + key.size());
    }
    return 0L;
  };
  long rss = 0;
  long peak = 0;
  for (const int pid : tree) {
    rss += status_kb(pid, "VmRSS:");
    peak += status_kb(pid, "VmHWM:");
  }
  return fmt::format(R"({{"processes":{},"rss":{},"peak":{},"programRss":{},"programPeak":{}}})",
                     tree.size(), rss / 1024, peak / 1024, status_kb(getpid(), "VmRSS:") / 1024,
                     status_kb(getpid(), "VmHWM:") / 1024);
}

// The first screen and every tab in turn, with the memory after each, for the
// window benchmark.
constexpr Step kScreens[] = {
    {"first screen", kFirstScreen},
    {.name = "memory first screen", .native = memory},
    {"tab Structure", "return await window.__loadWatch.visit('Structure');"},
    {.name = "memory Structure", .native = memory},
    {"tab Performance", "return await window.__loadWatch.visit('Performance');"},
    {.name = "memory Performance", .native = memory},
    {"tab Decisions", "return await window.__loadWatch.visit('Decisions');"},
    {.name = "memory Decisions", .native = memory},
    {"tab Categories", "return await window.__loadWatch.visit('Categories');"},
    {.name = "memory Categories", .native = memory},
    {"tab Yields", "return await window.__loadWatch.visit('Yields');"},
    {.name = "memory Yields", .native = memory},
    {"tab Cash-like", "return await window.__loadWatch.visit('Cash-like');"},
    {.name = "memory Cash-like", .native = memory},
    {"tab Portfolio", "return await window.__loadWatch.visit('Portfolio');"},
    {.name = "memory Portfolio", .native = memory},
    {"tab Structure again", "return await window.__loadWatch.visit('Structure');"},
    {"tab Performance again", "return await window.__loadWatch.visit('Performance');"},
    {.name = "memory at the end", .native = memory},
};

// A tab clicked right after the first screen, while the page asks for the rest.
constexpr Step kEarlyTab[] = {
    {"tab Structure right after the first screen",
     "return await window.__loadWatch.visitRightAfterFirstScreen('Structure');"},
};

// The large answers' way through the bridge, once the first screen has
// settled: for each call, the characters of its answer and the medians of five
// calls of the time from the call to its answer's arrival in the page, of
// JSON.parse's time for it and of the time until the call's promise was
// resolved. The bridge bench adds the host's side.
constexpr const char* kBridgeCalls = R"JS(
  const watch = window.__loadWatch;
  if (await watch.settled() === null) return 'not settled';
  const bridge = window.__ZARN_BRIDGE__;
  let arrived = 0;
  window.addEventListener('zarn-bridge-answer', () => { arrived = performance.now(); }, true);
  const sleeveId = (await bridge.invoke('get_sleeves', {}))[0].sleeveId;
  const calls = [
    ...['get_sleeve_transactions', 'get_sleeve_symbol_history', 'get_sleeve_performance_history',
      'get_sleeve_value_history'].map((command) => [command, { sleeveId }]),
    ['get_portfolio_history', { days: null }], ['get_modified_dietz', {}],
    ['list_cash_flows', {}], ['propose_allocation_decisions', {}]];
  const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
  const out = [];
  for (const [command, args] of calls) {
    const trips = [];
    const parses = [];
    const resolved = [];
    let chars = 0;
    for (let i = 0; i < 5; i++) {
      const { parseMs, answerBytes } = watch;
      const start = performance.now();
      await bridge.invoke(command, args);
      resolved.push(performance.now() - start);
      trips.push(arrived - start);
      parses.push(watch.parseMs - parseMs);
      chars = watch.answerBytes - answerBytes;
    }
    out.push({ command, args, chars, roundTripMs: median(trips), parseMs: median(parses),
      resolvedMs: median(resolved) });
  }
  return out;)JS";

constexpr Step kBridgeCost[] = {
    {"bridge calls", kBridgeCalls},
};

// The window with an empty page: the document stops loading before any of it
// is read, so what is left is the window's and the web engine's own start.
constexpr const char* kStopLoading = "window.stop();";

// When the probe has seen the empty page for 1.5 s, as the system clock's milliseconds.
constexpr const char* kEmptyScreen =
    "await new Promise((r) => setTimeout(r, 1500));"
    "return { navigatedAt: Math.round(performance.timeOrigin),"
    " settledAt: Math.round(performance.timeOrigin + performance.now()),"
    " elements: document.getElementsByTagName('*').length };";

constexpr Step kEmptyPage[] = {
    {"first screen", kEmptyScreen},
    {.name = "memory first screen", .native = memory},
};

// window.__waitFor(find): what `find` returns once it returns something,
// polled for up to 60 s (null after that).
constexpr const char* kWaitFor = R"JS(
  window.__waitFor = async (find) => {
    for (let i = 0; i < 600; i++) {
      const found = find();
      if (found) return found;
      await new Promise((r) => setTimeout(r, 100));
    }
    return null;
  };)JS";

// A start on a file the program cannot open: the notice above the screens,
// a restore from its first button, and what the notice says after it.
constexpr Step kDamagedStart[] = {
    {"damage notice", R"JS(
      return await window.__waitFor(() => {
        const notice = document.querySelector('section[aria-label="Database"]');
        return notice && notice.querySelector('button') ? notice.innerText : null;
      });)JS"},
    {"restore from the notice", R"JS(
      document.querySelector('section[aria-label="Database"] button').click();
      return await window.__waitFor(() => {
        const told = document.querySelector('section[aria-label="Database"] [role="status"]');
        return told ? told.innerText : null;
      });)JS"},
    {"notice buttons after the restore",
     "return document.querySelectorAll('section[aria-label=\"Database\"] button').length;"},
    {"health_check", kHealthCheck},
};

// The window up and answering, for the tests that start a second program beside it.
constexpr Step kServing[] = {
    {"health_check", kHealthCheck},
};

// A new scenario is a step table and a line here; the smoke test names it on
// the probe's command line.
constexpr std::array kScenarios = {
    std::pair{"window", Scenario{.steps = kWindow}},
    std::pair{"locale", Scenario{.steps = kLocale}},
    std::pair{"unsaved download", Scenario{.steps = kUnsaved}},
    std::pair{"screens", Scenario{.steps = kScreens, .at_document_start = kLoadWatch}},
    std::pair{"early tab", Scenario{.steps = kEarlyTab, .at_document_start = kLoadWatch}},
    std::pair{"bridge cost", Scenario{.steps = kBridgeCost, .at_document_start = kLoadWatch}},
    std::pair{"empty page", Scenario{.steps = kEmptyPage, .at_document_start = kStopLoading}},
    std::pair{"serving", Scenario{.steps = kServing}},
    std::pair{"damaged start", Scenario{.steps = kDamagedStart, .at_document_start = kWaitFor}},
};

}  // namespace

std::optional<Scenario> probe_scenario(std::string_view name) {
  for (const auto& [known, scenario] : kScenarios) {
    if (known == name) return scenario;
  }
  return std::nullopt;
}

}  // namespace zarn::shell
