#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "portfolio_generator.hpp"

namespace zarn::bench {

struct ReadCall {
  std::string command;
  nlohmann::ordered_json args;
};

// Every read command of the program, with the arguments the screens send,
// on a portfolio generated with `shape` up to `last_day`.
std::vector<ReadCall> read_calls(const PortfolioShape& shape, text::Date last_day);

class CommandCaller;

// Each call followed by its answer (or its rejection text) and a blank line,
// with the row stamps and generated ids that differ from run to run blanked.
std::string answers_text(CommandCaller& caller, const std::vector<ReadCall>& calls);

}  // namespace zarn::bench
