#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zarn/host/app_context.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/dispatch/job_threads.hpp"
#include "zarn/host/dispatch/read_lanes.hpp"
#include "zarn/host/dispatch/worker_pool.hpp"

namespace zarn::host::dispatch {

// What one call answers: `json_text` is JSON text either way, the result when
// ok, the error text as a JSON string otherwise; `written` the tables of the
// database its statements wrote, answered or refused (a refused import may
// have kept part of its rows).
struct Outcome {
  bool ok = false;
  std::string json_text;
  std::vector<std::string> written;
};
// Answers one call exactly once, on the main thread.
using Reply = std::function<void(Outcome outcome)>;
// Runs `work` on the main thread (the GTK main loop, the test host's own thread).
using PostToMain = std::function<void(std::function<void()> work)>;
// Runs on the main thread a call whose name no command has (the window's
// own) and answers it.
using OtherCall = std::function<void(std::string name, Json payload)>;

// Runs every call off the main thread: sync commands in their arrival order
// from a thread of their own, which runs each write itself once the reads
// before it have ended and hands each read to a lane of its own, so that
// reads side by side run together; while the start's check of the user
// database is still to end, the writes wait for it on a thread of their own
// and the reads after them go on; task commands on a small worker pool and
// network tasks each on a thread of its own. The main thread only receives
// calls and is handed each finished answer through `post_to_main`. Every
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

  // A call as the bridge's request text (read_request), read on the sync
  // commands' thread in their order; a name no command has goes to `other`.
  void invoke_request(std::string request, Reply reply, OtherCall other);

 private:
  // On the sync thread: a write runs at once once no read runs, a read goes to a free lane.
  void run_in_order(const Command& command, std::optional<nlohmann::ordered_json> payload,
                    Reply reply);
  // Starts the command on its thread; on the sync thread a sync command takes its turn at once.
  void start(const Command& command, std::optional<nlohmann::ordered_json> payload, Reply reply,
             bool on_sync_thread);
  // Runs the call and hands its answer to the main thread; its request is freed on the way.
  void answer(const Command& command, std::optional<nlohmann::ordered_json> payload, Reply reply);
  // Runs the call; its request is freed on the way out.
  Outcome run(const Command& command, std::optional<nlohmann::ordered_json> payload);
  void post_answer(Reply reply, Outcome outcome);
  // Whether a write now waits for the start's check of the user database.
  bool writes_wait_for_check() const;

  const CommandTable& table_;
  AppContext& app_;
  PostToMain post_to_main_;
  WorkerPool tasks_;
  // Network tasks wait on answers for up to their timeout: each on a thread
  // of its own, they hold up neither the database tasks nor one another.
  JobThreads network_tasks_;
  ReadLanes read_lanes_{kReadLanes};
  WorkerPool reads_{kReadLanes};
  // The writes that came while the start's check was still to end, in their
  // order, and how many of them have not yet been answered.
  WorkerPool parked_{1};
  std::atomic<std::size_t> parked_writes_ = 0;
  // One thread, so that sync commands take their turns in the order they
  // came; ended first, as what it still runs may start tasks and reads.
  WorkerPool sync_{1};
};

// The rejection text of whatever a body or decoder threw (call inside a catch).
std::string current_error_text();

}  // namespace zarn::host::dispatch
