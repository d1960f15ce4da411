// Writes the front-end's declaration of the back end's commands, or checks
// that a file holds exactly that declaration:
//   zarn_vocabulary OUTPUT.ts
//   zarn_vocabulary --check FILE.ts
#include <fmt/format.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "dispatch/command_table.hpp"
#include "dispatch/vocabulary.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line where `found` departs from `expected`, named for a reader.
std::string first_difference(std::string_view expected, std::string_view found) {
  std::istringstream want{std::string(expected)};
  std::istringstream have{std::string(found)};
  std::string w;
  std::string h;
  for (int line = 1;; ++line) {
    const bool more_wanted = static_cast<bool>(std::getline(want, w));
    const bool more_found = static_cast<bool>(std::getline(have, h));
    if (!more_wanted && !more_found) return "they differ only in line endings";
    if (!more_wanted || !more_found || w != h) {
      return fmt::format("line {}:\n  back end:  {}\n  front-end: {}", line,
                         more_wanted ? w : "(end)", more_found ? h : "(end)");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string vocabulary =
      zarn::host::dispatch::script_vocabulary(zarn::host::dispatch::build_command_table());
  if (argc == 3 && std::string_view(argv[1]) == "--check") {
    const std::string found = read_file(argv[2]);
    if (found == vocabulary) return 0;
    std::cerr << argv[2] << " does not declare the back end's commands; at "
              << first_difference(vocabulary, found)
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
