/*
 * Builds the text of a TypeScript module that maps each read-only command to the tables it reads,
 * in the order the command table lists them. Writes are left out.
 */
#include "table_script.hpp"

#include <fmt/format.h>

namespace {

using zarn::testing::Tables;

std::string list(const Tables& tables) {
  std::string out = "[";
  for (const std::string& name : tables) {
    // A size above 1 means a name already follows the bracket: a and b give "['a', 'b']", no
    // tables give "[]".
    out += fmt::format("{}'{}'", out.size() > 1 ? ", " : "", name);
  }
  return out + "]";
}

}  // namespace

std::string script_tables(const zarn::host::dispatch::CommandTable& table,
                          const std::map<std::string, Tables>& tables_read) {
  std::string reads;
  for (const zarn::host::dispatch::Command* command : table.all()) {
    if (command->only_reads) {
      // A read command missing from the map makes at() throw, so no incomplete declaration is
      // returned.
      reads += fmt::format("  {}: {},\n", command->name, list(tables_read.at(command->name)));
    }
  }
  // Doubled braces come out as single ones; the lone pair near the end takes the rows.
  return fmt::format(
      "// Written by zarn_vocabulary from the back end's command declarations: do not\n"
      "// edit; `cmake --build build --target update_vocabulary` rewrites it.\n"
      "import type {{ QueryCommand }} from './hostCommands';\n"
      "\n"
      "// The tables each read command's statements read, as SQLite's authorizer saw\n"
      "// them while the command ran on a generated portfolio. A write's answer names\n"
      "// the tables it wrote; it makes stale the answers of the reads that read one.\n"
      "export const tablesRead: Record<QueryCommand, readonly string[]> = {{\n"
      "{}}};\n",
      reads);
}
