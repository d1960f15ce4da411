/*
 * Generates the TypeScript declaration of the commands from the table. One pass writes a line per
 * command and gathers the record names its types mention; the import line is then put together
 * from those names.
 */
#include "dispatch/vocabulary.hpp"

#include <cctype>
#include <set>
#include <string_view>

namespace zarn::host::dispatch {

namespace {

// The page adds it to every call that is about a database.
constexpr std::string_view kAddedByThePage = "source";

// The record interfaces a type names: its words that start with a capital.
void collect_records(std::string_view type, std::set<std::string>& out) {
  // Takes whole runs of letters and digits and tests only the first letter: "SleeveRow[] | null"
  // yields SleeveRow, and "fooBar" yields nothing.
  std::size_t i = 0;
  while (i < type.size()) {
    if (!std::isalpha(static_cast<unsigned char>(type[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < type.size() && std::isalnum(static_cast<unsigned char>(type[end]))) ++end;
    if (std::isupper(static_cast<unsigned char>(type[i]))) out.emplace(type.substr(i, end - i));
    i = end;
  }
}

// A required symbol and an optional startDate, both strings, give "{ symbol: string; startDate?:
// string | null }".
std::string args_of(const Command& command) {
  std::string out;
  for (const Param& p : command.params) {
    if (p.key == kAddedByThePage) continue;
    out += out.empty() ? "{ " : "; ";
    out += p.key;
    out += p.optional ? "?: " + p.script_type + " | null" : ": " + p.script_type;
  }
  // Also reached when source is the only parameter.
  return out.empty() ? "Record<string, never>" : out + " }";
}

}  // namespace

std::string script_vocabulary(const CommandTable& table) {
  // The set sorts the names and drops repeats, so the import line does not depend on the order of
  // the commands.
  std::set<std::string> records;
  std::string body;
  for (const Command* c : table.all()) {
    for (const Param& p : c->params) {
      if (p.key != kAddedByThePage) collect_records(p.script_type, records);
    }
    collect_records(c->result, records);
    body += "  " + c->name + ": { args: " + args_of(*c) + "; result: " + c->result + " };\n";
  }
  std::string imports;
  for (const std::string& r : records) imports += (imports.empty() ? "" : ", ") + r;
  return "// Written by zarn_vocabulary from the back end's command declarations: do not\n"
         "// edit; `cmake --build build --target update_vocabulary` rewrites it.\n"
         "import type { " +
         imports +
         " } from './commandRecords';\n"
         "\n"
         "// Every command of the back end: its arguments (without `source`, which\n"
         "// `invokeForSource` adds) and the JSON it answers with.\n"
         "export interface HostCommands {\n" +
         body + "}\n";
}

}  // namespace zarn::host::dispatch
