// zarn_test_host: the real start-up, dispatcher and asset table behind HTTP on
// 127.0.0.1, for browser tests and whole-program checks. Never shipped.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <httplib.h>
#include <pthread.h>

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "assets.hpp"
#include "zarn/core/text/dates.hpp"
#include "zarn/host/app_context.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/dispatch/executor.hpp"
#include "zarn/host/dispatch/request_text.hpp"
#include "zarn/host/json/serialize.hpp"
#include "zarn/host/startup.hpp"

namespace {

using Json = nlohmann::ordered_json;
using zarn::host::AppContext;
namespace dispatch = zarn::host::dispatch;

// The tables of the user's database a command's statements wrote, by name,
// separated by commas: what the window's answer envelope carries as `written`.
constexpr const char* kWrittenHeader = "X-Tables-Written";

constexpr std::string_view kUsage =
    "usage: zarn_test_host --data-dir DIR [--resource-dir DIR] [--market-url URL] [--port N] "
    "[--today YYYY-MM-DD]";

struct Options {
  AppContext app;
  int port = 0;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options out;
  bool has_data_dir = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string_view value = argv[i + 1];
    if (flag == "--data-dir") {
      out.app.data_dir = value;
      has_data_dir = true;
    } else if (flag == "--resource-dir") {
      out.app.resource_dir = value;
    } else if (flag == "--market-url") {
      out.app.market_base_url = value;
    } else if (flag == "--port") {
      const auto res = std::from_chars(value.data(), value.data() + value.size(), out.port);
      if (res.ec != std::errc() || res.ptr != value.data() + value.size()) return std::nullopt;
    } else if (flag == "--today") {
      // Noon UTC, standing still: the same calendar day in UTC and in local
      // time anywhere within eleven hours of it, for every command.
      const std::optional<zarn::text::Date> day = zarn::text::parse_date(value);
      if (!day) return std::nullopt;
      out.app.clock = [now = std::chrono::sys_days(*day) + std::chrono::hours(12)] { return now; };
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || !has_data_dir) return std::nullopt;
  if (out.app.resource_dir.empty()) out.app.resource_dir = ZARN_DEFAULT_RESOURCE_DIR;
  return out;
}

// The host's "main thread", as the window's: it receives every call and hands
// over every answer, one at a time; the calls' work runs on the executor's threads.
class MainLoop {
 public:
  void post(std::function<void()> work) {
    {
      const std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
    }
    wake_.notify_one();
  }
  // Returns once stopped and every work posted before has run.
  void run() {
    for (;;) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty() || stopped_; });
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }
  void stop() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_one();
  }

 private:
  bool stopped_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
};

// Test-only state: queued file-dialog answers and the names of the commands called.
class TestState {
 public:
  void push_dialog(Json answer) {
    const std::lock_guard lock(mutex_);
    dialogs_.push_back(std::move(answer));
  }
  Json pop_dialog() {
    const std::lock_guard lock(mutex_);
    if (dialogs_.empty()) return nullptr;
    Json answer = std::move(dialogs_.front());
    dialogs_.pop_front();
    return answer;
  }
  void log_call(std::string name) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(name));
  }
  Json calls() {
    const std::lock_guard lock(mutex_);
    return Json(calls_);
  }

 private:
  std::mutex mutex_;
  std::deque<Json> dialogs_;
  std::vector<std::string> calls_;
};

// Sends the bytes as they are: a body set as content would be compressed
// anew by the library for every request that accepts it.
void send_as_is(httplib::Response& res, std::string bytes, const std::string& content_type) {
  if (bytes.empty()) return res.set_content(bytes, content_type);
  auto body = std::make_shared<const std::string>(std::move(bytes));
  res.set_content_provider(body->size(), content_type,
                           [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(body->data() + offset, length);
                           });
}

void answer(httplib::Response& res, int status, std::string json_text) {
  res.status = status;
  send_as_is(res, std::move(json_text), "application/json");
}

// The asset's bytes as stored (brotli) when the client takes them so,
// decoded otherwise.
void send_asset(const httplib::Request& req, httplib::Response& res,
                const zarn::assets::Asset& asset) {
  res.set_header("Vary", "Accept-Encoding");
  const auto stored = zarn::assets::stored_assets();
  const auto entry =
      std::ranges::lower_bound(stored, asset.key, {}, &zarn::assets::StoredAsset::key);
  if (req.get_header_value("Accept-Encoding").find("br") == std::string::npos ||
      entry == stored.end() || entry->key != asset.key) {
    return send_as_is(res, asset.bytes, std::string(asset.content_type));
  }
  res.set_header("Content-Encoding", "br");
  send_as_is(res, std::string(entry->compressed.begin(), entry->compressed.end()),
             std::string(asset.content_type));
}

