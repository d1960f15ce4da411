#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "zarn/host/app_context.hpp"
#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/dispatch/executor.hpp"

namespace zarn::testing {

// Calls commands the way the window does: through the real dispatcher, its
// argument decoding and its result text. Task commands are awaited.
class CommandCaller {
 public:
  // `app` has been through setup_app and outlives the caller.
  explicit CommandCaller(host::AppContext& app);

  // The command's JSON answer; a rejection throws std::runtime_error with its text.
  std::string call(std::string_view name, const nlohmann::ordered_json& args);
  // The whole answer, a rejection too; an unknown command throws.
  host::dispatch::Outcome answer(std::string_view name, const nlohmann::ordered_json& args);
  const host::dispatch::CommandTable& table() const { return table_; }

 private:
  host::dispatch::CommandTable table_;
  host::dispatch::Executor executor_;
};

}  // namespace zarn::testing
