/*
 * Writes the front-end's TypeScript from the command table and compares such a text with another.
 * script_vocabulary declares the commands and imports the records they name, while script_records
 * declares those records, so the two outputs belong together. Both build plain strings in a fixed
 * order, the commands as the table lists them and the records by name, so that the same table
 * gives the same text. vocabulary_mismatch relies on this, as it compares line by line.
 */
#include "zarn/host/dispatch/vocabulary.hpp"

#include <fmt/format.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "zarn/host/db/data_source.hpp"
#include "zarn/host/dispatch/command_table.hpp"

namespace zarn::host::dispatch {

namespace {

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::Sync:
      return "sync";
    case Kind::Task:
      return "task";
    case Kind::NetworkTask:
      return "network";
  }
  // Reached only by a value that is none of the enumerators above.
  return "";
}

// The record interfaces a type names: its words that start with a capital.
void collect_records(std::string_view type, std::set<std::string>& out) {
  // For "(DecisionLeg | null)[]" this adds DecisionLeg alone: punctuation is skipped, and null
  // starts with a small letter.
  std::size_t i = 0;
  while (i < type.size()) {
    if (!std::isalpha(static_cast<unsigned char>(type[i]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < type.size() && std::isalnum(static_cast<unsigned char>(type[end]))) ++end;
    // The whole word is consumed either way, so a capital inside a word that starts small never
    // begins a name.
    if (std::isupper(static_cast<unsigned char>(type[i]))) out.emplace(type.substr(i, end - i));
    i = end;
  }
}

// A required text `id` and an optional text `day` give "{ id: string; day?: string | null }". The
// optional one takes null as well, since a missing and a null argument decode alike.
std::string args_of(const Command& command) {
  std::string out;
  for (const Param& p : command.params) {
    out += out.empty() ? "{ " : "; ";
    out += p.key;
    out += p.optional ? "?: " + p.script_type + " | null" : ": " + p.script_type;
  }
  return out.empty() ? "Record<string, never>" : out + " }";
}

}  // namespace

std::string script_vocabulary(const CommandTable& table) {
  // A set, so a record that several commands use is imported once, and the import list is sorted
  // whatever the order of the commands.
  std::set<std::string> records;
  std::string body;
  std::string queries;
  for (const Command* c : table.all()) {
    if (c->only_reads) queries += "  '" + c->name + "',\n";
    for (const Param& p : c->params) collect_records(p.script_type, records);
    collect_records(c->result, records);
    body += "  " + c->name + ": { kind: '" + std::string(kind_name(c->kind)) +
            "'; args: " + args_of(*c) + "; result: " + c->result + " };\n";
  }
  std::string imports;
  for (const std::string& r : records) imports += (imports.empty() ? "" : ", ") + r;
  return "// Written by zarn_vocabulary from the back end's command declarations: do not\n"
         "// edit; `cmake --build build --target update_vocabulary` rewrites it.\n"
         "import type { " +
         imports +
         " } from './hostRecords';\n"
         "\n"
         "// Every command of the back end: where it runs (on the main thread, as a task\n"
         "// or as a task waiting on the network), its arguments and the JSON it answers\n"
         "// with.\n"
         "export interface HostCommands {\n" +
         body +
         "}\n"
         "\n"
         "// The commands declared to only read: their answers stay true until a\n"
         "// command that may write is called.\n"
         "export const queryCommands = [\n" +
         queries +
         "] as const;\n"
         "export type QueryCommand = (typeof queryCommands)[number];\n";
}

std::string script_records(const CommandTable& table) {
  // The pointers lead into the table's own commands, which outlive this call.
  std::map<std::string, const RecordShape*> records;
  for (const Command* c : table.all()) {
    for (const RecordShape& r : c->records) {
      // A name already present keeps its first shape. The check then throws unless both shapes
      // come from the same C++ type, which also catches a clash between two commands' separate
      // lists.
      const auto [kept, added] = records.emplace(r.name, &r);
      if (!added) check_one_record_per_name(*kept->second, r);
    }
  }
  std::string out =
      "// Written by zarn_vocabulary from the back end's record declarations: do not\n"
      "// edit; `cmake --build build --target update_vocabulary` rewrites it.\n"
      "\n"
      "// The records the commands take and answer with, their fields in the order\n"
      "// the back end reads and writes them. An answer has every field, null where\n"
      "// it has no value (a number that is not finite arrives as null too); an\n"
      "// input's optional fields may be left out.\n";
  // DataSource is the type of the `source` argument and not a record, so no shape brings it in,
  // yet the vocabulary imports it like any capitalised name. Its union is therefore written here.
  std::string sources;
  for (const auto& [name, source] : kDataSourceNames) {
    sources += (sources.empty() ? "'" : " | '") + std::string(name) + "'";
  }
  out += "\n// The database a call is about.\nexport type DataSource = " + sources + ";\n";
  for (const auto& [name, shape] : records) {
    out += "\nexport interface " + name + " {\n";
    for (const FieldShape& f : shape->fields) {
      out += "  " + f.key + (f.may_be_left_out ? "?: " : ": ") + f.script_type + ";\n";
    }
    out += "}\n";
  }
  return out;
}

std::optional<std::string> vocabulary_mismatch(std::string_view expected, std::string_view found) {
  if (expected == found) return std::nullopt;
  std::istringstream want{std::string(expected)};
  std::istringstream have{std::string(found)};
  std::string w;
  std::string h;
  for (int line = 1;; ++line) {
    const bool more_wanted = static_cast<bool>(std::getline(want, w));
    const bool more_found = static_cast<bool>(std::getline(have, h));
    // Reading by line drops the line ends, so texts that differ and still run out together, such
    // as "a" and "a" with a final newline, differ in nothing else.
    if (!more_wanted && !more_found) return "they differ only in line endings";
    // The flags are compared besides the text because an extra empty line reads the same as a side
    // that has ended.
    if (!more_wanted || !more_found || w != h) {
      return fmt::format("line {}:\n  back end:  {}\n  front-end: {}", line,
                         more_wanted ? w : "(end)", more_found ? h : "(end)");
    }
  }
}

}  // namespace zarn::host::dispatch
