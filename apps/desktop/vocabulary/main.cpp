// Writes the front-end's declarations of the back end's commands, of the
// records they take and answer with and of the tables the reads read;
// or checks that the front-end's copies hold what was written:
//   zarn_vocabulary COMMANDS.ts RECORDS.ts TABLES.ts
//   zarn_vocabulary --check WRITTEN_DIR COMMANDS.ts RECORDS.ts TABLES.ts
#include <array>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "table_script.hpp"
#include "zarn/host/command_registry.hpp"
#include "zarn/host/dispatch/vocabulary.hpp"
#include "zarn/testkit/table_access.hpp"

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool write_file(const std::string& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return out.good();
}

// Each copy against the file of its name in `written`.
int check(const std::filesystem::path& written, char** copies) {
  int status = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::filesystem::path copy = copies[i];
    const auto mismatch = zarn::host::dispatch::vocabulary_mismatch(
        read_file(written / copy.filename()), read_file(copy));
    if (!mismatch) continue;
    std::cerr << copy.string() << " does not declare what the back end declares; at " << *mismatch
              << "\n(`cmake --build build --target update_vocabulary` rewrites it)\n";
    status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) try {
  using namespace zarn::host::dispatch;
  if (argc == 6 && std::string_view(argv[1]) == "--check") return check(argv[2], argv + 3);
  if (argc != 4) {
    std::cerr << "usage: zarn_vocabulary COMMANDS.ts RECORDS.ts TABLES.ts | zarn_vocabulary "
                 "--check WRITTEN_DIR COMMANDS.ts RECORDS.ts TABLES.ts\n";
    return 2;
  }
  const CommandTable table = zarn::host::build_command_table();
  const std::array<std::string, 3> declared = {
      script_vocabulary(table), script_records(table),
      script_tables(table, zarn::testing::derive_tables_read(table))};
  for (std::size_t i = 0; i < declared.size(); ++i) {
    if (!write_file(argv[1 + i], declared[i])) return 1;
  }
  return 0;
} catch (const std::exception& e) {
  // Two records of one name, say: a declaration the front-end cannot be given.
  std::cerr << "zarn_vocabulary: " << e.what() << "\n";
  return 1;
}
