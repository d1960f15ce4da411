#pragma once

#include <nlohmann/json.hpp>

#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/json/writer.hpp"

namespace zarn::testing {

// Runs a command's body and reads its answer text back as a tree.
inline nlohmann::ordered_json body_answer(const host::dispatch::Command& command,
                                          host::dispatch::Args& args) {
  host::json::Writer out;
  command.body(args, out);
  return nlohmann::ordered_json::parse(out.text());
}

// A record's answer text read back as a tree.
template <typename T>
nlohmann::ordered_json tree(const T& value) {
  return nlohmann::ordered_json::parse(host::json::text(value));
}

}  // namespace zarn::testing
