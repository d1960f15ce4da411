#include "zarn/host/dispatch/executor.hpp"

#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <vector>

#include "zarn/core/error.hpp"
#include "zarn/core/sqlite/error.hpp"
#include "zarn/host/app_error.hpp"
#include "zarn/host/db/connection_manager.hpp"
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

Executor::Outcome Executor::run(const Command& command, std::optional<Json> payload) {
  const bool large_request = is_large_request(payload);
  Outcome outcome;
  try {
    std::optional<QueryOnlySteps> only_reads;
    if (command.only_reads) only_reads.emplace();
    Args args(command.name, command.keys, payload ? &*payload : nullptr, app_);
    json::Writer out;
    command.body(args, out);
    outcome = {true, std::move(out).text()};
  } catch (...) {
    outcome = {false, json::text(current_error_text())};
  }
  outcome.large = large_request;
  return outcome;
}

void Executor::deliver(const Reply& reply, Outcome outcome) {
  reply(outcome.ok, std::move(outcome.json_text));
  if (outcome.large) give_back_freed_heap_memory();
}

bool Executor::invoke(std::string_view name, std::optional<Json> payload, Reply reply) {
  const Command* command = table_.find(name);
  if (command == nullptr) return false;
  if (command->kind == Kind::Sync) {
    // Two statements: the request is freed before a large call's memory is given back.
    Outcome outcome = run(*command, std::move(payload));
    deliver(reply, std::move(outcome));
    return true;
  }
  std::function<void()> job = [this, command, payload = std::move(payload),
                               reply = std::move(reply)]() mutable {
    Outcome outcome = run(*command, std::move(payload));
    post_to_main_([reply = std::move(reply), outcome = std::move(outcome)]() mutable {
      deliver(reply, std::move(outcome));
    });
  };
  // Without a thread of its own, a network task queues with the others
  // rather than going unanswered.
  if (command->kind == Kind::NetworkTask && network_tasks_.try_post(job)) return true;
  tasks_.post(std::move(job));
  return true;
}

}  // namespace zarn::host::dispatch
