#pragma once

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "zarn/core/text/dates.hpp"
#include "zarn/host/app_context.hpp"

namespace zarn::testing {

// How much history a generated portfolio holds.
struct PortfolioShape {
  int months;        // monthly positions files, the newest dated `last_day`
  int symbols;       // per positions file and account, the money-market position included
  int accounts;      // each with its own history file
  int history_rows;  // over all history files; every tenth row a deposit or withdrawal
  int manual_flows;  // cash flows entered by hand
  int sleeves;       // sleeves holding most of the symbols, beside the three start-up seeds
};

// Ten years of a long-standing user with eleven sleeves.
inline constexpr PortfolioShape kLargePortfolio{120, 200, 3, 50000, 78, 8};

// The same user over `years` years: as many months, history rows and manual
// flows a year as the ten-year portfolio holds.
constexpr PortfolioShape large_portfolio(int years) {
  PortfolioShape shape = kLargePortfolio;
  shape.months = kLargePortfolio.months * years / 10;
  shape.history_rows = kLargePortfolio.history_rows * years / 10;
  shape.manual_flows = kLargePortfolio.manual_flows * years / 10;
  return shape;
}
// The same kinds of data, small enough for a unit test.
inline constexpr PortfolioShape kSmallPortfolio{14, 12, 3, 1500, 6, 3};

// The generated symbols (the money-market position first) and account ids.
std::vector<std::string> portfolio_symbols(const PortfolioShape& shape);
std::string portfolio_account_id(int account);

// Writes the shape's history files into `dir`, one per account, and returns their paths.
std::vector<std::filesystem::path> write_history_files(const std::filesystem::path& dir,
                                                       const PortfolioShape& shape,
                                                       text::Date last_day);

// The date of the positions file `months_back` months before the newest.
text::Date month_end(text::Date last_day, int months_back);

// Noon UTC of `day`: what the generator's commands take as "now".
std::chrono::system_clock::time_point noon_utc(text::Date day);

// Writes a user database to `out` (replacing it) by feeding generated broker
// files and edits through the program's own commands on a fresh start-up:
// positions imports month by month, the history import, manual flows,
// sleeves, categories, account labels and a few decided proposals. The same
// shape and `last_day` give the same answers from every read command.
void generate_portfolio(const std::filesystem::path& out, const PortfolioShape& shape,
                        text::Date last_day);

// The decision input the proposal inbox sends: every leg to confirm, only the
// sale legs to dismiss.
nlohmann::ordered_json decision_input(const nlohmann::ordered_json& proposal, bool confirm);

// The program's resource folder for `data_dir` (its "program" subfolder),
// with a fresh demo database made once.
std::filesystem::path prepare_resources(const std::filesystem::path& data_dir);

// The program started on `data_dir` (its user database there, if any, is
// used as it is), with a fresh demo database beside it and a clock that says
// noon UTC of `today`.
host::AppContext start_program(const std::filesystem::path& data_dir, text::Date today);

}  // namespace zarn::testing
