#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zarn/core/sqlite/connection.hpp"

namespace zarn {

// One position of a symbol; apart from the value, its numbers are display texts.
struct PortfolioAccountRow {
  std::string account;
  std::string description;
  double current_value = 0;  // rounded to cents
  std::string quantity;      // empty when the quantity is zero
  std::string last_price;
  std::string gain_loss;
  std::string gain_loss_percent;
  std::string cost_basis;
  std::string purchase_price;
};

// One symbol of the holdings list with its totals and market data.
struct PortfolioSymbolRow {
  std::string symbol;
  std::string description;
  std::string category;
  double total_value = 0;
  double total_quantity = 0;
  // Absent when no holding of the symbol has a cost: the gain is unknown.
  std::optional<double> total_cost_basis;
  std::optional<double> total_gain_loss;
  std::optional<double> gain_loss_percent;
  std::int64_t num_accounts = 0;
  std::optional<double> current_price;
  std::optional<double> trailing_pe;
  std::optional<double> number_of_shares;
  std::optional<double> yield_30_day_sec;
  std::optional<double> yield_12_month_trailing;
  double estimated_annual_income_high = 0;
  double estimated_annual_income_low = 0;
  std::vector<PortfolioAccountRow> rows;
  bool pending = false;  // the broker's pending-activity line, listed but no holding
  bool cash = false;     // a cash position: its cost is its value, its gain 0
};

// The display texts of an account row.
std::string quantity_text(double quantity);  // "5,150", "12.5", "" below 1e-9
std::string money_text(double v);            // "$1,012.30", "−$4.20" (U+2212)
std::string signed_dollar_text(double v);    // "+$1,012.30", "−$7.05", "$0.00"
std::string percent_text(double v);          // "+0.00%", "-3.25%"
double round_cents(double v);                // halves away from zero

// Every holding (a short position with its negative value) and the
// pending-activity line, largest first: together they make the portfolio's
// total, the one every share is of. Reads only.
// Throws CoreError::Database.
std::vector<PortfolioSymbolRow> export_portfolio(db::Connection& conn);

}  // namespace zarn
