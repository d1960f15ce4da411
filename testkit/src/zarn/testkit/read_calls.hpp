#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zarn/testkit/portfolio_generator.hpp"

namespace zarn::testing {

struct CommandCall {
  std::string command;
  nlohmann::ordered_json args;
};

// Every read command of the program, with the arguments the screens send,
// on a portfolio generated with `shape` up to `last_day`.
std::vector<CommandCall> read_calls(const PortfolioShape& shape, text::Date last_day);

class CommandCaller;

// What the page asks for when it loads, sleeve by sleeve as `get_sleeves` lists them.
std::vector<CommandCall> page_load_calls(CommandCaller& caller);

// Each call followed by its answer (or its rejection text) and a blank line,
// with the row stamps and generated ids that differ from run to run blanked.
std::string answers_text(CommandCaller& caller, const std::vector<CommandCall>& calls);

}  // namespace zarn::testing
