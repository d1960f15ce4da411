#include "table_script.hpp"

#include <fmt/format.h>

namespace {

using zarn::testing::Tables;

std::string list(const Tables& tables) {
  std::string out = "[";
  for (const std::string& name : tables) {
    out += fmt::format("{}'{}'", out.size() > 1 ? ", " : "", name);
  }
  return out + "]";
}

}  // namespace

std::string script_tables(const zarn::host::dispatch::CommandTable& table,
                          const zarn::testing::CommandTables& tables) {
  std::string reads;
  std::string writes;
  for (const zarn::host::dispatch::Command* command : table.all()) {
    const auto& side = command->only_reads ? tables.read : tables.written;
    (command->only_reads ? reads : writes) +=
        fmt::format("  {}: {},\n", command->name, list(side.at(command->name)));
  }
  return fmt::format(
      "// Written by zarn_vocabulary from the back end's command declarations: do not\n"
      "// edit; `cmake --build build --target update_vocabulary` rewrites it.\n"
      "import type {{ HostCommands, QueryCommand }} from './hostCommands';\n"
      "\n"
      "// The tables each command's statements read or write, as SQLite's authorizer\n"
      "// saw them while the command ran on a generated portfolio. A write makes\n"
      "// stale the answers of the reads that read a table it writes.\n"
      "export const tablesRead: Record<QueryCommand, readonly string[]> = {{\n"
      "{}}};\n"
      "\n"
      "export const tablesWritten: Record<Exclude<keyof HostCommands, QueryCommand>, readonly "
      "string[]> = {{\n"
      "{}}};\n",
      reads, writes);
}
