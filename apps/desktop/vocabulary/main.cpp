// Writes the front-end's declaration of the back end's commands, or checks
// that a file holds exactly that declaration:
//   zarn_vocabulary OUTPUT.ts
//   zarn_vocabulary --check FILE.ts
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "zarn/host/dispatch/command_table.hpp"
#include "zarn/host/dispatch/vocabulary.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string vocabulary =
      zarn::host::dispatch::script_vocabulary(zarn::host::dispatch::build_command_table());
  if (argc == 3 && std::string_view(argv[1]) == "--check") {
    const auto mismatch = zarn::host::dispatch::vocabulary_mismatch(vocabulary, read_file(argv[2]));
    if (!mismatch) return 0;
    std::cerr << argv[2] << " does not declare the back end's commands; at " << *mismatch
              << "\n(`cmake --build build --target update_vocabulary` rewrites it)\n";
    return 1;
  }
  if (argc != 2) {
    std::cerr << "usage: zarn_vocabulary OUTPUT.ts | zarn_vocabulary --check FILE.ts\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << vocabulary;
  return out.good() ? 0 : 1;
}
