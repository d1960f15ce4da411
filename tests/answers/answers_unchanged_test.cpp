// Every read command's answer on a generated portfolio, compared byte for
// byte with the answers recorded in answers.txt, so that work on speed cannot
// change what a screen shows. Set ZARN_RECORD_ANSWERS=1 to rewrite the file
// after a deliberate change of an answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

#include "command_caller.hpp"
#include "portfolio_generator.hpp"
#include "read_calls.hpp"
#include "startup.hpp"

namespace {

namespace fs = std::filesystem;
namespace bench = zarn::bench;

constexpr zarn::text::Date kLastDay{std::chrono::year(2024), std::chrono::month(6),
                                    std::chrono::day(28)};
constexpr zarn::text::Date kToday{std::chrono::year(2024), std::chrono::month(7),
                                  std::chrono::day(3)};

std::string all_answers() {
  const fs::path dir =
      fs::temp_directory_path() / ("zarn-answers-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  std::string answers;
  {
    bench::generate_portfolio(zarn::host::database_path(dir), bench::kSmallPortfolio, kLastDay);
    zarn::host::AppContext app = bench::start_program(dir, kToday);
    bench::CommandCaller caller(app);
    answers = bench::answers_text(caller, bench::read_calls(bench::kSmallPortfolio, kLastDay));
  }
  fs::remove_all(dir);
  return answers;
}

TEST(AnswersUnchanged, EveryReadCommandAnswersAsRecorded) {
  const fs::path recorded = fs::path(ZARN_ANSWERS_DIR) / "answers.txt";
  const std::string answers = all_answers();
  if (std::getenv("ZARN_RECORD_ANSWERS") != nullptr) {
    std::ofstream(recorded, std::ios::binary) << answers;
    GTEST_SKIP() << "recorded " << recorded;
  }
  std::ifstream in(recorded, std::ios::binary);
  ASSERT_TRUE(in) << "no recorded answers at " << recorded;
  const std::string expected{std::istreambuf_iterator<char>(in), {}};
  // Line by line, reporting the call and where its answer first differs.
  std::istringstream got_lines(answers), want_lines(expected);
  std::string got, want, call;
  for (bool is_call = true; std::getline(want_lines, want); is_call = want.empty()) {
    ASSERT_TRUE(std::getline(got_lines, got)) << "answers end before: " << want;
    if (is_call) call = want;
    const auto [w, g] = std::ranges::mismatch(want, got);
    const auto at = static_cast<std::size_t>(w - want.begin());
    EXPECT_TRUE(w == want.end() && g == got.end())
        << call << "\n  differs at byte " << at << "\n  recorded: " << want.substr(at, 80)
        << "\n  now:      " << got.substr(at, 80);
  }
  EXPECT_FALSE(std::getline(got_lines, got)) << "more answers than recorded: " << got;
}

}  // namespace
