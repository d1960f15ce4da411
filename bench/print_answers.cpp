// zarn_print_answers DB_PATH LAST_DAY: prints every read command's answer on a
// copy of a generated database (LAST_DAY as given to its generator, also
// taken as today), for comparing the answers before and after a change.
#include <fmt/format.h>

#include <exception>
#include <filesystem>
#include <random>

#include "zarn/host/startup.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/read_calls.hpp"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  namespace kit = zarn::testing;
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
    zarn::host::AppContext app = kit::start_program(dir, *last_day);
    kit::CommandCaller caller(app);
    fmt::print("{}", kit::answers_text(caller, kit::read_calls(kit::kLargePortfolio, *last_day)));
  } catch (const std::exception& e) {
    fmt::print(stderr, "zarn_print_answers: {}\n", e.what());
    fs::remove_all(dir);
    return 1;
  }
  fs::remove_all(dir);
  return 0;
}
