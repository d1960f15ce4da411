// Writes the front-end's declarations of the back end's commands and of the
// records they take and answer with, or checks that two files hold exactly
// those declarations:
//   zarn_vocabulary COMMANDS.ts RECORDS.ts
//   zarn_vocabulary --check COMMANDS.ts RECORDS.ts
#include <array>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "zarn/host/command_registry.hpp"
#include "zarn/host/dispatch/vocabulary.hpp"

namespace {

std::string read_file(const std::string& path) {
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

}  // namespace

int main(int argc, char** argv) try {
  using namespace zarn::host::dispatch;
  const CommandTable table = zarn::host::build_command_table();
  const std::array<std::string, 2> declared = {script_vocabulary(table), script_records(table)};
  if (argc == 4 && std::string_view(argv[1]) == "--check") {
    int status = 0;
    for (std::size_t i = 0; i < declared.size(); ++i) {
      const char* path = argv[2 + i];
      const auto mismatch = vocabulary_mismatch(declared[i], read_file(path));
      if (!mismatch) continue;
      std::cerr << path << " does not declare what the back end declares; at " << *mismatch
                << "\n(`cmake --build build --target update_vocabulary` rewrites it)\n";
      status = 1;
    }
    return status;
  }
  if (argc != 3) {
    std::cerr << "usage: zarn_vocabulary COMMANDS.ts RECORDS.ts | zarn_vocabulary --check "
                 "COMMANDS.ts RECORDS.ts\n";
    return 2;
  }
  return write_file(argv[1], declared[0]) && write_file(argv[2], declared[1]) ? 0 : 1;
} catch (const std::exception& e) {
  // Two records of one name, say: a declaration the front-end cannot be given.
  std::cerr << "zarn_vocabulary: " << e.what() << "\n";
  return 1;
}
