#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "zarn/host/app_context.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/dispatch/job_threads.hpp"
#include "zarn/host/dispatch/worker_pool.hpp"

namespace zarn::host::dispatch {

// Answers one call exactly once. `json_text` is JSON text either way: the
// result when ok, the error text as a JSON string otherwise.
using Reply = std::function<void(bool ok, std::string json_text)>;
// Runs `work` on the main thread (the GTK main loop, the test host's own thread).
using PostToMain = std::function<void(std::function<void()> work)>;

// Runs sync commands on the calling (main) thread, task commands on a small
// worker pool and network tasks each on a thread of its own; the answers of
// both are posted back to the main thread. Every
// exception of a body or a decoder ends here as the rejection text.
class Executor {
 public:
  Executor(const CommandTable& table, AppContext& app, PostToMain post_to_main,
           std::size_t workers = 4);
  // Stops the app's network transfers, so the tasks still running or queued
  // end at once, then waits for them.
  ~Executor();
  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  // False when `name` is no command: nothing is answered, the caller answers
  // "Command <name> not found". `payload` empty: the bridge delivered raw bytes.
  bool invoke(std::string_view name, std::optional<nlohmann::ordered_json> payload, Reply reply);

 private:
  struct Outcome {
    bool ok = false;
    std::string json_text;
    // A request far larger than an ordinary one: its memory is given back once answered.
    bool large = false;
  };
  // Runs the call; its request is freed on the way out.
  Outcome run(const Command& command, std::optional<nlohmann::ordered_json> payload);
  static void deliver(const Reply& reply, Outcome outcome);

  const CommandTable& table_;
  AppContext& app_;
  PostToMain post_to_main_;
  WorkerPool tasks_;
  // Network tasks wait on answers for up to their timeout: each on a thread
  // of its own, they hold up neither the database tasks nor one another.
  JobThreads network_tasks_;
};

// The rejection text of whatever a body or decoder threw (call inside a catch).
std::string current_error_text();

}  // namespace zarn::host::dispatch
