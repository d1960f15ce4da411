/*
 * Runs a command through the executor and turns its callback into a plain return value. The
 * callback fills a promise on whichever thread delivers the answer, while the calling thread
 * blocks on the matching future.
 */
#include "zarn/testkit/command_caller.hpp"

#include <future>
#include <stdexcept>
#include <utility>

#include "zarn/host/command_registry.hpp"

namespace zarn::testing {

CommandCaller::CommandCaller(host::AppContext& app)
    : table_(host::build_command_table()),
      // Answers of task commands are delivered on the worker that ran them.
      executor_(table_, app, [](std::function<void()> work) { work(); }) {}

host::dispatch::Outcome CommandCaller::answer(std::string_view name,
                                              const nlohmann::ordered_json& args) {
  std::promise<host::dispatch::Outcome> promise;
  auto done = promise.get_future();
  // The callback holds the promise by reference, which works because this function waits for the
  // answer before the promise goes away. An unknown name must throw before that wait.
  const bool known = executor_.invoke(
      name, args, [&promise](host::dispatch::Outcome a) { promise.set_value(std::move(a)); });
  if (!known) throw std::runtime_error("Command " + std::string(name) + " not found");
  return done.get();
}

std::string CommandCaller::call(std::string_view name, const nlohmann::ordered_json& args) {
  host::dispatch::Outcome a = answer(name, args);
  if (!a.ok) throw std::runtime_error(std::string(name) + ": " + a.json_text);
  return std::move(a.json_text);
}

}  // namespace zarn::testing
