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

std::string CommandCaller::call(std::string_view name, const nlohmann::ordered_json& args) {
  std::promise<std::pair<bool, std::string>> answer;
  auto done = answer.get_future();
  const bool known = executor_.invoke(name, args, [&answer](bool ok, std::string text) {
    answer.set_value({ok, std::move(text)});
  });
  if (!known) throw std::runtime_error("Command " + std::string(name) + " not found");
  auto [ok, text] = done.get();
  if (!ok) throw std::runtime_error(std::string(name) + ": " + text);
  return text;
}

}  // namespace zarn::testing