std::string json_string(std::string_view text) {
  return zarn::host::json::text(Json(text));
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::cerr << kUsage << '\n';
    return 2;
  }
  // SIGTERM, SIGINT and SIGHUP end the host as the window's close does (the
  // databases closed, the judged note written): taken by one thread below,
  // blocked in every other.
  sigset_t quit_signals;
  sigemptyset(&quit_signals);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // Started in the background, a host would have some of them ignored.
    std::signal(signal, SIG_DFL);
    sigaddset(&quit_signals, signal);
  }
  pthread_sigmask(SIG_BLOCK, &quit_signals, nullptr);
  AppContext& app = options->app;
  try {
    zarn::host::setup_app(app);
  } catch (const std::exception& e) {
    std::cerr << "zarn_test_host: setup failed: " << e.what() << '\n';
    return 1;
  }

  MainLoop main_loop;
  TestState test_state;
  const dispatch::CommandTable table = zarn::host::build_command_table();
  dispatch::Executor executor(table, app,
                              [&](std::function<void()> work) { main_loop.post(std::move(work)); });

  httplib::Server server;
  // Answers leave at once instead of waiting for the client's delayed ack.
  server.set_tcp_nodelay(true);
  server.Post(R"(/ipc/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    test_state.log_call(name);
    if (name == "plugin:dialog|open")
      return answer(res, 200, zarn::host::json::text(test_state.pop_dialog()));

    std::optional<Json> payload;  // empty: a bytes payload
    if (req.get_header_value("Content-Type") != "application/octet-stream") {
      try {
        payload = req.body.empty() ? Json::object() : zarn::host::dispatch::parse_request(req.body);
      } catch (const std::invalid_argument& e) {
        return answer(res, 400, json_string(e.what()));
      }
    }
    // Nothing: no command has the name.
    auto promise = std::make_shared<std::promise<std::optional<dispatch::Outcome>>>();
    std::future<std::optional<dispatch::Outcome>> future = promise->get_future();
    main_loop.post([&executor, name, payload = std::move(payload), promise]() mutable {
      const bool taken = executor.invoke(name, std::move(payload), [promise](dispatch::Outcome a) {
        promise->set_value(std::move(a));
      });
      if (!taken) promise->set_value(std::nullopt);
    });
    const std::optional<dispatch::Outcome> a = future.get();
    if (!a) return answer(res, 404, json_string("Command " + name + " not found"));
    // The page asks again the reads of the tables the call wrote.
    res.set_header(kWrittenHeader, fmt::format("{}", fmt::join(a->written, ",")));
    answer(res, a->ok ? 200 : 400, a->json_text);
  });
  server.Post("/__test/dialog", [&](const httplib::Request& req, httplib::Response& res) {
    try {
      test_state.push_dialog(Json::parse(req.body));
      answer(res, 200, "null");
    } catch (const Json::exception& e) {
      answer(res, 400, json_string(e.what()));
    }
  });
  server.Get("/__test/calls", [&](const httplib::Request&, httplib::Response& res) {
    answer(res, 200, zarn::host::json::text(test_state.calls()));
  });
  server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    // The asset lookup wants the path as sent, still percent-encoded.
    const std::string_view target = req.target;
    const std::optional<zarn::assets::Asset> asset =
        zarn::assets::find_asset(target.substr(0, target.find('?')));
    if (!asset) {
      res.status = 404;
      return;
    }
    if (asset->is_html) {
      res.set_header("Content-Security-Policy",
                     std::string(zarn::assets::content_security_policy()));
    }
    send_asset(req, res, *asset);
  });

  const int port = options->port == 0
                       ? server.bind_to_any_port("127.0.0.1")
                       : (server.bind_to_port("127.0.0.1", options->port) ? options->port : -1);
  if (port < 0) {
    std::cerr << "zarn_test_host: cannot listen on 127.0.0.1:" << options->port << '\n';
    return 1;
  }
  std::cout << "listening http://127.0.0.1:" << port << std::endl;
  std::thread http([&server] { server.listen_after_bind(); });
  std::thread quit([&] {
    int signal = 0;
    sigwait(&quit_signals, &signal);
    // The calls in flight are answered first: their answers pass the main loop.
    server.stop();
    main_loop.stop();
  });
  main_loop.run();
  http.join();
  quit.join();
}
