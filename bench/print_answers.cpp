// zarn_print_answers DB_PATH LAST_DAY: prints every read command's answer on a
// copy of a generated database (LAST_DAY as given to its generator, also
// taken as today), for comparing the answers before and after a change.
#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <random>

#include "command_caller.hpp"
#include "read_calls.hpp"
#include "zarn/host/startup.hpp"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace bench = zarn::bench;
  const auto last_day = argc == 3 ? zarn::text::parse_date(argv[2]) : std::nullopt;
  if (!last_day) {
    fmt::print(stderr, "usage: zarn_print_answers DB_PATH LAST_DAY\n");
    return 2;
  }
  const fs::path dir =
      fs::temp_directory_path() / fmt::format("zarn-answers-{}", std::random_device{}());
  try {
    fs::create_directories(dir);
    fs::copy_file(argv[1], zarn::host::database_path(dir));
    zarn::host::AppContext app = bench::start_program(dir, *last_day);
    bench::CommandCaller caller(app);
    fmt::print("{}",
               bench::answers_text(caller, bench::read_calls(bench::kLargePortfolio, *last_day)));
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_print_answers: {}\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
