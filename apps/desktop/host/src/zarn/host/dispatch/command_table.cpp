/*
 * Keeps the commands in one vector in registration order and looks them up by a linear scan over
 * their names.
 */
#include "zarn/host/dispatch/command_table.hpp"

#include <algorithm>
#include <stdexcept>

namespace zarn::host::dispatch {

void CommandTable::add(Command command) {
  if (find(command.name) != nullptr) {
    throw std::logic_error("command registered twice: " + command.name);
  }
  commands_.push_back(std::move(command));
}

const Command* CommandTable::find(std::string_view name) const {
  const auto it = std::ranges::find(commands_, name, &Command::name);
  return it == commands_.end() ? nullptr : &*it;
}

std::vector<const Command*> CommandTable::all() const {
  // These pointers aim into commands_, so a later add may reallocate it and leave them dangling.
  std::vector<const Command*> out;
  out.reserve(commands_.size());
  for (const Command& c : commands_) out.push_back(&c);
  return out;
}

}  // namespace zarn::host::dispatch
