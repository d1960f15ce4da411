/*
 * Carries a command call from its name and arguments to an answer posted to the main thread,
 * choosing the thread by the command's kind. invoke and invoke_request both lead through start to
 * answer, which runs the body, turns what it throws into error text and posts the outcome. Sync
 * commands first pass run_in_order on the single sync_ thread, where reads spread over lanes and a
 * write waits for the lanes to empty or is parked. Jobs hold their command by reference, so the
 * table must outlive them and not grow meanwhile.
 */
#include "zarn/host/dispatch/executor.hpp"

#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "zarn/core/error.hpp"
#include "zarn/core/sqlite/error.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
#include "zarn/host/dispatch/request_text.hpp"
#include "zarn/host/heap_policy.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::host::dispatch {

namespace {

// A request far beyond any ordinary one: the memory its values took is
// given back once it is answered, while the ordinary calls keep reusing
// theirs. (An answer is one text: freed, it goes back to the system whole.)
constexpr std::size_t kLargeRequestValues = 100'000;

// Counts the values of the request's lists and records, stopping once it is
// known to be large.
bool is_large_request(const std::optional<Json>& payload) {
  if (!payload) return false;
  std::size_t values = 0;
  // An explicit stack instead of recursion, so deep nesting costs no call stack. A list of 50,000
  // pairs counts 50,000 for itself and 2 for each pair, so the walk stops after 25,000 pairs.
  std::vector<const Json*> open{&*payload};
  while (!open.empty()) {
    const Json& value = *open.back();
    open.pop_back();
    if (!value.is_structured()) continue;
    values += value.size();
    if (values >= kLargeRequestValues) return true;
    for (const Json& inner : value) {
      if (inner.is_structured()) open.push_back(&inner);
    }
  }
  return false;
}

}  // namespace

std::string current_error_text() {
  try {
    // Rethrows the exception being handled to sort it by type; with none active this ends the
    // process. Handlers are tried in order, so std::exception has to follow the types derived from
    // it.
    throw;
  } catch (const AppError& e) {
    return e.what();
  } catch (const Rejection& e) {
    return e.what();
  } catch (const CoreError& e) {
    return AppError::core(e).what();
  } catch (const db::Error& e) {
    return AppError::database(e).what();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

Executor::Executor(const CommandTable& table, AppContext& app, PostToMain post_to_main,
                   std::size_t workers)
    : table_(table), app_(app), post_to_main_(std::move(post_to_main)), tasks_(workers) {}

Executor::~Executor() {
  app_.transfers.request_stop();
}

Outcome Executor::run(const Command& command, std::optional<Json> payload) {
  // Stands outside the try, so the tables written before a body threw are still reported.
  const WrittenTables written;
  Outcome result;
  try {
    // Lives inside the try block, so it has ended before the handler builds the error text.
    std::optional<QueryOnlySteps> only_reads;
    if (command.only_reads) only_reads.emplace();
    Args args(command.name, command.keys, payload ? &*payload : nullptr, app_);
    json::Writer out;
    command.body(args, out);
    result.json_text = std::move(out).text();
    result.ok = true;
  } catch (...) {
    result.json_text = json::text(current_error_text());
  }
  result.written.assign(written.tables().begin(), written.tables().end());
  return result;
}

void Executor::post_answer(Reply reply, Outcome outcome) {
  post_to_main_([reply = std::move(reply), outcome = std::move(outcome)]() mutable {
    reply(std::move(outcome));
  });
}

void Executor::answer(const Command& command, std::optional<Json> payload, Reply reply) {
  // Counted first, because the payload is moved away on the next line.
  const bool large_request = is_large_request(payload);
  Outcome outcome = run(command, std::move(payload));
  // The request is freed by now, its answer not yet handed over.
  if (large_request) give_back_freed_heap_memory();
  post_answer(std::move(reply), std::move(outcome));
}

bool Executor::writes_wait_for_check() const {
  // The parked count matters even after the check has ended: with writes A and B still parked, a
  // new write C must queue behind them rather than overtake.
  return parked_writes_.load() > 0 || (app_.conn_mgr && app_.conn_mgr->check_pending());
}

void Executor::run_in_order(const Command& command, std::optional<Json> payload, Reply reply) {
  if (!command.only_reads) {
    read_lanes_.wait_until_idle();
    if (!writes_wait_for_check()) return answer(command, std::move(payload), std::move(reply));
    // The write waits for the start's check off this thread, the writes after
    // it behind it, while the reads after it go on.
    ++parked_writes_;
    return parked_.post(
        [this, &command, payload = std::move(payload), reply = std::move(reply)]() mutable {
          answer(command, std::move(payload), std::move(reply));
          --parked_writes_;
        });
  }
  // Taken here rather than inside the job, so a write coming next waits for this read even if its
  // job has not begun.
  const std::size_t lane = read_lanes_.take();
  reads_.post(
      [this, &command, lane, payload = std::move(payload), reply = std::move(reply)]() mutable {
        {
          // The inner block ends this binding before the lane is given back for another read to
          // take.
          const ReadLane on_lane(lane);
          answer(command, std::move(payload), std::move(reply));
        }
        read_lanes_.give_back(lane);
      });
}

void Executor::start(const Command& command, std::optional<Json> payload, Reply reply,
                     bool on_sync_thread) {
  if (command.kind == Kind::Sync) {
    // Posting again from the sync thread would put this call behind those already queued.
    if (on_sync_thread) return run_in_order(command, std::move(payload), std::move(reply));
    return sync_.post(
        [this, &command, payload = std::move(payload), reply = std::move(reply)]() mutable {
          run_in_order(command, std::move(payload), std::move(reply));
        });
  }
  // The job moves its captures out when it runs, so it can run only once.
  std::function<void()> job = [this, &command, payload = std::move(payload),
                               reply = std::move(reply)]() mutable {
    answer(command, std::move(payload), std::move(reply));
  };
  // Without a thread of its own, a network task queues with the others
  // rather than going unanswered.
  if (command.kind == Kind::NetworkTask && network_tasks_.try_post(job)) return;
  tasks_.post(std::move(job));
}

bool Executor::invoke(std::string_view name, std::optional<Json> payload, Reply reply) {
  const Command* command = table_.find(name);
  if (command == nullptr) return false;
  start(*command, std::move(payload), std::move(reply), false);
  return true;
}

void Executor::invoke_request(std::string request, Reply reply, OtherCall other) {
  sync_.post([this, request = std::move(request), reply = std::move(reply),
              other = std::move(other)]() mutable {
    Request call;
    try {
      call = read_request(request);
    } catch (const std::invalid_argument& e) {
      return post_answer(
          std::move(reply),
          {.ok = false, .json_text = json::text(std::string(e.what())), .written = {}});
    }
    if (const Command* command = table_.find(call.name)) {
      return start(*command, std::move(call.args), std::move(reply), true);
    }
    // On this path reply is dropped uncalled; the answer is left to other.
    post_to_main_([other = std::move(other), call = std::move(call)]() mutable {
      other(std::move(call.name), std::move(call.args));
    });
  });
}

}  // namespace zarn::host::dispatch
