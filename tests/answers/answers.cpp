/*
 * Generates the small portfolio in a new temporary folder, starts the program on it and returns
 * the text of its read answers, with fixed days so that separate runs can be compared.
 */
#include "answers.hpp"

#include <chrono>
#include <filesystem>
#include <random>

#include "zarn/host/startup.hpp"
#include "zarn/testkit/command_caller.hpp"
#include "zarn/testkit/portfolio_generator.hpp"
#include "zarn/testkit/read_calls.hpp"

namespace zarn::testing {

namespace {

namespace fs = std::filesystem;

constexpr text::Date kLastDay{std::chrono::year(2024), std::chrono::month(6), std::chrono::day(28)};
constexpr text::Date kToday{std::chrono::year(2024), std::chrono::month(7), std::chrono::day(3)};

}  // namespace

std::string small_portfolio_answers() {
  const fs::path dir =
      fs::temp_directory_path() / ("zarn-answers-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  std::string answers;
  {
    // The database is generated before the program opens it. The block ends the caller and the
    // program before their folder is removed.
    generate_portfolio(host::database_path(dir), kSmallPortfolio, kLastDay);
    host::AppContext app = start_program(dir, kToday);
    CommandCaller caller(app);
    answers = answers_text(caller, read_calls(kSmallPortfolio, kLastDay));
  }
  fs::remove_all(dir);
  return answers;
}

}  // namespace zarn::testing
