#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "dispatch/args.hpp"

namespace zarn::host::dispatch {

// A task runs off the main thread; a network task is a task that waits on
// the market-data service.
enum class Kind { Sync, Task, NetworkTask };

// Returns the command's result; nullptr for a command that returns nothing.
using Body = std::function<nlohmann::ordered_json(Args&)>;

struct Command {
  std::string name;
  Kind kind;
  std::vector<std::string> keys;  // payload keys in declaration order (after connMgr/appHandle)
  Body body;
};

class CommandTable {
 public:
  // A name can be registered once; a second registration is a programming error.
  void add(Command command);
  // Exact, case-sensitive match of the whole name.
  const Command* find(std::string_view name) const;
  // In registration order.
  std::vector<const Command*> all() const;

 private:
  std::vector<Command> commands_;
};

// Every command of the program.
CommandTable build_command_table();

}  // namespace zarn::host::dispatch
