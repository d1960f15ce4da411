/*
 * Looks a command up by name, runs it at once or as a background job, and answers with JSON text.
 * Failures become answers too: run catches what a body throws and current_error_text words it.
 */
#include "dispatch/executor.hpp"

#include <exception>
#include <new>

#include "app_error.hpp"
#include "error.hpp"
#include "json/writer.hpp"
#include "sqlite/error.hpp"

namespace zarn::host::dispatch {

// Call only from inside a catch handler: with no exception in flight, the bare throw ends the
// program.
std::string current_error_text() {
  try {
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
  // Runs before the members are destroyed, so transfers are told to stop before the job threads
  // are taken down.
  app_.transfers.request_stop();
}

Executor::Outcome Executor::run(const Command& command, const std::optional<Json>& payload) {
  try {
    Args args(command.name, command.keys, payload ? &*payload : nullptr, app_);
    json::Writer out;
    command.body(args, out);
    return {true, std::move(out).text()};
  } catch (...) {
    return {false, json::text(current_error_text())};
  }
}

// False means only that the name is unknown, and reply is then not called. A command that fails
// still returns true.
bool Executor::invoke(std::string_view name, std::optional<Json> payload, Reply reply) {
  const Command* command = table_.find(name);
  if (command == nullptr) return false;
  if (command->kind == Kind::Sync) {
    Outcome outcome = run(*command, payload);
    reply(outcome.ok, std::move(outcome.json_text));
    return true;
  }
  std::function<void()> job = [this, command, payload = std::move(payload),
                               reply = std::move(reply)]() mutable {
    Outcome outcome = run(*command, payload);
    // The reply is handed to the main thread, not called on the worker.
    post_to_main_([reply = std::move(reply), outcome = std::move(outcome)]() mutable {
      reply(outcome.ok, std::move(outcome.json_text));
    });
  };
  // Without a thread of its own, a network task queues with the others
  // rather than going unanswered.
  if (command->kind == Kind::NetworkTask && network_tasks_.try_post(job)) return true;
  tasks_.post(std::move(job));
  return true;
}

}  // namespace zarn::host::dispatch
