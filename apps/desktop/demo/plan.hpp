#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "zarn/core/text/dates.hpp"

// The invented household behind the demo portfolio: its accounts, what they
// held when the demo period begins, and every trade and cash movement of the
// period. Names, symbols and account numbers are made up for the demo.
namespace zarn::demo {

struct Account {
  std::string_view id;      // the number in the history file name
  std::string_view name;    // "Account Name" of the positions export
  std::string_view label;   // the alias the demo user gave it
  double opening_cash = 0;  // money-market balance on the first day
};

// How a security's daily price moves: a drift and a volatility per year, and
// how strongly it follows the market (beta). Bonds barely do.
struct Security {
  std::string_view symbol;
  std::string_view description;
  std::string_view category;  // "<investment type> - <main category>"
  double start_price = 0;
  double drift = 0;
  double volatility = 0;
  double beta = 0;
  std::optional<double> pe_ttm;
  std::optional<double> yield_ttm;  // percent
  // Percent. Income estimates come from it, so the dividend stocks carry one too.
  std::optional<double> yield_30_day_sec;
  bool in_lookup_file = true;  // a security bought after the lookup file was made
};

struct Opening {
  std::string_view account;  // account id
  std::string_view symbol;
  double quantity = 0;
  double cost_per_unit = 0;
};

// One trade: shares when given, else the dollar amount turned into shares at
// the day's close. Negative is a sale; `sell_all` sells the whole position.
struct Trade {
  text::Date date;
  std::string_view account;
  std::string_view symbol;
  double shares = 0;
  double dollars = 0;
  bool sell_all = false;
};

// A deposit (positive) or withdrawal (negative) with the broker's action text.
struct CashMovement {
  text::Date date;
  std::string_view account;
  std::string_view action;
  double amount = 0;
  bool processing = false;
};

struct Sleeve {
  std::string_view id;
  std::string_view name;
  std::string_view role;
  std::span<const std::string_view> symbols;
};

inline constexpr std::string_view kMoneyMarket = "SPAXX**";

constexpr text::Date ymd(int year, unsigned month, unsigned day) {
  return text::Date{std::chrono::year{year}, std::chrono::month{month}, std::chrono::day{day}};
}

std::span<const Account> accounts();
std::span<const Security> securities();
std::span<const Opening> openings();
std::span<const Trade> trades();
std::span<const CashMovement> cash_movements();
std::span<const Sleeve> sleeves();
// Symbols counted as cash although their category does not say so.
std::span<const std::string_view> cashlike_symbols();

// Dates the demo from the build's source instant; call it once, before
// anything else is asked of the plan. The story is written to end on
// 2026-12-01 and moves by whole weeks, so that every day keeps its weekday,
// to end in the week before the instant's day, which is the demo's last day.
void date_demo(std::chrono::sys_seconds source_instant);
// A day of the story as the dated demo has it.
text::Date dated(text::Date story_day);

// The first market day of the demo, and its last day (the source day).
text::Date first_day();
text::Date last_day();
// The days the demo user downloads a positions export, oldest first: the last
// market day of each month and every market day of the last two weeks, so
// that every range of the performance screen holds several on the last day,
// which has one too.
std::vector<text::Date> export_days();
// The moment the demo database is made: every stored time stamp reads this.
std::chrono::sys_seconds built_at();

}  // namespace zarn::demo
